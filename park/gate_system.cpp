/*
 * Builds gate and device records from the two config tables, opens gates, and checks a device
 * purchase before any money moves. A built record starts locked at level 0; SetGateToLv,
 * HandleMapGateData and MainManager raise it from there, and a device counts as bought once its
 * number is at or below the gate's level. CheckGateList brings a list from outside into the shape
 * of a freshly built one, with gate p at index p - 1, which HandleMapGateData relies on when it
 * treats the front gate as gate 1. The const builders overwrite the two "row read last" pointers,
 * so nothing should depend on those between calls.
 */
#include "park/gate_system.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/require_table.h"
#include "engine/log.h"
#include "park/map_system.h"

namespace game {

namespace {

const char* const kDeviceChannelPath = "Assets/HotUpdate/Prefabs/Popup/DevicePopup/DeviceChannel.prefab";
const char* const kDeviceItemPath = "Assets/HotUpdate/Prefabs/Popup/DevicePopup/DeviceItem.prefab";

template <class T>
void Preload(const std::string& path) {
  // Tools and tests that load only the tables run without the asset service.
  if (!AssetService::Instance().loader()) return;
  // Nothing here waits for the load or learns how it ended.
  eng::FireAndForget(AssetService::Instance().GetAsset<T>(path), "GateSystem preload " + path);
}

std::string GateName(int32_t mapIndex, int32_t position) {
  return "gate " + std::to_string(position) + " of map " + std::to_string(mapIndex);
}

}  // namespace

// The table pointers are stored before DeviceTable() is called, because it returns the stored
// pointer when there is one. The row list is cleared first so that a second call does not double
// it. Its entries point into the table, which therefore has to outlive them.
void GateSystem::InitSystem() {
  gateUpLevelConfig = ConfigService::Instance().gateUpLevelConfig.get();
  gateDeviceConfig = ConfigService::Instance().gateDeviceConfig.get();
  gateDeviceConfigDatas.clear();
  for (const auto& row : DeviceTable().GetDataList()) gateDeviceConfigDatas.push_back(&row);
  PreloadAssetsData();
  initialised = true;
}

void GateSystem::PreloadAssetsData() {
  for (const config::GateDeviceConfigData* row : gateDeviceConfigDatas) {
    Preload<eng::Sprite>(row->Map1GatePartImage);
    Preload<eng::Sprite>(row->Map2GatePartImage);
    Preload<eng::Sprite>(row->Map3GatePartImage);
    Preload<eng::Sprite>(row->Map4GatePartImage);
  }
  Preload<eng::Template>(kDeviceChannelPath);
  Preload<eng::Template>(kDeviceItemPath);
}

// Until InitSystem has stored the pointer, the table comes from the config service through
// RequireTable, so records can be built before InitSystem runs. The result is not stored here, and
// the next call takes the same path again.
const config::GateUpLevelConfig& GateSystem::UpLevelTable() const {
  if (gateUpLevelConfig) return *gateUpLevelConfig;
  return RequireTable(ConfigService::Instance().gateUpLevelConfig, "GateUpLevelConfig");
}

const config::GateDeviceConfig& GateSystem::DeviceTable() const {
  if (gateDeviceConfig) return *gateDeviceConfig;
  return RequireTable(ConfigService::Instance().gateDeviceConfig, "GateDeviceConfig");
}

int32_t GateSystem::GateCount() const { return static_cast<int32_t>(UpLevelTable().GetDataList().size()); }

int32_t GateSystem::DeviceCount() const { return static_cast<int32_t>(DeviceTable().GetDataList().size()); }

std::vector<std::shared_ptr<GateData>> GateSystem::CreateGateDataList(int32_t mapIndex) const {
  const int32_t n = GateCount();
  std::vector<std::shared_ptr<GateData>> list;
  list.reserve(static_cast<size_t>(n));
  // Positions count from 1 and are pushed in order, so gate p lands at index p - 1.
  for (int32_t p = 1; p <= n; ++p) list.push_back(CreateGateData(mapIndex, p));
  return list;
}

std::shared_ptr<GateData> GateSystem::CreateGateData(int32_t mapIndex, int32_t position) const {
  auto gate = std::make_shared<GateData>();
  // Table ids are strings, so position 3 is looked up as "3". An unknown position gives no row:
  // the name keeps its default and the device prices come out as 0.
  gateUpLevelConfigData = UpLevelTable().GetDataByID(std::to_string(position));
  if (gateUpLevelConfigData) gate->name = gateUpLevelConfigData->GataName;
  gate->status = 0;
  gate->SetLevel(0);
  gate->mapIndex = mapIndex;
  gate->positionIndex = position;
  const int32_t m = DeviceCount();
  gate->deviceItemDatas.reserve(static_cast<size_t>(m));
  for (int32_t l = 1; l <= m; ++l) gate->deviceItemDatas.push_back(CreateDeviceItemData(l, mapIndex, position));
  return gate;
}

std::shared_ptr<DeviceItemData> GateSystem::CreateDeviceItemData(int32_t level, int32_t mapIndex,
                                                                 int32_t position) const {
  auto d = std::make_shared<DeviceItemData>();
  d->status = 0;
  d->mapIndex = mapIndex;
  d->gatePosition = position;
  d->gateLv = level;
  gateDeviceConfigData = DeviceTable().GetDataByID(std::to_string(level));
  // Without a row for this level the name and image stay unset, yet the price is still looked up
  // below, since it comes from the gate's row and not the device's.
  if (const config::GateDeviceConfigData* row = gateDeviceConfigData) {
    switch (mapIndex) {
      case 1:
        d->itemName = row->Map1GatePartName;
        d->itemImage = row->Map1GatePartImage;
        break;
      case 2:
        d->itemName = row->Map2GatePartName;
        d->itemImage = row->Map2GatePartImage;
        break;
      case 3:
        d->itemName = row->Map3GatePartName;
        d->itemImage = row->Map3GatePartImage;
        break;
      case 4:
        d->itemName = row->Map4GatePartName;
        d->itemImage = row->Map4GatePartImage;
        break;
      default:
        break;
    }
  }
  d->upgradePrice = GetGateUpLevelPrice(position, mapIndex, level);
  return d;
}

// Position picks the row, map the price list in it, and level the entry: gate 2, map 3, level 1
// reads the first entry of Map3UpLevelPrice in row "2".
int32_t GateSystem::GetGateUpLevelPrice(int32_t position, int32_t mapIndex, int32_t level) const {
  gateUpLevelConfigData = UpLevelTable().GetDataByID(std::to_string(position));
  const config::GateUpLevelConfigData* row = gateUpLevelConfigData;
  if (!row) return 0;
  const std::vector<int32_t>* prices = nullptr;
  switch (mapIndex) {
    case 1:
      prices = &row->Map1UpLevelPrice;
      break;
    case 2:
      prices = &row->Map2UpLevelPrice;
      break;
    case 3:
      prices = &row->Map3UpLevelPrice;
      break;
    case 4:
      prices = &row->Map4UpLevelPrice;
      break;
    default:
      return 0;
  }
  // With four prices in the list, levels 1 to 4 pass, while 0 and 5 are logged and priced 0. An
  // unknown gate or map also gives 0, but without a log line.
  if (level < 1 || level > static_cast<int32_t>(prices->size())) {
    eng::Log::Error(GateName(mapIndex, position) + " has no price for device " + std::to_string(level));
    return 0;
  }
  return (*prices)[static_cast<size_t>(level - 1)];
}

std::shared_ptr<GateData> GateSystem::GetGateData(int32_t position,
                                                  const std::vector<std::shared_ptr<GateData>>& list) {
  // Searches by the stored position rather than by index, so it also works on lists that are
  // unsorted or hold empty entries.
  for (const auto& g : list)
    if (g && g->positionIndex == position) return g;
  return nullptr;
}

std::shared_ptr<DeviceItemData> GateSystem::GetDeviceItemData(int32_t mapListPosition, int32_t gatePosition,
                                                              int32_t level) const {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || mapListPosition < 0 || mapListPosition >= static_cast<int32_t>(pd->mapDatas.size())) return nullptr;
  const auto& map = pd->mapDatas[static_cast<size_t>(mapListPosition)];
  if (!map) return nullptr;
  // Gate position and level are both matched on the device record itself, so the order of the
  // gates does not matter and the first match wins.
  for (const auto& g : map->gateDatas) {
    if (!g) continue;
    for (const auto& d : g->deviceItemDatas)
      if (d && d->gatePosition == gatePosition && d->gateLv == level) return d;
  }
  return nullptr;
}

