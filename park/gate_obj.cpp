/*
 * Shows a gate's upgrade state in the park: the parts and doors of its level, the effects of an
 * upgrade, and the employee figure. SetData binds the object to a gate and an employee and
 * subscribes to both. A level change switches the parts and, when GateSystem requests it, flies
 * the camera there before the effects play; an employee's unlock plays its star effect at once.
 * Both paths fill animationList, and EndAnimation hides the effects when one finishes.
 */
#include "park/gate_obj.h"

#include <algorithm>
#include <string>

#include "app/asset_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/listeners.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "park/camera_control.h"
#include "park/gate_system.h"

namespace game {

namespace {

std::string PartName(int k) { return std::string("Part0") + std::to_string(k); }

}  // namespace

void AGateObjectBase::SetData(std::shared_ptr<GateData> gate, std::shared_ptr<EmployeeData> employee) {
  if (!isInited) OnInit();
  gateData = std::move(gate);
  employeeData = std::move(employee);
  isInited = true;
  SetOrder();
}

// ------------------------------------------------------------------ AStageGradeObject

void AStageGradeObject::OnInit() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  for (int k = 1; k <= kParts; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const std::string part = PartName(k);
    parts[i] = Lookup<eng::GameObject>(part);
    doorClosed[i] = Lookup<eng::GameObject>(part + "/DoorClosed");
    doorOpen[i] = Lookup<eng::GameObject>(part + "/DoorOpen");
    leftAnimation[i] = Lookup<eng::SkeletonAnimation>(part + "/LeftAnim");
    rightAnimation[i] = Lookup<eng::SkeletonAnimation>(part + "/RightAnim");
    starAnimation[i] = Lookup<eng::SkeletonAnimation>(part + "/StarAnim");
  }
  npcPosition = Lookup<eng::GameObject>("NPCPosition");
  npcAnimation = Lookup<eng::SkeletonAnimation>("NPCPosition/NpcSkeleton");
  npcStarAnimation = Lookup<eng::SkeletonAnimation>("NPCPosition/StarAnim");
  InitAnimation();
  HideAll();
}

void AStageGradeObject::InitAnimation() {
  // Each entry runs OnInit; the completion handlers go on once per object.
  if (handlersAdded_) return;
  handlersAdded_ = true;
  auto add = [this](eng::SkeletonAnimation* s) {
    if (!s) return;
    s->animationState().Complete.Add(eng::WhileAlive(this, &AStageGradeObject::EndAnimation));
  };
  // One handler per part is enough, because EndAnimation hides the effects of all parts: where
  // left and right play together, the left one's end hides both.
  for (size_t i = 0; i < kParts; ++i) add(leftAnimation[i] ? leftAnimation[i] : starAnimation[i]);
  add(npcStarAnimation);
}

void AStageGradeObject::HideAll() {
  for (size_t i = 0; i < kParts; ++i) {
    eng::Activate(parts[i], false);
    eng::Activate(leftAnimation[i], false);
    eng::Activate(rightAnimation[i], false);
    eng::Activate(starAnimation[i], false);
  }
  eng::Activate(npcPosition, false);
  eng::Activate(npcStarAnimation, false);
}

// Runs before the first binding too, and possibly on both map exit and destruction, so resetting
// an empty subscription is normal.
void AStageGradeObject::Unsubscribe() {
  gateListener_.Reset();
  employeeListener_.Reset();
}

void AStageGradeObject::SetData(std::shared_ptr<GateData> gate, std::shared_ptr<EmployeeData> employee) {
  AGateObjectBase::SetData(std::move(gate), std::move(employee));
  // One subscription per binding; the previous one goes first.
  Unsubscribe();
  if (gateData)
    gateListener_ = eng::Subscribe(gateData, &GateData::levelChanged, eng::WhileAlive(this, &AStageGradeObject::LvChanged));
  if (employeeData) {
    employeeListener_ = eng::Subscribe(employeeData, &EmployeeData::onUnlockChange,
                                       eng::WhileAlive(this, &AStageGradeObject::OnEmployeeUnlock));
    if (npcAnimation) npcAnimation->skeleton().SetSkin(std::to_string(employeeData->passagewayIndex));
  }
  // Runs without an employee too, so a reused object does not keep the previous binding's figure.
  eng::Activate(npcPosition, employeeData && employeeData->isUnlock);
}

void AStageGradeObject::LvChanged(int32_t /*level*/) { UpdateGateObejctShow(); }

// Cumulative objects add a part per level, but drop part 3 from level 7 on: level 7 shows 1, 2, 4,
// 5, 6, 7. Others show one part alone up to level 3, then build up from part 4: level 6 shows 4,
// 5, 6.
std::vector<int> AStageGradeObject::PartsShown(int level) const {
  std::vector<int> shown;
  if (level < 1 || level > kParts) return shown;
  if (cumulative_) {
    for (int k = 1; k <= level; ++k)
      if (!(k == 3 && level >= 7)) shown.push_back(k);
  } else if (level <= 3) {
    shown.push_back(level);
  } else {
    for (int k = 4; k <= level; ++k) shown.push_back(k);
  }
  return shown;
}

