/*
 * Draws hospitality posts and stalls from their shared records and turns a stall's waiting bubble
 * into a payment. SetData stores a record, draws it once and subscribes; from then on the record's
 * own changes drive UpdateShow and UpdateBubble, until OnExitMap or OnDestroy drops the listeners.
 * A press and the stall's timer both go through PopAndCollect, which hands over to Collect once
 * the pulse is done. Camera flights hang on a one-shot flag in HospitalitySystem and StallSystem,
 * cleared by the redraw that uses it.
 */
#include "facilities/facility_components.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/alive.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/sprite.h"
#include "engine/ui_events.h"
#include "engine/invoke.h"
#include "engine/listeners.h"
#include "engine/tween.h"
#include "facilities/advertising_popups.h"
#include "facilities/ambience_popup.h"
#include "facilities/cultivate_popup.h"
#include "facilities/employee_popup.h"
#include "facilities/facility_common.h"
#include "facilities/hospitality_popup.h"
#include "facilities/stall_popup.h"
#include "facilities/game_event_popups.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"

namespace game {

// ------------------------------------------------------------------ HospitalityObject

void HospitalityObject::Awake() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (eng::GameObject* greeter = Lookup<eng::GameObject>("GreetGuest"))
    skeletonAnimation = greeter->GetComponent<eng::SkeletonAnimation>();
}

void HospitalityObject::Unsubscribe() { statusListener_.Reset(); }

void HospitalityObject::SetData(const std::shared_ptr<HospitalityData>& data) {
  // The lookups are repeated here so that a binding also works when Awake has not run yet or found
  // nothing.
  if (!virtualCamera) virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (!skeletonAnimation) Awake();
  Unsubscribe();
  hospitalityData = data;
  // Drawn before the null check, so that binding null hides the greeter as for status 0 and leaves
  // nothing subscribed.
  UpdateShow();
  if (!hospitalityData) return;
  statusListener_ = eng::Subscribe(hospitalityData, &HospitalityData::onStatusChange,
                                   eng::WhileAlive(this, &HospitalityObject::UpdateShow));
}

void HospitalityObject::UpdateShow() {
  eng::GameObject* greeter = skeletonAnimation ? skeletonAnimation->gameObject() : nullptr;
  const int32_t status = hospitalityData ? hospitalityData->status : 0;
  HospitalitySystem& system = HospitalitySystem::Instance();
  // The camera keeps its own z and pans in x and y. The flag is cleared only when a flight really
  // starts, so without a camera or greeter it stays pending for a later redraw.
  auto flyCamera = [&] {
    if (!system.virtualCameraMove || !virtualCamera || !greeter) return;
    eng::Transform* cam = virtualCamera->transform();
    const eng::Vec3 at = greeter->transform()->position();
    eng::Tweens::Move(cam, {at.x, at.y, cam->position().z}, kCameraFlight);
    system.virtualCameraMove = false;
  };
  if (status == 0 || status == 1) {
    eng::Activate(greeter, false);
  } else if (status == 2 || status == 3) {
    // Without a pending camera flight the greeter stays as it was.
    if (system.virtualCameraMove && virtualCamera && greeter) {
      // This clears the flag, so the next redraw at status 2 or 3 skips the branch and leaves the
      // greeter alone.
      flyCamera();
      eng::Activate(greeter, true);
    }
  } else {
    // Every status outside 0 to 3 lands here. The flight is optional, while the greeter is shown
    // and its loop set anew on each redraw.
    flyCamera();
    eng::Activate(greeter, true);
    if (skeletonAnimation) skeletonAnimation->animationState().SetAnimation(0, "animation", true);
  }
  EventService::Instance().CallEvent(Events::CallHospitalityRedDotUpdate);
}

void HospitalityObject::OnExitMap() { Unsubscribe(); }

void HospitalityObject::OnDestroy() { Unsubscribe(); }

// ------------------------------------------------------------------ AStallsObject

void AStallsObject::Awake() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  stallImage = Lookup<eng::GameObject>("Stall");
  bubbleAnimation = Lookup<eng::GameObject>("BubbleAnimation");
  frame = Lookup<eng::GameObject>("Frame");
  leftAnimation = Lookup<eng::SkeletonAnimation>("LeftStarAnim");
  rightAnimation = Lookup<eng::SkeletonAnimation>("RightStarAnim");
  eng::Activate(bubbleAnimation, false);
  if (leftAnimation) eng::Activate(leftAnimation->gameObject(), false);
  if (rightAnimation) eng::Activate(rightAnimation->gameObject(), false);
  // One tap handler serves the map's stalls.
  if (eng::Transform* stalls = transform()->parent())
    if (!stalls->gameObject()->GetComponent<StallBubbleEvent>()) stalls->gameObject()->AddComponent<StallBubbleEvent>();
}

