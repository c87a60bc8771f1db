#include "facilities/facility_components.h"

#include "app/event_service.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "engine/listeners.h"
#include "engine/tween.h"
#include "facilities/advertising_popups.h"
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
  if (!virtualCamera) virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (!skeletonAnimation) Awake();
  Unsubscribe();
  hospitalityData = data;
  UpdateShow();
  if (!hospitalityData) return;
  statusListener_ = eng::Subscribe(hospitalityData, &HospitalityData::onStatusChange,
                                   eng::WhileAlive(this, &HospitalityObject::UpdateShow));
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
    eng::Activate(greeter, false);
  } else if (status == 2 || status == 3) {
    // Without a pending camera flight the greeter stays as it was.
    if (system.virtualCameraMove && virtualCamera && greeter) {
      flyCamera();
      eng::Activate(greeter, true);
    }
  } else {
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
  stallImage = Lookup<eng::GameObject>("Stall");
  bubbleAnimation = Lookup<eng::GameObject>("BubbleAnimation");
  frame = Lookup<eng::GameObject>("Frame");
}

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

void AStallsObject::UpdateShow() {
  const bool unlocked = stallData && stallData->status == 2;
  eng::Activate(stallImage, unlocked);
  eng::Activate(frame, !unlocked);
  // The level art and the camera flight after an unlock or upgrade come with the stall art.
}

void AStallsObject::UpdateBubble() {
  const bool waiting = stallData && stallData->bubbleStatus == 1;
  eng::Activate(bubbleAnimation, waiting);
  eng::CancelInvoke(this, "AutoHideBubble");
  if (!waiting) return;
  // A timed wait on the scaled clock.
  eng::Invoke(this, "AutoHideBubble", kAutoCollect, eng::WhileAlive(this, &AStallsObject::CollectBubble));
}

void AStallsObject::CollectBubble() {
  if (stallData) StallSystem::Instance().HandleBubble(*stallData);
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
  ComponentRegistry::Register<HospitalityObject>("HospitalityObject");
  ComponentRegistry::Register<Map01StallsObject>("Map01StallsObject");
  ComponentRegistry::Register<Map02StallsObject>("Map02StallsObject");
  ComponentRegistry::Register<Map03StallsObject>("Map03StallsObject");
  ComponentRegistry::Register<Map04StallsObject>("Map04StallsObject");
  ComponentRegistry::Register<StallTask>("StallTask");
  RegisterGameEventComponents();
  RegisterAdvertisingComponents();
}

}  // namespace game
