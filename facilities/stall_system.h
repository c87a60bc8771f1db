#pragma once
// The four stalls of every map: unlocked for nothing, upgraded with diamonds (the last level for
// an ad), an income bubble after every 60 counted seconds, and the income of the maps not on
// show every 65 s.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "facilities/map_record_lists.h"

namespace game {

// One row of the stall screen.
struct StallItemData {
  int32_t status = 0;
  int32_t level = 0;
  std::string itemImage;  // always empty
  std::string itemName;
  int32_t unlockScore = 0;
  int32_t unlockDiamond = 0;  // the next upgrade's price
  int32_t earnings = 0;       // banknotes per bubble at the level
};

class StallSystem : public Singleton<StallSystem> {
 public:
  static constexpr int32_t kTopLevel = 6;
  static constexpr int32_t kStallsPerMap = 4;
  static constexpr int32_t kBubbleSeconds = 60;
  static constexpr float kTaskSeconds = 65;

  void InitSystem();
  void PreloadAssetsData();
  // Each frame: one bubble-timer step for every unlocked stall of every map.
  void OnUpdate();
  bool initialised = false;
  bool virtualCameraMove = false;  // set by an unlock or upgrade; the first scene stall to redraw clears it

  const config::StallConfig& Table() const;
  const config::StallConfigData* GetDataByID(const std::string& id) const;

  std::vector<std::shared_ptr<StallData>> CreateStallDataList(int32_t mapIndex) const;
  // A new record of the row: locked, level 1, status 0, no bubble.
  static std::shared_ptr<StallData> ConvertData(const config::StallConfigData& row);
  // The row's view; nothing (with a log line) for an id without a row or a level outside it.
  std::optional<StallItemData> ConvertItemData(const StallData& stall) const;
  // Banknotes per bubble at the stall's level; nothing (with a log line) outside the row.
  std::optional<int32_t> Earnings(const StallData& stall) const;
  // Map entry: marks the map unlocked, builds a missing list, offers stall 0, raises the upload.
  void HandleMapStallData(MapData& mapData);
  // The server's stalls, checked: a map without a list takes its default one. Raises nothing.
  void ApplyRecords(facility::MapRecordLists<StallData> lists);
  // A new player's stalls on every map, the start map's first one offered. Raises nothing.
  void ApplyDefaultRecords();

  // ---- rules; each returns whether it changed the record
  // Unlocks an available stall (status 1) once the park score reaches its score, and offers the
  // next stall of the map when that one is not offered yet.
  bool Unlock(StallData& stall);
  // One level up for diamondNum diamonds. At the top level nothing is charged or changed; a
  // shortfall opens the diamonds-for-ads popup and changes nothing.
  bool Upgrade(StallData& stall, int32_t diamondNum);
  // The last level for a rewarded ad, free of diamonds; offered at the level below the top. A
  // rewarded ad runs done after the change.
  void UpgradeByAd(const std::shared_ptr<StallData>& stall, std::function<void()> failed = nullptr,
                   std::function<void()> done = nullptr);
  // Collects a waiting bubble: clears it and pays the level's earnings. No bubble, no pay.
  bool HandleBubble(StallData& stall);
  // The background income: every map not on show with unlocked stalls is paid their bubbles'
  // worth once, with a notice.
  void Schedule65S();

 private:
  const config::StallConfig* stallConfig_ = nullptr;
};

// One timer step of one stall.
class StallTimer : public Singleton<StallTimer> {
 public:
  // Whole seconds from the frame time, the excess over a second dropped; a bubble on every 60th
  // counted second; the count is held at 0 while a bubble waits.
  void Handle(StallData& stall, float deltaTime) const;
};

// Carries the 65-s repeating invocation of the background stall income; the first runs at once.
class StallTask final : public eng::Component {
 public:
  ENG_COMPONENT(StallTask)
  void Start() override;
};

}  // namespace game
