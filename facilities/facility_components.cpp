#include "facilities/facility_components.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/sprite.h"
#include "engine/ui_events.h"
#include "engine/invoke.h"
#include "engine/tween.h"
#include "facilities/ambience_popup.h"
#include "facilities/cultivate_popup.h"
#include "facilities/employee_popup.h"
#include "facilities/hospitality_popup.h"
#include "facilities/stall_popup.h"
#include "facilities/game_event_popups.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"

namespace game {

namespace {

eng::GameObject* ChildObject(eng::Transform* root, const char* path) {
  eng::Transform* t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

void Show(eng::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

// ------------------------------------------------------------------ HospitalityObject

void HospitalityObject::Awake() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (eng::GameObject* greeter = ChildObject(transform(), "GreetGuest"))
    skeletonAnimation = greeter->GetComponent<eng::SkeletonAnimation>();
}

void HospitalityObject::Unsubscribe() {
  if (auto d = subscribed_.lock(); d && handle_) d->RemoveEvent(handle_);
  handle_ = 0;
  subscribed_.reset();
}

void HospitalityObject::SetData(const std::shared_ptr<HospitalityData>& data) {
  if (!virtualCamera) virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (!skeletonAnimation) Awake();
  Unsubscribe();
  hospitalityData = data;
  UpdateShow();
  if (!hospitalityData) return;
  handle_ = hospitalityData->AddEvent([self = eng::Ref<HospitalityObject>(this)] {
    if (self) self->UpdateShow();
  });
  subscribed_ = hospitalityData;
}

void HospitalityObject::UpdateShow() {
  eng::GameObject* greeter = skeletonAnimation ? skeletonAnimation->gameObject() : nullptr;
  const int32_t status = hospitalityData ? hospitalityData->status : 0;
  HospitalitySystem& system = HospitalitySystem::Instance();
  auto flyCamera = [&] {
    if (!system.virtualCameraMove || !virtualCamera || !greeter) return;
    eng::Transform* cam = virtualCamera->transform();
    const eng::Vec3 at = greeter->transform()->position();
    eng::Tweens::Move(cam, {at.x, at.y, cam->position().z}, kCameraFlight);
    system.virtualCameraMove = false;
  };
  if (status == 0 || status == 1) {
    Show(greeter, false);
  } else if (status == 2 || status == 3) {
    // Without a pending camera flight the greeter stays as it was.
    if (system.virtualCameraMove && virtualCamera && greeter) {
      flyCamera();
      Show(greeter, true);
    }
  } else {
    flyCamera();
    Show(greeter, true);
    if (skeletonAnimation) skeletonAnimation->animationState().SetAnimation(0, "animation", true);
  }
  EventService::Instance().CallEvent(Events::CallHospitalityRedDotUpdate);
}

void HospitalityObject::OnExitMap() { Unsubscribe(); }

void HospitalityObject::OnDestroy() { Unsubscribe(); }

// ------------------------------------------------------------------ AStallsObject

void AStallsObject::Awake() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  stallImage = ChildObject(transform(), "Stall");
  bubbleAnimation = ChildObject(transform(), "BubbleAnimation");
  frame = ChildObject(transform(), "Frame");
  if (eng::GameObject* l = ChildObject(transform(), "LeftStarAnim")) leftAnimation = l->GetComponent<eng::SkeletonAnimation>();
  if (eng::GameObject* r = ChildObject(transform(), "RightStarAnim")) rightAnimation = r->GetComponent<eng::SkeletonAnimation>();
  Show(bubbleAnimation, false);
  if (leftAnimation) Show(leftAnimation->gameObject(), false);
  if (rightAnimation) Show(rightAnimation->gameObject(), false);
  // One tap handler serves the map's stalls.
  if (eng::Transform* stalls = transform()->parent())
    if (!stalls->gameObject()->GetComponent<StallBubbleEvent>()) stalls->gameObject()->AddComponent<StallBubbleEvent>();
}

void AStallsObject::Unsubscribe() {
  if (auto d = subscribed_.lock()) {
    if (changeHandle_) d->RemoveEvent(changeHandle_);
    if (bubbleHandle_) d->RemoveBubbleEvent(bubbleHandle_);
  }
  changeHandle_ = bubbleHandle_ = 0;
  subscribed_.reset();
  eng::CancelInvoke(this, "AutoHideBubble");
}

void AStallsObject::SetData(const std::shared_ptr<StallData>& data) {
  if (!stallImage && !bubbleAnimation) Awake();
  Unsubscribe();
  stallData = data;
  UpdateShow();
  // A bubble that came due while the map was not shown is shown and collected like any other.
  UpdateBubble();
  if (!stallData) return;
  eng::Ref<AStallsObject> self(this);
  changeHandle_ = stallData->AddEvent([self] {
    if (self) self->UpdateShow();
  });
  bubbleHandle_ = stallData->AddBubbleEvent([self] {
    if (self) self->UpdateBubble();
  });
  subscribed_ = stallData;
}

std::string AStallsObject::ArtPath(int32_t level) const {
  const char* file = level >= 1 && level <= 2 ? "StallLv1" : level >= 3 && level <= 5 ? "StallLv2" : level == 6 ? "StallLv3" : nullptr;
  if (!file) return {};
  return "Assets/HotUpdate/Arts/Scene0" + std::to_string(SceneNumber()) + "/MapStall/" + file + ".png";
}

void AStallsObject::UpdateShow() {
  const bool unlocked = stallData && stallData->isUnlock;
  Show(stallImage, unlocked);
  if (unlocked) {
    Show(frame, false);
    // The flight is decided now: the flag is the upgrade's that just happened.
    StallSystem& system = StallSystem::Instance();
    const bool fly = system.virtualCameraMove;
    system.virtualCameraMove = false;
    eng::FireAndForget(ShowArt(eng::Ref<AStallsObject>(this), ArtPath(stallData->level), fly), "AStallsObject.UpdateShow");
  } else {
    Show(frame, true);
  }
  EventService::Instance().CallEvent(Events::CallStallRedDotUpdate);
}

eng::Task<void> AStallsObject::ShowArt(eng::Ref<AStallsObject> self, std::string path, bool fly) {
  const int version = ++self->artVersion_;
  if (!path.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
    if (!self || self->artVersion_ != version) co_return;
    if (auto* r = self->stallImage ? self->stallImage->GetComponent<eng::SpriteRenderer>() : nullptr) {
      if (sprite) {
        r->SetSprite(sprite);
      } else {
        r->SetSpritePath(path);
      }
    }
  }
  if (!fly || !self->stallImage) co_return;
  if (!self->virtualCamera) self->virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (self->virtualCamera) {
    eng::Transform* cam = self->virtualCamera->transform();
    const eng::Vec3 at = self->stallImage->transform()->position();
    eng::Ref<eng::GameObject> image(self->stallImage);
    eng::Tweens::Move(cam, {at.x, at.y, cam->position().z}, kCameraFlight).OnComplete([image] {
      if (!image) return;
      eng::Transform* t = image->transform();
      eng::Tweens::Scale(t, kPopScale, kPopTime).SetEase(eng::Ease::OutCirc).OnComplete([image] {
        if (image) eng::Tweens::Scale(image->transform(), 1.0f, kPopTime).SetEase(eng::Ease::OutCirc);
      });
    });
  }
  self->PlayStars();
}

void AStallsObject::PlayStars() {
  for (eng::SkeletonAnimation* star : {leftAnimation, rightAnimation}) {
    if (!star) continue;
    star->gameObject()->SetActive(true);
    auto first = star->animationState().SetAnimation(0, "animation", false);
    if (!first) continue;
    eng::Ref<eng::SkeletonAnimation> ref(star);
    // Played twice, then hidden.
    first->Complete.Add([ref](eng::TrackEntry&) {
      if (!ref) return;
      auto second = ref->animationState().SetAnimation(0, "animation", false);
      if (!second) return;
      second->Complete.Add([ref](eng::TrackEntry&) {
        if (ref) ref->gameObject()->SetActive(false);
      });
    });
  }
}

void AStallsObject::UpdateBubble() {
  eng::CancelInvoke(this, "AutoHideBubble");
  if (!stallData || !stallData->isUnlock) {
    Show(bubbleAnimation, false);
    return;
  }
  // Only the map on show draws its bubbles.
  if (stallData->mapIndex != MainManager::Instance().currentMapIndex) return;
  Show(bubbleAnimation, stallData->bubbleStatus != 0);
  if (stallData->bubbleStatus != 1) return;
  // A timed wait on the scaled clock; a candidate for the shared countdown helper.
  eng::Invoke(this, "AutoHideBubble", kAutoCollect, [self = eng::Ref<AStallsObject>(this)] {
    if (!self || !self->stallData) return;
    Collect(*self->stallData, self->bubbleAnimation ? self->bubbleAnimation->transform() : nullptr);
  });
}

void AStallsObject::Collect(StallData& stall, eng::Transform* bubble) {
  if (stall.bubbleStatus != 1) return;
  const eng::Vec3 from = bubble ? bubble->position() : eng::Vec3{};
  if (!StallSystem::Instance().HandleBubble(stall)) return;
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{from.x, from.y - 3, from.z}, PropItemType::Paper, kFlyIcons);
}

void AStallsObject::OnExitMap() { Unsubscribe(); }

void AStallsObject::OnDestroy() { Unsubscribe(); }

// ------------------------------------------------------------------ StallBubbleEvent

void StallBubbleEvent::Update() {
  if (!eng::Input::GetPointerDown()) return;
  PressAt(eng::Input::pointerPosition());
}

bool StallBubbleEvent::PressAt(eng::Vec2 screen) {
  // A press on the screen interface is the interface's, also over a bubble.
  if (eng::EventSystem::IsPointerOverUI(screen)) return false;
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return false;
  // The ray from the main camera through the pointer: with the camera looking along +z, the
  // first hit is the topmost collider under the point; the ignore-raycast layer is left out.
  const eng::Ray ray = camera->ScreenPointToRay(screen);
  eng::GameObject* hit = eng::Physics2D::PickGameObject({ray.origin.x, ray.origin.y}, eng::Physics2D::kDefaultRaycastLayers);
  if (!hit || hit->name() != "BubbleAnimation") return false;
  eng::Ref<eng::GameObject> bubble(hit);
  eng::Tweens::Scale(hit->transform(), kPulseScale, kPulseTime).SetEase(eng::Ease::OutCirc).OnComplete([bubble] {
    if (!bubble) return;
    eng::Tweens::Scale(bubble->transform(), 1.0f, kPulseTime).SetEase(eng::Ease::OutCirc).OnComplete([bubble] {
      if (!bubble) return;
      eng::Transform* parent = bubble->transform()->parent();
      auto* stall = parent ? parent->gameObject()->GetComponent<AStallsObject>() : nullptr;
      if (stall && stall->stallData) AStallsObject::Collect(*stall->stallData, bubble->transform());
    });
  });
  return true;
}

// ------------------------------------------------------------------ registration

void RegisterFacilityComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<Map01AmbienceObject>("Map01AmbienceObject");
  ComponentRegistry::Register<Map02AmbienceObject>("Map02AmbienceObject");
  ComponentRegistry::Register<Map03AmbienceObject>("Map03AmbienceObject");
  ComponentRegistry::Register<Map04AmbienceObject>("Map04AmbienceObject");
  ComponentRegistry::Register<AdvertisingObject>("AdvertisingObject");
  ComponentRegistry::Register<HospitalityObject>("HospitalityObject");
  ComponentRegistry::Register<Map01StallsObject>("Map01StallsObject");
  ComponentRegistry::Register<Map02StallsObject>("Map02StallsObject");
  ComponentRegistry::Register<Map03StallsObject>("Map03StallsObject");
  ComponentRegistry::Register<Map04StallsObject>("Map04StallsObject");
  ComponentRegistry::Register<StallTask>("StallTask");
  ComponentRegistry::Register<StallBubbleEvent>("StallBubbleEvent");
  RegisterGameEventComponents();
  RegisterEmployeeScreens();
  RegisterCultivateScreens();
  RegisterAmbienceScreens();
  RegisterStallScreens();
  RegisterHospitalityScreens();
}

}  // namespace game
