#pragma once
// Tourist spawners: the map's everyday one, and the base a tourist wave's spawner derives from.
#include <array>
#include <memory>
#include <vector>

#include "economy/map_records.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;

enum class TourisObjCreaterType : int32_t { normalTouris = 0, specialTouris = 1 };

class ATourisObjCreater : public std::enable_shared_from_this<ATourisObjCreater> {
 public:
  static constexpr int kMaxPerEntrance = 20;  // live tourists an entrance takes

  virtual ~ATourisObjCreater() = default;

  eng::Ref<AMapObj> currentMapObj;
  float createTourisObjInterval = 0.5f;
  float createTourisObjIntervalCounter = 0.5f;
  std::vector<eng::Transform*> openWaitAddTourisEnters;
  std::vector<eng::Transform*> closeWaitAddTourisEnters;
  std::vector<TourisExpressionType> bubbleExpressionType;
  TourisExpressionType ebubbleType = TourisExpressionType::normal;  // the bubble drawn last
  bool canCreate = false;
  int32_t index = 0;

  virtual void OnInit(AMapObj* map) = 0;
  virtual void UpdateCreateTouris() = 0;
  virtual void CreateTouris(eng::Transform* enter) = 0;
  virtual eng::Vec3 GetBornPoint() = 0;
  virtual void ReStart() = 0;
  void Stop() { canCreate = false; }
  // The map let this spawner go (it bound a new one): spawns still waiting land nowhere.
  void Release() {
    canCreate = false;
    currentMapObj = nullptr;
    mapTaken_ = {};
  }

  int spawnsStarted = 0;  // CreateTouris calls that went ahead
  int pendingSpawns = 0;  // of those, spawns still waiting for their template

 protected:
  // What sets one spawner's tourists apart.
  struct SpawnRules {
    bool waveTourist = false;        // marked as a wave's tourist, with the speed and mass below
    bool bubbleByDrawnKind = false;  // the bubble goes with the drawn kind, else with the tourist's class
    int32_t moveSpeed = 0;
    int32_t mass = 0;
  };

  // Takes the map and the stamp a spawn checks it by.
  void TakeMap(AMapObj* map);
  // Counts the spawn and starts it towards the entrance (it awaits its template).
  void StartSpawn(eng::Transform* enter, std::shared_ptr<TourisData> type, const SpawnRules& rules, const char* what);
  // Before the tourist's own init: a spawner that keeps its tourists enlists it here.
  virtual void Enlist(TourisObjBase& /*tourist*/) {}

  // One of the points, drawn uniformly; the origin when there are none.
  static eng::Vec3 RandomPosition(const std::vector<eng::Transform*>& points);
  // The last step of every spawn: under the entrance, at one of its born points, walking to the
  // entrance, in the map's walking list.
  void SendToEntrance(TourisObjBase* tourist, eng::GameObject* enter, AMapObj* map);

 private:
  // The one spawn: awaits the template of the drawn kind, then puts the tourist on the map only
  // while the map is still the one the draw was for: alive, working, still this spawner's, and
  // not left the active hierarchy since the spawner took it (a map left and entered again went
  // through the pool, which hides it; a map bound anew releases its old spawner).
  static eng::Task<void> Spawn(std::shared_ptr<ATourisObjCreater> self, eng::Fresh<AMapObj> map,
                               eng::Ref<eng::GameObject> enter, std::shared_ptr<TourisData> type, SpawnRules rules);
  eng::Fresh<AMapObj> mapTaken_;  // currentMapObj until it leaves the active hierarchy
};

class NormalTourisObjCreater final : public ATourisObjCreater {
 public:
  void OnInit(AMapObj* map) override;
  // The spawn clock and the entrance choice.
  void UpdateCreateTouris() override;
  // Starts one spawn towards the entrance (it awaits its template).
  void CreateTouris(eng::Transform* enter) override;
  eng::Vec3 GetBornPoint() override;
  void ReStart() override;
};

}  // namespace game
