#pragma once
// The eight environment items of every map: offered one after another, unlocked for nothing and
// upgraded with banknotes up to level 5. Their records never change a crossing time.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "facilities/map_record_lists.h"

namespace game {

// One row of the environment screen.
struct AmbienceItemData {
  std::string itemImage;
  std::string itemName;
  std::string levelImage;  // never set
  std::string channelName;
  std::string itemDesc;
  std::string percent01;
  std::string itemTips;
  std::string percent02;
  std::string lockText;
  std::string upgradeText;
  int32_t status = 0;
  int32_t level = 0;
  int32_t unlockScore = 0;
  int32_t unlockPaper = 0;  // the banknotes shown and charged
  int32_t consumePaper = 0;  // never set
};

// What the unlock popup shows.
struct AmbienceUnlockData {
  int32_t mapIndex = 0;
  std::string itemName;
  std::string spriteImage;  // the item's large picture
};

class AmbienceSystem : public Singleton<AmbienceSystem> {
 public:
  static constexpr int32_t kTopLevel = 5;
  static constexpr int32_t kItemsPerMap = 8;

  void InitSystem();
  void PreloadAssetsData();
  bool initialised = false;
  // By map (entry = map number - 1): an upgrade to level 5 sets its map's flag, whichever map is
  // shown, and that map's scenery takes it when it next redraws.
  std::array<bool, 4> virtualCameraMove{};
  bool CameraMove(int32_t mapIndex) const;
  void SetCameraMove(int32_t mapIndex, bool on);

  const config::AmbienceConfig& Table() const;
  const config::AmbienceConfigData* GetDataByID(const std::string& id) const;

  std::vector<std::shared_ptr<AmbienceData>> CreateAmbienceDataList(int32_t mapIndex) const;
  // A new record of the row: locked, level 0, status 0.
  static std::shared_ptr<AmbienceData> ConvertData(const config::AmbienceConfigData& row);
  // The first record of the list with the id, or null.
  static std::shared_ptr<AmbienceData> GetAmbienceDataByID(const std::vector<std::shared_ptr<AmbienceData>>& list,
                                                           const std::string& id);
  // Map entry: marks the map unlocked, builds a missing list, offers item 0, raises the upload.
  void HandleMapAmbienceData(MapData& mapData);
  // The server's items, checked: a map without a list takes its default one. Raises nothing.
  void ApplyRecords(facility::MapRecordLists<AmbienceData> lists);
  // A new player's items on every map, the start map's first one offered. Raises nothing.
  void ApplyDefaultRecords();
  // Screen order: offered items, then unlocked items below level 5, then those at 5 (each by
  // position); items not offered are left out.
  static std::vector<std::shared_ptr<AmbienceData>> SortData(const std::vector<std::shared_ptr<AmbienceData>>& list);
  // The row's view; nothing (with a log line) for an id without a row.
  std::optional<AmbienceItemData> ConvertItemData(const AmbienceData& item) const;
  // The banknotes an upgrade from the item's level costs; nothing for a level outside the row.
  std::optional<int32_t> UpgradePrice(const AmbienceData& item) const;

  // ---- rules; each returns whether it changed the record
  // Unlocks an offered item (status 1) once the park score reaches its score and offers the next
  // item of the map when that one is not offered yet. Anything else changes nothing.
  bool Unlock(AmbienceData& item);
  // One level up for UpgradePrice banknotes, for an unlocked item below level 5. Short of
  // banknotes: the sponsor offer opens and nothing changes.
  bool Upgrade(AmbienceData& item);

 private:
  const config::AmbienceConfig* ambienceConfig_ = nullptr;
};

}  // namespace game