// The door must sit on a part that PartsShown keeps visible at this level; for a non-cumulative
// level 6 that is part 4.
int AStageGradeObject::DoorPart(int level) const {
  if (cumulative_) return 1;
  return level <= 3 ? level : 4;
}

void AStageGradeObject::UpdateGateObejctShow() {
  const int level = gateData ? gateData->level : 0;
  // No gate counts as level 0; like a level beyond the last part, it leaves parts and doors as
  // they were.
  if (level < 1 || level > kParts) return;
  const std::vector<int> shown = PartsShown(level);
  for (int k = 1; k <= kParts; ++k)
    eng::Activate(parts[static_cast<size_t>(k - 1)], std::find(shown.begin(), shown.end(), k) != shown.end());
  const size_t door = static_cast<size_t>(DoorPart(level) - 1);
  closeGameObject = doorClosed[door];
  openGameObject = doorOpen[door];

  GateSystem& gates = GateSystem::Instance();
  // The flag is a one-time request held by GateSystem. Without it only the parts and doors switch,
  // since scaling, effects and the tutorial cue wait for the flight's end. It is cleared after the
  // target is found, so a missing part leaves the request standing.
  if (!gates.virtualCameraMove || !virtualCamera) return;
  eng::GameObject* target = parts[static_cast<size_t>(level - 1)];
  if (!target) return;
  gates.virtualCameraMove = false;  // cleared at once; the flight runs on
  eng::Transform* cam = virtualCamera->transform();
  const eng::Vec3 to{target->transform()->position().x, target->transform()->position().y, cam->position().z};
  eng::Tweens::Move(cam, to, kCameraFlight).OnComplete(
      eng::WhileAlive(this, &AStageGradeObject::AfterCameraFlight, level));
}

// Uses the level the flight began with, even if the gate has risen since; UpdateGateObejctShow has
// checked its range, so the index is valid.
void AStageGradeObject::AfterCameraFlight(int level) {
  const size_t i = static_cast<size_t>(level - 1);
  PlayScale(parts[i]);
  animationList.clear();
  const bool sides = cumulative_ ? level == 1 : level <= 5;
  if (sides) {
    if (leftAnimation[i]) animationList.push_back(leftAnimation[i]);
    if (rightAnimation[i]) animationList.push_back(rightAnimation[i]);
  } else if (starAnimation[i]) {
    animationList.push_back(starAnimation[i]);
  }
  PlayAnimation(animationList);
  if (tutorialSteps_ && level >= 2 && level <= 4) TutorialReceiver(level);
}

// Grows or shrinks the part to animScale and back, animSpeed being the duration of each half. The
// way back ends at scale 1, not at the former scale, and needs only the part to exist still, not
// this object.
void AStageGradeObject::PlayScale(eng::GameObject* part) {
  if (!part) return;
  eng::Transform* t = part->transform();
  const float back = animSpeed;
  eng::Tweens::Scale(t, animScale, animSpeed)
      .SetEase(eng::Ease::OutCirc)
      .OnComplete([obj = eng::Ref<eng::GameObject>(part), back] {
        if (obj) eng::Tweens::Scale(obj->transform(), 1.0f, back).SetEase(eng::Ease::OutCirc);
      });
}

void AStageGradeObject::PlayAnimation(const std::vector<eng::SkeletonAnimation*>& list) {
  for (eng::SkeletonAnimation* s : list) {
    if (!s) continue;
    s->gameObject()->SetActive(true);
    // Played once without looping, so that it completes and EndAnimation can hide it; the name
    // must match the one tested there.
    s->animationState().SetAnimation(0, "animation", false);
  }
}

void AStageGradeObject::EndAnimation(const eng::TrackEntry& entry) {
  if (entry.name != "animation") return;
  for (size_t i = 0; i < kParts; ++i) {
    eng::Activate(leftAnimation[i], false);
    eng::Activate(rightAnimation[i], false);
    eng::Activate(starAnimation[i], false);
  }
  eng::Activate(npcStarAnimation, false);
}

// The figure's own animation is switched on but kept out of the list: EndAnimation later hides the
// star and leaves the figure standing.
void AStageGradeObject::OnEmployeeUnlock() {
  eng::Activate(npcPosition, true);
  eng::Activate(npcAnimation, true);
  if (npcPosition) {
    CameraControl& camera = CameraControl::Instance();
    const eng::Vec3 p = npcPosition->transform()->position();
    camera.targetPostion = {p.x, p.y, camera.targetPostion.z};
  }
  animationList.clear();
  if (npcStarAnimation) animationList.push_back(npcStarAnimation);
  PlayAnimation(animationList);
}

// The first-entry tutorial spawns the step of the level or removes its guide mask.
void AStageGradeObject::TutorialReceiver(int level) { GuideHooks::Tell(GuideCue::GateUpgraded, level); }

void AStageGradeObject::OnExitMap() { Unsubscribe(); }

void AStageGradeObject::OnDestroy() { Unsubscribe(); }

}  // namespace game
