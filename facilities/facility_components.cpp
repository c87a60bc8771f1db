#include "facilities/facility_components.h"

#include "app/event_service.h"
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
  stallImage = ChildObject(transform(), "Stall");
  bubbleAnimation = ChildObject(transform(), "BubbleAnimation");
  frame = ChildObject(transform(), "Frame");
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

void AStallsObject::UpdateShow() {
  const bool unlocked = stallData && stallData->status == 2;
  Show(stallImage, unlocked);
  Show(frame, !unlocked);
  // The level art and the camera flight after an unlock or upgrade come with the stall art.
}

void AStallsObject::UpdateBubble() {
  const bool waiting = stallData && stallData->bubbleStatus == 1;
  Show(bubbleAnimation, waiting);
  eng::CancelInvoke(this, "AutoHideBubble");
  if (!waiting) return;
  // A timed wait on the scaled clock; a candidate for the shared countdown helper.
  eng::Invoke(this, "AutoHideBubble", kAutoCollect, [self = eng::Ref<AStallsObject>(this)] {
    if (!self || !self->stallData) return;
    StallSystem::Instance().HandleBubble(*self->stallData);
  });
}

void AStallsObject::OnExitMap() { Unsubscribe(); }

void AStallsObject::OnDestroy() { Unsubscribe(); }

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
  RegisterGameEventComponents();
  RegisterEmployeeScreens();
  RegisterCultivateScreens();
  RegisterAmbienceScreens();
  RegisterStallScreens();
  RegisterHospitalityScreens();
}

}  // namespace game