// SetLevel runs first because it informs the listeners, and the loop then reads gate.level again.
// Level 3 marks devices 1 to 3; level 0 opens the gate with nothing bought. A lower level does not
// take back devices already marked.
void GateSystem::SetGateToLv(GateData& gate, int32_t level) {
  gate.SetLevel(level);
  gate.status = 1;
  // By device number, and with the level as the listeners left it.
  for (const auto& d : gate.deviceItemDatas)
    if (d && d->gateLv >= 1 && d->gateLv <= gate.level && d->status == 0) d->status = 1;
}

// Each change is guarded by the value it would replace, so entering the map again alters nothing.
// The closing event is raised regardless.
void GateSystem::HandleMapGateData(MapData& map) {
  if (!map.isUnlock) map.isUnlock = true;
  if (map.gateDatas.empty()) {
    eng::Log::Warning("map " + std::to_string(map.mapIndex) + " came without gates: built locked");
    map.gateDatas = CreateGateDataList(map.mapIndex);
  }
  if (!map.gateDatas.empty() && map.gateDatas.front()) {
    GateData& gate = *map.gateDatas.front();
    if (gate.status == 0) gate.status = 1;
    if (gate.level == 0) gate.SetLevel(1);
    if (!gate.deviceItemDatas.empty() && gate.deviceItemDatas.front()) {
      DeviceItemData& device = *gate.deviceItemDatas.front();
      // The device's status is what keeps the score from being added twice: it turns 1 in the same
      // step that adds the 5 points.
      if (device.status == 0) {
        device.status = 1;
        MainManager::Instance().AddScoreNum(GetGateUpLevelScore());
      }
      if (device.gateLv == 0) device.gateLv = 1;
    }
  }
  EventService::Instance().CallEvent(Events::mOnGateChange);
}

