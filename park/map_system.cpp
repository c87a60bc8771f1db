/*
 * Builds, repairs and searches the list of map records, using the map table as the authority on
 * which maps exist. A new list comes from CreateLocalData; a received one goes through
 * CheckMapList, and ApplyRecords then puts it in place of the player's list while carrying the old
 * facility lists over. Lookups go by map number, turned into a decimal string for the tables.
 * InitSystem stores the table pointers, but the table lookups also work before it has run.
 */
#include "park/map_system.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "app/asset_service.h"
#include "app/game_setting.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"
#include "engine/log.h"
#include "park/gate_system.h"

namespace game {

namespace {

// Indexed by map number minus one, so the order of the entries is the map numbering.
const char* const kMapObjPaths[MapSystem::kMapCount] = {
    "Assets/HotUpdate/Prefabs/Scene01/MapOne.prefab",
    "Assets/HotUpdate/Prefabs/Scene02/MapTwo.prefab",
    "Assets/HotUpdate/Prefabs/Scene03/MapThree.prefab",
    "Assets/HotUpdate/Prefabs/Scene04/MapFour.prefab",
};

const char* const kPreloadSprites[] = {
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene01Enabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene02Disabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene02Enabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene03Disabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene03Enabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene04Disabled.png",
    "Assets/HotUpdate/Arts/Popup/MapPopup/Scene04Enabled.png",
    "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneSelected.png",
    "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneUnselected.png",
    "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneUnavailable.png",
};
const char* const kSceneTabPath = "Assets/HotUpdate/Prefabs/Popup/CommonPopup/SceneTab.prefab";

template <class T>
void Preload(const std::string& path) {
  // Tools and tests that load only the tables run without the asset service.
  if (!AssetService::Instance().loader()) return;
  // The task's result is dropped here; the path in the label tells the preloads apart.
  eng::FireAndForget(AssetService::Instance().GetAsset<T>(path), "MapSystem preload " + path);
}

// A map-table id as a map number; 0 for an id that is not a plain positive number.
int32_t MapNumberOf(const std::string& id) {
  // Nine digits at most keep the value within int32_t, since 999999999 is below 2147483647. "3"
  // gives 3, while "3a", "-1" and "0" all end up as 0.
  if (id.empty() || id.size() > 9 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<int32_t>(std::strtol(id.c_str(), nullptr, 10));
}

}  // namespace

void MapSystem::InitSystem() {
  // These are borrowed pointers; the config service keeps ownership, so they must not be used
  // after it replaces or frees a table.
  mapConfig = ConfigService::Instance().mapConfig.get();
  mapIncomeConfig = ConfigService::Instance().mapIncomeConfig.get();
  for (const char* path : kPreloadSprites) Preload<eng::Sprite>(path);
  Preload<eng::Template>(kSceneTabPath);
  initialised = true;
}

const config::MapConfig& MapSystem::MapTable() const {
  // The stored pointer is null before InitSystem, or if the table was absent then, so the service
  // is asked again through RequireTable.
  if (mapConfig) return *mapConfig;
  return RequireTable(ConfigService::Instance().mapConfig, "MapConfig");
}

const config::MapConfigData* MapSystem::GetMapConfigByIndex(int32_t mapIndex) const {
  return MapTable().GetDataByID(std::to_string(mapIndex));
}

const config::MapIncomeConfigData* MapSystem::GetMapIncomeConfigDataByIndex(int32_t index) const {
  const config::MapIncomeConfig* table =
      mapIncomeConfig ? mapIncomeConfig : &RequireTable(ConfigService::Instance().mapIncomeConfig, "MapIncomeConfig");
  return table->GetDataByID(std::to_string(index));
}

int32_t MapSystem::HighestTableMap() const {
  int32_t highest = 0;
  for (const auto& row : MapTable().GetDataList()) {
    const int32_t n = MapNumberOf(row.id);
    // A row above the limit is left out, not counted as map 4: rows 1, 2 and 7 give 2. An empty
    // table gives 0, and the loops from 1 up to the result then do nothing.
    if (n > kMapCount) {
      eng::Log::Warning("map table row " + row.id + " has no scene template: left out");
      continue;
    }
    highest = std::max(highest, n);
  }
  return highest;
}

std::vector<std::shared_ptr<MapData>> MapSystem::CreateLocalData() const {
  // Up to the highest map number rather than the row count: with a row missing in the middle the
  // maps after it still get their records.
  const int32_t last = HighestTableMap();
  std::vector<std::shared_ptr<MapData>> list;
  for (int32_t n = 1; n <= last; ++n) {
    const config::MapConfigData* row = GetMapConfigByIndex(n);
    if (!row) {
      eng::Log::Error("地图" + std::to_string(n) + "配置数据为空");
      continue;
    }
    auto map = std::make_shared<MapData>();
    map->mapIndex = n;
    map->name = row->SceneName;
    map->unlockScore = row->unlockScore;
    list.push_back(std::move(map));
  }
  // This is a zero-based list position, not a map number. With maps 1, 3 and 4 in the list,
  // position 1 is map 3. An empty list has no valid position, so it throws here.
  const int start = GameSetting::mapIndex;
  if (start < 0 || start >= static_cast<int>(list.size()))
    throw std::runtime_error("start map at list position " + std::to_string(start) + " does not exist (" +
                             std::to_string(list.size()) + " maps)");
  list[static_cast<size_t>(start)]->isUnlock = true;
  list[static_cast<size_t>(start)]->isCurrentMap = true;
  return list;
}

const char* MapSystem::GetMapObjPath(int32_t mapIndex) {
  if (mapIndex < 1 || mapIndex > kMapCount) return nullptr;
  return kMapObjPaths[mapIndex - 1];
}

eng::Task<std::shared_ptr<eng::Template>> MapSystem::GetMapObj(int32_t mapIndex) {
  const char* path = GetMapObjPath(mapIndex);
  if (!path) co_return nullptr;
  co_return co_await AssetService::Instance().GetAsset<eng::Template>(path);
}

std::shared_ptr<MapData> MapSystem::GetMapData(int32_t mapIndex, const std::vector<std::shared_ptr<MapData>>& list) {
  return FindMapData(mapIndex, list);
}

std::shared_ptr<MapData> MapSystem::GetMapDataByMapIndex(int32_t mapIndex) const {
  const auto& pd = DataManager::Instance().playerData;
  return pd ? GetMapData(mapIndex, pd->mapDatas) : nullptr;
}

void MapSystem::CheckMapList(std::vector<std::shared_ptr<MapData>>& list) const {
  std::vector<std::shared_ptr<MapData>> kept;
  kept.reserve(kMapCount);
  // Valid records are moved into a separate list in the order received, and the caller's list is
  // replaced only at the end.
  for (auto& m : list) {
    if (!m) {
      eng::Log::Warning("map list: an empty entry was dropped");
      continue;
    }
    const std::string n = std::to_string(m->mapIndex);
    // The range is tested first, so the table is asked only about numbers that have a scene
    // template.
    if (m->mapIndex < 1 || m->mapIndex > kMapCount || !GetMapConfigByIndex(m->mapIndex)) {
      eng::Log::Warning("map list: map " + n + " is not a park map: dropped");
      continue;
    }
    // Searching the records kept so far makes the first of two equal numbers win, whichever of
    // them is unlocked or current.
    if (GetMapData(m->mapIndex, kept)) {
      eng::Log::Warning("map list: map " + n + " appears twice: the later one was dropped");
      continue;
    }
    kept.push_back(std::move(m));
  }
  const int32_t last = HighestTableMap();
  for (int32_t n = 1; n <= last; ++n) {
    if (GetMapData(n, kept)) continue;
    const config::MapConfigData* row = GetMapConfigByIndex(n);
    if (!row) continue;  // the table has no such map either
    eng::Log::Warning("map list: map " + std::to_string(n) + " was missing: added locked");
    auto map = std::make_shared<MapData>();
    map->mapIndex = n;
    map->name = row->SceneName;
    map->unlockScore = row->unlockScore;
    map->gateDatas = GateSystem::Instance().CreateGateDataList(n);
    kept.push_back(std::move(map));
  }
  // Added maps were appended at the end, so the order must be restored: maps 3 and 1 received with
  // 2 missing stand as 3, 1, 2 and become 1, 2, 3. The comparison can dereference freely because
  // empty entries were dropped above.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->mapIndex < b->mapIndex; });
  for (auto& m : kept) GateSystem::Instance().CheckGateList(*m);
  // This has to follow the sort, because it picks the first unlocked map in list order, which is
  // then the one with the lowest number.
  CheckCurrentMap(kept);
  list = std::move(kept);
}

void MapSystem::ApplyRecords(std::vector<std::shared_ptr<MapData>> list) const {
  auto& maps = Player()->mapDatas;
  for (auto& map : list) {
    // The new entries are dereferenced without a null test, so the list must have been through
    // CheckMapList; the player's old entries are tested.
    auto old = std::find_if(maps.begin(), maps.end(), [&](const auto& m) { return m && m->mapIndex == map->mapIndex; });
    // A map the player did not have before keeps the facility lists it arrived with.
    if (old == maps.end()) continue;
    map->employeeDatas = (*old)->employeeDatas;
    map->advertisingDatas = (*old)->advertisingDatas;
    map->ambienceDatas = (*old)->ambienceDatas;
    map->stallDatas = (*old)->stallDatas;
    map->hospitalityDatas = (*old)->hospitalityDatas;
  }
  // This comes last because the loop still reads the old records. The records themselves are
  // replaced, so a MapData pointer taken earlier goes on referring to the old one and must be
  // looked up again.
  maps = std::move(list);
}

void MapSystem::CheckCurrentMap(std::vector<std::shared_ptr<MapData>>& list) {
  std::string flagged;
  int current = 0, currentUnlocked = 0;
  for (const auto& m : list) {
    if (!m || !m->isCurrentMap) continue;
    // Collects text for the warning, such as "2, 3 (locked)"; the counter is still 0 for the first
    // flagged map, which therefore gets no comma.
    flagged += (current++ ? ", " : "") + std::to_string(m->mapIndex) + (m->isUnlock ? "" : " (locked)");
    if (m->isUnlock) ++currentUnlocked;
  }
  // Returning on an empty list also protects the front() call further down.
  if (list.empty() || (current == 1 && currentUnlocked == 1)) return;
  // Without one the park would open on no map at all (or on each flagged one in turn).
  std::shared_ptr<MapData> pick;
  // The current flag plays no part in this choice: if maps 2 and 3 are both flagged and map 1 is
  // unlocked, map 1 is picked and the other two lose their flag.
  for (const auto& m : list)
    if (m && m->isUnlock) {
      pick = m;
      break;
    }
  if (!pick) pick = GetMapData(1, list);
  if (!pick) pick = list.front();
  if (!pick) return;
  for (const auto& m : list)
    if (m) m->isCurrentMap = m == pick;
  // This changes something only when no map was unlocked and a fallback was picked.
  pick->isUnlock = true;
  eng::Log::Warning("map list: " + (current ? "flagged current: map " + flagged : std::string("no map flagged current")) +
                    "; map " + std::to_string(pick->mapIndex) + " made current");
}

}  // namespace game