// The timed collection is cancelled along with the listeners. A bubble left uncollected keeps
// waiting in its record and gets a full new 5 s at the next binding, through UpdateBubble.
void AStallsObject::Unsubscribe() {
  changeListener_.Reset();
  bubbleListener_.Reset();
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
  changeListener_ = eng::Subscribe(stallData, &StallData::onChanged, eng::WhileAlive(this, &AStallsObject::UpdateShow));
  bubbleListener_ =
      eng::Subscribe(stallData, &StallData::onBubbleChanged, eng::WhileAlive(this, &AStallsObject::UpdateBubble));
}

// Several levels share one picture: 1 and 2 use StallLv1, 3 to 5 use StallLv2, and 6 uses
// StallLv3. On map 2, level 4 gives "Assets/HotUpdate/Arts/Scene02/MapStall/StallLv2.png". The
// empty result for other levels makes ShowArt skip the load and keep the present sprite.
std::string AStallsObject::ArtPath(int32_t level) const {
  const char* file = level >= 1 && level <= 2 ? "StallLv1" : level >= 3 && level <= 5 ? "StallLv2" : level == 6 ? "StallLv3" : nullptr;
  if (!file) return {};
  return "Assets/HotUpdate/Arts/Scene0" + std::to_string(SceneNumber()) + "/MapStall/" + file + ".png";
}

void AStallsObject::UpdateShow() {
  const bool unlocked = stallData && stallData->isUnlock;
  eng::Activate(stallImage, unlocked);
  if (unlocked) {
    eng::Activate(frame, false);
    // The flight is decided now: the flag is the upgrade's that just happened.
    StallSystem& system = StallSystem::Instance();
    // The flag belongs to the system, not to one stall. It is cleared before the load starts, so
    // another stall redrawn during the wait does not fly the camera as well.
    const bool fly = system.virtualCameraMove;
    system.virtualCameraMove = false;
    eng::FireAndForget(ShowArt(artLoads_.Renew(this), ArtPath(stallData->level), fly), "AStallsObject.UpdateShow");
  } else {
    eng::Activate(frame, true);
  }
  EventService::Instance().CallEvent(Events::CallStallRedDotUpdate);
}

// Swaps the sprite first and flies afterwards, so the pop shows the new art. An empty path skips
// the load but not the flight.
eng::Task<void> AStallsObject::ShowArt(eng::Fresh<AStallsObject> self, std::string path, bool fly) {
  if (!path.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
    // During the wait the stall may have been destroyed or redrawn with newer art, so no member
    // may be touched before this test.
    if (!self) co_return;
    if (auto* r = self->stallImage ? self->stallImage->GetComponent<eng::SpriteRenderer>() : nullptr) {
      if (sprite) {
        r->SetSprite(sprite);
      } else {
        // Without a loaded sprite the renderer is given the path instead.
        r->SetSpritePath(path);
      }
    }
  }
  if (!fly || !self->stallImage) co_return;
  if (!self->virtualCamera) self->virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (self->virtualCamera) {
    eng::Transform* cam = self->virtualCamera->transform();
    const eng::Vec3 at = self->stallImage->transform()->position();
    // The tweens outlive this coroutine, so their callbacks hold a checked reference to the image
    // and not the component.
    eng::Ref<eng::GameObject> image(self->stallImage);
    // The steps are chained by completion: 0.3 s of flight, 0.25 s up to 1.15 and 0.25 s back to
    // 1, so 0.8 s in all.
    eng::Tweens::Move(cam, {at.x, at.y, cam->position().z}, kCameraFlight).OnComplete([image] {
      if (!image) return;
      eng::Transform* t = image->transform();
      eng::Tweens::Scale(t, kPopScale, kPopTime).SetEase(eng::Ease::OutCirc).OnComplete([image] {
        if (image) eng::Tweens::Scale(image->transform(), 1.0f, kPopTime).SetEase(eng::Ease::OutCirc);
      });
    });
  }
  // The stars start together with the flight, not after it, and also play when no camera was
  // found.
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
      // The second run is a new track entry with its own handler, so the first handler does not
      // fire again and start a third run.
      second->Complete.Add([ref](eng::TrackEntry&) {
        if (ref) ref->gameObject()->SetActive(false);
      });
    });
  }
}