bool GateSystem::PurchaseDevice(DeviceItemData& device) {
  const auto& pd = DataManager::Instance().playerData;
  // A null player leaves the map null, and a null map leaves the gate null. Once the gate check
  // has passed, pd and map can be used without further tests.
  auto map = pd ? MapSystem::GetMapData(device.mapIndex, pd->mapDatas) : nullptr;
  auto gate = map ? GetGateData(device.gatePosition, map->gateDatas) : nullptr;
  if (!gate) {
    eng::Log::Warning("device purchase: " + GateName(device.mapIndex, device.gatePosition) +
                      " is not in the player's maps");
    return false;
  }
  if (gate->status != 1) {
    eng::Log::Warning("device purchase: " + GateName(device.mapIndex, device.gatePosition) + " is not open");
    return false;
  }
  // Devices are bought strictly in order: a gate at level 2 accepts device 3 alone, and only while
  // that device is unbought.
  if (device.status != 0 || device.gateLv != gate->level + 1) {
    eng::Log::Warning("device purchase: device " + std::to_string(device.gateLv) + " is not the next device of " +
                      GateName(device.mapIndex, device.gatePosition) + " (level " + std::to_string(gate->level) + ")");
    return false;
  }
  // Checked before the next gate opens, so a purchase that cannot be paid opens nothing.
  if (!pd->ResouceData || pd->ResouceData->bankNoteNum < device.upgradePrice) return false;
  // Buying the last device opens the gate behind it at level 0, which makes that gate's device 1
  // purchasable, since 1 is 0 + 1. A next gate above level 0 is left alone so that its level is
  // not reset, and the last gate has no successor to open.
  if (device.gateLv == DeviceCount()) {
    auto next = GetGateData(device.gatePosition + 1, map->gateDatas);
    if (next && next->level == 0) SetGateToLv(*next, 0);
  }
  return MainManager::Instance().UpgradeGateDevice(device);
}

