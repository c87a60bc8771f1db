#pragma once
// Tourist spawners: the map's everyday one, and the base a tourist wave's spawner derives from.
#include <array>
#include <memory>
#include <vector>

#include "economy/player_data.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;

enum class TourisObjCreaterType : int32_t { normalTouris = 0, specialTouris = 1 };

class ATourisObjCreater {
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

  int spawnsStarted = 0;  // CreateTouris calls that went ahead
  int pendingSpawns = 0;  // of those, spawns still waiting for their template

 protected:
  // One of the points, drawn uniformly; the origin when there are none.
  static eng::Vec3 RandomPosition(const std::vector<eng::Transform*>& points);
  // The last step of every spawn: under the entrance, at one of its born points, walking to the
  // entrance, in the map's walking list.
  void SendToEntrance(TourisObjBase* tourist, eng::GameObject* enter, AMapObj* map);
};

class NormalTourisObjCreater final : public ATourisObjCreater,
                                     public std::enable_shared_from_this<NormalTourisObjCreater> {
 public:
  void OnInit(AMapObj* map) override;
  // The spawn clock and the entrance choice.
  void UpdateCreateTouris() override;
  // Starts one spawn towards the entrance (it awaits its template).
  void CreateTouris(eng::Transform* enter) override;
  eng::Vec3 GetBornPoint() override;
  void ReStart() override;

 private:
  static eng::Task<void> Spawn(std::shared_ptr<NormalTourisObjCreater> self, eng::Ref<AMapObj> map,
                               eng::Ref<eng::GameObject> enter, std::shared_ptr<TourisData> type);
};

}  // namespace game