void AStallsObject::UpdateBubble() {
  // Cancelled before anything else, so at most one collection is pending and every bubble change
  // restarts the 5 s.
  eng::CancelInvoke(this, "AutoHideBubble");
  if (!stallData || !stallData->isUnlock) {
    eng::Activate(bubbleAnimation, false);
    return;
  }
  // Only the map on show draws its bubbles.
  if (stallData->mapIndex != MainManager::Instance().currentMapIndex) return;
  // Any nonzero status shows the bubble, but the timer below is set for status 1 alone, the one
  // status that Collect accepts.
  eng::Activate(bubbleAnimation, stallData->bubbleStatus != 0);
  if (stallData->bubbleStatus != 1) return;
  // A timed wait on the scaled clock, then the same pop and collection as a tap's.
  eng::Invoke(this, "AutoHideBubble", kAutoCollect, eng::WhileAlive(this, &AStallsObject::AutoHideBubble));
}

void AStallsObject::AutoHideBubble() { PopAndCollect(bubbleAnimation); }

// Static because a press knows just the object it hit. The stall is looked up after the pulse, so
// the payment goes by the record bound at that moment.
void AStallsObject::PopAndCollect(eng::GameObject* bubble) {
  eng::Ref<eng::GameObject> ref(bubble);
  facility::PulseBubble(bubble, [ref] {
    if (!ref) return;
    // The stall is the bubble's parent; whichever pop ends first pays, the other finds no bubble.
    eng::Transform* parent = ref->transform()->parent();
    // Asked for by the base class, so one path serves the stall types of all four maps.
    auto* stall = parent ? parent->gameObject()->GetComponent<AStallsObject>() : nullptr;
    if (stall && stall->stallData) Collect(*stall->stallData, ref->transform());
  });
}

void AStallsObject::Collect(StallData& stall, eng::Transform* bubble) {
  // A tap at 4.95 s pays at 5.15 s; the timer's own pulse, begun at 5.0 s, ends at 5.2 s and stops
  // here.
  if (stall.bubbleStatus != 1) return;
  const eng::Vec3 from = bubble ? bubble->position() : eng::Vec3{};
  if (!StallSystem::Instance().HandleBubble(stall)) return;
  // The icons start 3 units below the bubble, so one at y = 10 sends them from y = 7. Without a
  // bubble they start from (0, -3, 0).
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
  if (!Picks(hit)) return false;
  AStallsObject::PopAndCollect(hit);
  return true;
}

// AStallsObject::Awake looks up the same name, so renaming the object in a template breaks both
// the drawing and the tap.
bool StallBubbleEvent::Picks(const eng::GameObject* hit) { return hit && hit->name() == "BubbleAnimation"; }

// ------------------------------------------------------------------ registration

void RegisterFacilityComponents() {
  using eng::ComponentRegistry;
  // The strings are the names the map templates use, so renaming a class here must leave its
  // string as it is or change the templates too.
  ComponentRegistry::Register<Map01AmbienceObject>("Map01AmbienceObject");
  ComponentRegistry::Register<Map02AmbienceObject>("Map02AmbienceObject");
  ComponentRegistry::Register<Map03AmbienceObject>("Map03AmbienceObject");
  ComponentRegistry::Register<Map04AmbienceObject>("Map04AmbienceObject");
  ComponentRegistry::Register<HospitalityObject>("HospitalityObject");
  ComponentRegistry::Register<Map01StallsObject>("Map01StallsObject");
  ComponentRegistry::Register<Map02StallsObject>("Map02StallsObject");
  ComponentRegistry::Register<Map03StallsObject>("Map03StallsObject");
  ComponentRegistry::Register<Map04StallsObject>("Map04StallsObject");
  ComponentRegistry::Register<StallTask>("StallTask");
  ComponentRegistry::Register<StallBubbleEvent>("StallBubbleEvent");
  RegisterGameEventComponents();
  RegisterAdvertisingComponents();
  RegisterEmployeeScreens();
  RegisterCultivateScreens();
  RegisterAmbienceScreens();
  RegisterStallScreens();
  RegisterHospitalityScreens();
}

}  // namespace game
