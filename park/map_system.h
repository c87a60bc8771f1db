#pragma once
// The park maps: the map tables, the new player's map list, the maps' scene templates and the
// map lookups. A player's map list is kept in map-number order; look maps up by number
// (GetMapData, GetMapDataByMapIndex), never by list position, because a list may have gaps.
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/map_records.h"
#include "engine/asset.h"
#include "engine/task.h"

namespace game {

class MapSystem : public Singleton<MapSystem> {
 public:
  // Maps with a scene template: numbers 1 to 4.
  static constexpr int32_t kMapCount = 4;

  // Keeps the two tables and starts (without waiting) the loads of the map screens' art.
  void InitSystem();
  bool initialised = false;
  const config::MapConfig* mapConfig = nullptr;
  const config::MapIncomeConfig* mapIncomeConfig = nullptr;

  // The map-table row of a map number, or null.
  const config::MapConfigData* GetMapConfigByIndex(int32_t mapIndex) const;
  // The income row for a count of owned tourist types, or null.
  const config::MapIncomeConfigData* GetMapIncomeConfigDataByIndex(int32_t index) const;

  // One locked map per map number from 1 to the highest one the table has (at most kMapCount);
  // a number without a row is logged ("地图N配置数据为空") and skipped. The start map (list
  // position GameSetting::mapIndex) is unlocked and current; a start map outside the list is a
  // start-up fault (throws).
  std::vector<std::shared_ptr<MapData>> CreateLocalData() const;

  // "Assets/HotUpdate/Prefabs/Scene0N/Map{One..Four}.prefab", or null outside 1 to kMapCount.
  static const char* GetMapObjPath(int32_t mapIndex);
  // The map's scene template; a map number without one yields null at once.
  static eng::Task<std::shared_ptr<eng::Template>> GetMapObj(int32_t mapIndex);

  // The first map of the list with that number, or null.
  static std::shared_ptr<MapData> GetMapData(int32_t mapIndex, const std::vector<std::shared_ptr<MapData>>& list);
  // The same over the player's maps.
  std::shared_ptr<MapData> GetMapDataByMapIndex(int32_t mapIndex) const;

  // Makes a map list from outside (the server) safe to use: drops empty entries, map numbers
  // without a template or a table row and repeated numbers; adds a locked map, with its gates,
  // for every table map that is missing; sorts by map number and checks every gate list
  // (GateSystem::CheckGateList) and the current map (CheckCurrentMap). Each change is logged as
  // a warning.
  void CheckMapList(std::vector<std::shared_ptr<MapData>>& list) const;
  // Unless exactly one map is flagged current and it is unlocked, the first unlocked map (map 1
  // when none is) becomes the only current one, unlocked, with one warning.
  static void CheckCurrentMap(std::vector<std::shared_ptr<MapData>>& list);
  // The server's maps and gates, checked, become the player's. Their facilities are not part of
  // that message: a map that stays keeps its facility lists until their own messages replace them.
  void ApplyRecords(std::vector<std::shared_ptr<MapData>> list) const;

 private:
  const config::MapConfig& MapTable() const;
  // The highest map number the table has, capped at kMapCount.
  int32_t HighestTableMap() const;
};

}  // namespace game