// Works in two passes: the first sorts usable gates into slots by position, the second fills the
// gaps and repairs what was kept.
void GateSystem::CheckGateList(MapData& map) const {
  const int32_t n = GateCount();
  const int32_t m = DeviceCount();
  const std::string mapName = "map " + std::to_string(map.mapIndex);
  std::vector<std::shared_ptr<GateData>> kept(static_cast<size_t>(std::max(n, 0)));
  for (auto& g : map.gateDatas) {
    if (!g) {
      eng::Log::Warning(mapName + ": an empty gate was dropped");
      continue;
    }
    const int32_t p = g->positionIndex;
    if (p < 1 || p > n) {
      eng::Log::Warning(mapName + ": gate position " + std::to_string(p) + " is outside 1 to " + std::to_string(n) +
                        ": dropped");
      continue;
    }
    // The first gate at a position wins, whatever the levels of the two.
    if (kept[static_cast<size_t>(p - 1)]) {
      eng::Log::Warning(GateName(map.mapIndex, p) + " appears twice: the later one was dropped");
      continue;
    }
    kept[static_cast<size_t>(p - 1)] = std::move(g);
  }
  for (int32_t p = 1; p <= n; ++p) {
    auto& slot = kept[static_cast<size_t>(p - 1)];
    if (!slot) {
      eng::Log::Warning(GateName(map.mapIndex, p) + " was missing: added locked");
      slot = CreateGateData(map.mapIndex, p);
      continue;
    }
    GateData& gate = *slot;
    gate.mapIndex = map.mapIndex;
    if (gate.level < 0 || gate.level > m) {
      const int32_t clamped = std::clamp(gate.level, 0, m);
      eng::Log::Warning(GateName(map.mapIndex, p) + ": level " + std::to_string(gate.level) + " clamped to " +
                        std::to_string(clamped));
      // Written straight to the field, so unlike SetLevel this repair informs no listener.
      gate.level = clamped;
    }
    if (gate.status != 0 && gate.status != 1) {
      eng::Log::Warning(GateName(map.mapIndex, p) + ": status " + std::to_string(gate.status) + " read as opened");
      gate.status = 1;
    }
    // A level above 0 implies an open gate, but not the reverse: a gate with status 1 at level 0
    // is valid and stays open.
    if (gate.level > 0) gate.status = 1;
    bool devicesWhole = static_cast<int32_t>(gate.deviceItemDatas.size()) == m;
    // The size was compared with m first, so the index is in range. Order counts too: devices 1,
    // 3, 2 are rebuilt although all are present.
    for (int32_t l = 1; devicesWhole && l <= m; ++l) {
      const auto& d = gate.deviceItemDatas[static_cast<size_t>(l - 1)];
      devicesWhole = d && d->gateLv == l;
    }
    if (!devicesWhole) {
      if (!gate.deviceItemDatas.empty()) eng::Log::Warning(GateName(map.mapIndex, p) + ": device list rebuilt");
      gate.deviceItemDatas.clear();
      for (int32_t l = 1; l <= m; ++l) gate.deviceItemDatas.push_back(CreateDeviceItemData(l, map.mapIndex, p));
    }
    // The gate's level decides what is bought, so a rebuilt list loses no purchases: at level 2,
    // devices 1 and 2 get status 1 and the rest 0.
    for (const auto& d : gate.deviceItemDatas) {
      d->mapIndex = map.mapIndex;
      d->gatePosition = p;
      d->status = d->gateLv <= gate.level ? 1 : 0;
    }
  }
  // The new list holds exactly n gates, none null. Map04LineObj::UpdateShow indexes it by position
  // to find the next gate.
  map.gateDatas = std::move(kept);
}

}  // namespace game
