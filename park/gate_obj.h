#pragma once
// Gate scene objects ("MapGates/MapGateN"): the art stage for the gate's level, the door pair the
// line opens while a tourist passes, the employee once hired, and after a purchase a camera
// flight to the new part with a scale pop and its animations.
#include <array>
#include <memory>
#include <vector>

#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/subscription.h"

namespace game {

class AGateObjectBase : public eng::Component {
 public:
  std::shared_ptr<GateData> gateData;
  std::shared_ptr<EmployeeData> employeeData;
  bool isInited = false;
  eng::GameObject* closeGameObject = nullptr;
  eng::GameObject* openGameObject = nullptr;

  virtual void OnInit() = 0;
  virtual void SetData(std::shared_ptr<GateData> gate, std::shared_ptr<EmployeeData> employee);
  virtual void SetOrder() = 0;
  virtual void UpdateGateObejctShow() = 0;
  virtual void OnExitMap() = 0;
};

// The four variants differ only in their stage layout and tutorial hand-offs.
class AStageGradeObject : public AGateObjectBase {
 public:
  static constexpr int kParts = 8;
  static constexpr float kCameraFlight = 0.5f;

  eng::GameObject* virtualCamera = nullptr;
  std::array<eng::GameObject*, kParts> parts{};          // Part01 .. Part08
  std::array<eng::GameObject*, kParts> doorClosed{};     // per part, when it has doors
  std::array<eng::GameObject*, kParts> doorOpen{};
  std::array<eng::SkeletonAnimation*, kParts> leftAnimation{};
  std::array<eng::SkeletonAnimation*, kParts> rightAnimation{};
  std::array<eng::SkeletonAnimation*, kParts> starAnimation{};
  eng::GameObject* npcPosition = nullptr;
  eng::SkeletonAnimation* npcAnimation = nullptr;
  eng::SkeletonAnimation* npcStarAnimation = nullptr;
  std::vector<eng::SkeletonAnimation*> animationList;
  float animScale = 1.35f;
  float animSpeed = 0.25f;

  void OnInit() override;
  void SetData(std::shared_ptr<GateData> gate, std::shared_ptr<EmployeeData> employee) override;
  void SetOrder() override {}
  void UpdateGateObejctShow() override;
  // Also stops listening to the gate and the employee, so map entries do not pile up listeners.
  void OnExitMap() override;
  void OnDestroy() override;

  void LvChanged(int32_t level);
  void OnEmployeeUnlock();
  void HideAll();
  void InitAnimation();
  void PlayScale(eng::GameObject* part);
  void PlayAnimation(const std::vector<eng::SkeletonAnimation*>& list);
  void EndAnimation(const eng::TrackEntry& entry);

  // Parts shown at a level (1-based part numbers), and the part whose doors the line opens.
  std::vector<int> PartsShown(int level) const;
  int DoorPart(int level) const;

 protected:
  AStageGradeObject(bool cumulative, bool tutorialSteps) : cumulative_(cumulative), tutorialSteps_(tutorialSteps) {}

 private:
  void Unsubscribe();
  void AfterCameraFlight(int level);
  void TutorialReceiver(int level);
  bool cumulative_;     // map 4: parts 1..L together
  bool tutorialSteps_;  // maps 1 and 4 hand the first-entry tutorial on
  bool handlersAdded_ = false;
  eng::Subscription gateListener_;      // the gate's level, while bound
  eng::Subscription employeeListener_;  // the employee's unlock, while bound
};

class Map01GradeObject final : public AStageGradeObject {
 public:
  ENG_COMPONENT(Map01GradeObject)
  Map01GradeObject() : AStageGradeObject(false, true) {}
};
class Map02GradeObject final : public AStageGradeObject {
 public:
  ENG_COMPONENT(Map02GradeObject)
  Map02GradeObject() : AStageGradeObject(false, false) {}
};
class Map03GradeObject final : public AStageGradeObject {
 public:
  ENG_COMPONENT(Map03GradeObject)
  Map03GradeObject() : AStageGradeObject(false, false) {}
};
class Map04GradeObject final : public AStageGradeObject {
 public:
  ENG_COMPONENT(Map04GradeObject)
  Map04GradeObject() : AStageGradeObject(true, true) {}
};

}  // namespace game
