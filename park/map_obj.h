#pragma once
// The map scene object at the root of each map template: binds the map's records to its gates,
// lines and facilities, owns the walking and leaving tourists and the spawner in charge, does the
// map's physics-step work, watches the frame rate, answers the incidents' queries and releases
// everything when the map is left.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "economy/map_records.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/task.h"
#include "park/cross_bar.h"
#include "park/gate_obj.h"
#include "park/line_obj.h"
#include "park/steer_passes.h"
#include "park/touris_creater.h"
#include "park/touris_obj.h"

namespace game {

class AAmbienceObject;
class AdvertisingObject;
class HospitalityObject;
class AStallsObject;
class MaskPopupParameter;

class AMapObj : public eng::Component {
 public:
  static constexpr int kGateCount = 8;
  static constexpr int kFacilityCount = 4;
  static constexpr float kEventPushRadius = 0.8f;
  static constexpr float kExitCheckRadius = 0.4f;
  static constexpr float kRoundRadius = 1.0f;
  static constexpr float kSteerMinFps = 10;       // below this walking tourists are not pushed
  static constexpr float kSpawnMinFps = 25;       // below this nothing spawns and the watchdog counts
  static constexpr float kStallFps = 3;           // at or below this the watchdog holds still
  static constexpr float kCleanupAfter = 8;       // seconds of low rate before the clean-up and re-entry
  static constexpr float kCleanupUntil = 13;      // no clean-up once the game-over timer is past this
  static constexpr float kGameOverAfter = 18;

  bool canWork = false;
  bool isInited = false;
  std::shared_ptr<MapData> currentMapData;
  eng::Collider2D* borderCollider = nullptr;
  std::map<int, AGateObjectBase*> gateDic;
  std::map<int, ALineObjectBase*> lineDic;
  AAmbienceObject* aAmbienceObject = nullptr;
  std::map<int, AdvertisingObject*> advertisingObjectDic;
  std::map<int, HospitalityObject*> hospitalityObjectDic;
  std::map<int, AStallsObject*> stallObjectDic;
  std::vector<eng::Transform*> normalBornPoints;
  std::vector<eng::Transform*> gameGainBornPoints;
  std::vector<eng::Transform*> normalEnters;
  eng::Transform* touristArea = nullptr;
  std::shared_ptr<NormalTourisObjCreater> normalTourisObjCreater;
  std::shared_ptr<ATourisObjCreater> currentTourisObjCreater;
  std::vector<eng::Ref<TourisObjBase>> tourisObjs;  // walking: spawned, not yet in a line
  eng::Transform* gameEventTwoPoint = nullptr;
  float gameEventTwoCheckRadius = 0.3f;
  std::vector<eng::Ref<TourisObjBase>> gameEventTourisObjs;
  std::vector<ALineObjectBase*> GameEventLineLines;
  std::vector<eng::Ref<TourisObjBase>> gameEventTwoTourisObjs;  // each caught tourist once
  std::array<eng::Collider2D*, 300> eventTwoRaycastHitTourist{};
  int32_t gameEventTwoHitCount = 0;
  bool gameEventTwoMove = false;
  bool gameEventFourMove = false;
  std::vector<eng::Transform*> touristDestroyPoints;
  eng::Transform* touristDestroyPoints2 = nullptr;
  eng::Transform* touristDestroyPoints3 = nullptr;
  eng::Transform* touristDestroyPoints4 = nullptr;
  std::vector<eng::Ref<TourisObjBase>> moveTourisObjList;  // leaving: paid, walking to the exit
  // The steering passes over the walking and the leaving tourists (one may start each step).
  SteerPasses walkingPasses{"map walk pass"};
  SteerPasses leavingPasses{"map leave pass"};
  std::map<int32_t, std::shared_ptr<GameGainTouristData>> gainTouristDic;

  // Frame-rate measurement and watchdog.
  bool gcFlag = false;
  std::shared_ptr<MaskPopupParameter> maskPopupParameter;
  int32_t frameCount = 0;
  float deltaTime = 0;
  float fps = 0;
  float updateInterval = 0.5f;

  std::array<eng::Collider2D*, 10> raycastHitTourist4{};
  std::array<eng::Collider2D*, 2> raycastHitTourist{};
  std::vector<eng::Ref<TourisObjBase>> round;

  AMapObj();

  // ---- lifecycle (MapController)
  virtual eng::Task<void> OnInitAsync();
  virtual void SetData(const std::shared_ptr<MapData>& mapData);
  virtual eng::Collider2D* GetMapBorder() { return borderCollider; }
  virtual void ExitMap();
  // Each frame: the frame-rate measurement, the watchdog and the spawning step.
  virtual void OnUpdate();
  // Each physics step: incident pushes, steering passes, the exit check and the lines.
  virtual void OnFixedUpdate();

  // ---- tourists and spawners
  virtual void RemoveTouris(TourisObjBase* tourist);
  virtual void UpdateCreateTouris();
  virtual void SetTourisObjCreater(std::shared_ptr<ATourisObjCreater> creater);
  virtual void EnterGameGainEvent(std::shared_ptr<ATourisObjCreater> creater);
  virtual void SetToDefaultTourisObjCreater();
  virtual void ExitGameGainEvent();
  // Takes a tourist out of every list of the map (what ReturnPool relies on).
  void ForgetTourist(TourisObjBase* tourist);

  // ---- incident queries
  virtual ALineObjectBase* GetGameEventOneLineObj();
  virtual TourisObjBase* GetGameEventTwoTourisObj();
  virtual std::vector<eng::Ref<TourisObjBase>>* GetGameEventTwoAndFourRoundTourisObj();
  virtual std::vector<eng::Ref<TourisObjBase>>* GetGameEventFourTourisObjs();
  virtual ALineObjectBase* GetGameEventFiveLineObj();
  virtual eng::Vec3 GetGatePostionByIndex(int index);
  virtual AGateObjectBase* GetGateByIndex(int index);

  void UpdateFps();
  void UpdateLinesWelfareAni();

  // Counts for the console.
  int WalkingCount() const;
  int QueuedCount() const;

 private:
  void InitGates();
  void InitLines();
  void InitAmbiences();
  void InitTourisPositions();
  void InitAdvertisingObjects();
  void InitHospitalityObjects();
  void InitStallsObjects();
  void EventPush();
  void CheckTouristMovePos4();
  // The watchdog's clean-up ends in a re-entry of the current map; what is left of the frame runs
  // when it has completed.
  static eng::Task<void> ReenterThenFinish(eng::Ref<AMapObj> self);
  void FinishLowFrame();
};

class Map01Obj final : public AMapObj { public: ENG_COMPONENT(Map01Obj) };
class Map02Obj final : public AMapObj { public: ENG_COMPONENT(Map02Obj) };
class Map03Obj final : public AMapObj { public: ENG_COMPONENT(Map03Obj) };
class Map04Obj final : public AMapObj { public: ENG_COMPONENT(Map04Obj) };

// The trigger at the end of the exit route: a tourist that walks in goes back to its pool.
class ExitArea final : public eng::Component {
 public:
  ENG_COMPONENT(ExitArea)
  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

}  // namespace game
