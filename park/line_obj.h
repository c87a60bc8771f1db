#pragma once
// A gate's queue line: admits walking tourists near its entry point into up to 8 slots, lets the
// head cross for the type's time shortened by the park's bonuses, credits the fee, flies the
// banknotes, opens the door for 2 s and sends the tourist along the exit route.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "economy/map_records.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "park/steer_passes.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;
class CrossBarFill;

class ALineObjectBase : public eng::Component {
 public:
  static constexpr int kMaxQueue = 8;
  static constexpr float kAdmitFirst = 1.0f;   // seconds after binding
  static constexpr float kAdmitEvery = 0.5f;
  static constexpr float kHeadAtGate = 0.5f;   // the head starts crossing this close to slot 0
  static constexpr float kDoorOpenFor = 2.0f;
  static constexpr int kMaxEventIndex = 6;
  static constexpr int kFeeIcons = 6;

  eng::Ref<AMapObj> currentMapObj;
  std::shared_ptr<MapData> currentMapData;
  std::shared_ptr<GateData> currentGateData;
  std::vector<eng::Ref<TourisObjBase>> tourisObjList;  // the queue, head first
  bool canEnter = false;
  bool canWork = false;
  bool isInited = false;
  eng::Transform* queueTrans = nullptr;
  std::vector<eng::Vec2> positionList;
  eng::Transform* checkEnterPoint = nullptr;
  eng::Collider2D* obstacleCollider = nullptr;
  float checkRadius = 1.0f;
  float crossTimeAddtion = 0;
  float crossTime = 0;
  float crossTimeCounter = 0;
  eng::Ref<TourisObjBase> currentGoingTourisObj;
  float goingDestroyCounter = 0;
  bool isGoing = false;
  CrossBarFill* crossBarTrans = nullptr;
  int eventIndex = -1;
  eng::Component* welfareAni = nullptr;  // the glow's renderer ("UpSkeleton")
  std::vector<TourisExpressionType> bubbleExpressionType;
  TourisExpressionType ebubbleType = TourisExpressionType::normal;
  std::array<eng::Collider2D*, 5> raycastHitTourist{};

  // Fees credited and crossings completed by this line since the start.
  int64_t crossings = 0;
  int64_t feesCredited = 0;

  virtual void OnInit();
  virtual void SetData(AMapObj* mapObj, std::shared_ptr<GateData> gateData);
  virtual void UpdateShow();
  virtual void OnUpdate();
  virtual void UpdateTouris();
  // Each frame, from the map: the running queue passes push their next tourists.
  void AdvancePasses() { queuePasses_.Advance(tourisObjList); }
  virtual void OnExitMap();
  virtual void RelocateAllTourist();

  void InitPositionList();
  void CheckAndEnterTourist();
  bool CanAddTourist() const { return static_cast<int>(tourisObjList.size()) < kMaxQueue; }
  void CheckSetCurrentGoingTourisObj();
  void SetCurrentGointTourisObj(TourisObjBase* tourist);
  void GetBankNoteRemoveCurrentGoingTourist();
  void UpdateGateShow();
  // The gate glow is on while a welfare or supervision boost runs (WelfareBoost(), asked once a
  // frame for all the lines) and the gate is open.
  void UpdateWelfareAnimation(bool boost);
  static bool WelfareBoost();
  void RemoveTouris();
  int GetTourisObjNum() const { return static_cast<int>(tourisObjList.size()); }
  void SetEnterGameEventFive() { canWork = false; }
  void SetExitGameEventFive() { canWork = true; }
  // A tourist going back to its pool leaves the queue (and the crossing) of this line.
  void ForgetTourist(TourisObjBase* tourist);

  int positionIndex() const { return currentGateData ? currentGateData->positionIndex : 0; }
  eng::Vec2 Slot(int i) const;

  void OnDestroy() override;

 protected:
  bool initialisedOnce_ = false;  // the variants' parts are found once per object

 private:
  SteerPasses queuePasses_{"line queue pass"};
  eng::Subscription gateListener_;  // onGateChange, while bound to a map
  bool glowOn_ = false;
};

// Maps 1 to 3: the pillar's art follows two environment items of the map.
class APillarLineObj : public ALineObjectBase {
 public:
  eng::GameObject* pillar = nullptr;
  eng::GameObject* gatewayColor = nullptr;  // map 1 only

  void OnInit() override;
  void UpdateShow() override;
  void OnDestroy() override;
  // Loads the pillar picture the environment items call for (nothing when neither qualifies).
  void OnUpdateShow();

 protected:
  APillarLineObj(const char* lv2Id, const char* lv1Id, const char* lv2Path, const char* lv1Path, bool gatewayColor)
      : lv2Id_(lv2Id), lv1Id_(lv1Id), lv2Path_(lv2Path), lv1Path_(lv1Path), hasGatewayColor_(gatewayColor) {}

 private:
  const char* lv2Id_;
  const char* lv1Id_;
  const char* lv2Path_;
  const char* lv1Path_;
  bool hasGatewayColor_;
  eng::Subscription ambienceListener_;  // onAmbienceChange, for the object's life
};

class Map01LineObj final : public APillarLineObj {
 public:
  ENG_COMPONENT(Map01LineObj)
  Map01LineObj()
      : APillarLineObj("1005", "1002", "Assets/HotUpdate/Arts/Scene01/MapLine/PillarLv2.png",
                       "Assets/HotUpdate/Arts/Scene01/MapLine/PillarLv1.png", true) {}
};
class Map02LineObj final : public APillarLineObj {
 public:
  ENG_COMPONENT(Map02LineObj)
  Map02LineObj()
      : APillarLineObj("1013", "1010", "Assets/HotUpdate/Arts/Scene02/MapLine/PillarLv2.png",
                       "Assets/HotUpdate/Arts/Scene02/MapLine/PillarLv1.png", false) {}
};
class Map03LineObj final : public APillarLineObj {
 public:
  ENG_COMPONENT(Map03LineObj)
  Map03LineObj()
      : APillarLineObj("1021", "1018", "Assets/HotUpdate/Arts/Scene03/MapLine/PillarLv2.png",
                       "Assets/HotUpdate/Arts/Scene03/MapLine/PillarLv1.png", false) {}
};

// Map 4: a right-hand line, a locked/unlocked pillar and a marker towards the next gate.
class Map04LineObj final : public ALineObjectBase {
 public:
  ENG_COMPONENT(Map04LineObj)
  eng::GameObject* rightLine = nullptr;
  eng::GameObject* nextGatePositionLine = nullptr;
  eng::GameObject* pillarLock = nullptr;
  eng::GameObject* pillarUnLock = nullptr;

  void OnInit() override;
  void UpdateShow() override;
};

}  // namespace game
