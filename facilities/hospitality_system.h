#pragma once
// The four hospitality posts of every map: set up for nothing, their hours counted down on every
// map (an ad takes hours off), then completed. A set-up post shortens every crossing of its map.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "facilities/map_record_lists.h"

namespace game {

class HospitalitySystem : public Singleton<HospitalitySystem> {
 public:
  static constexpr int32_t kPostsPerMap = 4;
  static constexpr int32_t kSecondsPerHour = 3600;
  // Hours of a table row as seconds, never negative and never past the int32 range.
  static int32_t HoursToSeconds(int32_t hours);

  void InitSystem();
  void PreloadAssetsData();
  // Each frame: one countdown step for every post of every map that is arranging.
  void OnUpdate();
  bool initialised = false;
  bool virtualCameraMove = false;  // set by a set-up or completion; the first scene post to redraw clears it
  std::shared_ptr<HospitalityData> hospitalityData;  // the post whose speed-up ad runs

  const config::HospitalityConfig& Table() const;
  const config::HospitalityConfigData* GetHospitalityConfigById(const std::string& id) const;
  // A record of the row that belongs to nobody; null for an unknown id.
  std::shared_ptr<HospitalityData> GetHospitalityDataById(const std::string& id) const;

  std::vector<std::shared_ptr<HospitalityData>> CreateHospitalityDataList(int32_t mapIndex) const;
  // A new record of the row: not set up, status 0, no countdown.
  static std::shared_ptr<HospitalityData> ConvertData(const config::HospitalityConfigData& row);
  // Map entry: marks the map unlocked, builds a missing list, offers post 0, raises the upload.
  void HandleMapHospitalityData(MapData& mapData);
  // The server's posts, checked: a map without a list takes its default one. Raises nothing.
  void ApplyRecords(facility::MapRecordLists<HospitalityData> lists);
  // A new player's posts on every map, the start map's first one offered. Raises nothing.
  void ApplyDefaultRecords();

  // ---- rules; each returns whether it changed the record
  // Sets up an available post (status 1) once the park score reaches its score: its hours start
  // and the next post of the map is offered when it is not offered yet.
  bool SetUp(HospitalityData& post);
  // Plays the speed-up ad for an arranging post; AdFinish or AdFailed follows.
  void Accelerate(const std::shared_ptr<HospitalityData>& post);
  void AdFinish();
  void AdFailed();
  // Completes a ready post (status 3).
  bool Completed(HospitalityData& post);

 private:
  const config::HospitalityConfig* hospitalityConfig_ = nullptr;
};

// One countdown step of one post.
class HospitalityTimer : public Singleton<HospitalityTimer> {
 public:
  // Whole seconds from the frame time, the excess over a second dropped; at 0 the post is ready.
  void Handle(HospitalityData& post, float deltaTime) const;
};

}  // namespace game
