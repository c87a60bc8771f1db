#pragma once
// Ticket gates and their devices: building a map's gate records, device prices, opening gates,
// the gate side of a device purchase and the gate preparation on map entry.
//
// One gate per gate-upgrade row (positions 1 to N), one device per device row (devices 1 to M);
// a gate's level is the number of its devices bought, and device L is what raises it to L.
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/map_records.h"

namespace game {

class GateSystem : public Singleton<GateSystem> {
 public:
  // Keeps the two tables and the device rows, then starts the preloads.
  void InitSystem();
  // Starts, without waiting, the loads of every device row's four images and of the two device
  // screen templates.
  void PreloadAssetsData();
  bool initialised = false;

  const config::GateUpLevelConfig* gateUpLevelConfig = nullptr;
  mutable const config::GateUpLevelConfigData* gateUpLevelConfigData = nullptr;  // the row read last
  const config::GateDeviceConfig* gateDeviceConfig = nullptr;
  mutable const config::GateDeviceConfigData* gateDeviceConfigData = nullptr;  // the row read last
  std::vector<const config::GateDeviceConfigData*> gateDeviceConfigDatas;      // file order
  bool virtualCameraMove = false;  // set by a device purchase, cleared by the gate scene object

  // Gates per map (gate-upgrade rows) and devices per gate (device rows).
  int32_t GateCount() const;
  int32_t DeviceCount() const;

  // ---- record builders

  // Gates 1 to N of a map, all locked.
  std::vector<std::shared_ptr<GateData>> CreateGateDataList(int32_t mapIndex) const;
  // A locked gate at level 0 with devices 1 to M.
  std::shared_ptr<GateData> CreateGateData(int32_t mapIndex, int32_t position) const;
  // Device `level` of a gate, not bought; a map number outside 1 to 4 leaves name and image
  // empty and the price 0.
  std::shared_ptr<DeviceItemData> CreateDeviceItemData(int32_t level, int32_t mapIndex, int32_t position) const;
  // Entry level - 1 of the map's price list in the gate's row; 0 when there is none.
  int32_t GetGateUpLevelPrice(int32_t position, int32_t mapIndex, int32_t level) const;
  // The score one device adds.
  static int32_t GetGateUpLevelScore() { return 5; }

  // ---- lookups

  // The first gate of the list at that position, or null.
  static std::shared_ptr<GateData> GetGateData(int32_t position, const std::vector<std::shared_ptr<GateData>>& list);
  // Device `level` of gate `gatePosition` on the map at list position mapListPosition (0-based)
  // of the player's maps, or null (also for a position outside the list).
  std::shared_ptr<DeviceItemData> GetDeviceItemData(int32_t mapListPosition, int32_t gatePosition, int32_t level) const;

  // ---- rules

  // Opens the gate at a level: listeners told the level, status 1, devices 1 to the level bought.
  // No score, no event.
  static void SetGateToLv(GateData& gate, int32_t level);
  // On every entry of the map: marks it unlocked, opens gate 1 at level 1 with device 1 bought
  // (5 score the first time only), then raises mOnGateChange. An empty gate list is built first.
  void HandleMapGateData(MapData& map);
  // The gate side of buying a device, as the device screens start it. Refused (false, nothing
  // changed, nothing raised) when the device's gate is not in the player's maps or not open, when
  // it is not the gate's next device, or when the banknotes do not cover its price. Otherwise the gate's
  // last device first opens the next gate at level 0, then MainManager::UpgradeGateDevice pays,
  // adds the score, sets the level and raises the gate events.
  bool PurchaseDevice(DeviceItemData& device);

  // Makes a map's gate list from outside (the server) safe to use: drops empty gates, positions
  // outside 1 to N and repeated positions; adds a locked gate for every missing position; sorts
  // by position; clamps each level to 0..M, opens every gate above level 0, rebuilds a device
  // list that does not hold devices 1 to M, and marks devices 1 to the level bought and the
  // rest not. Each repair of a bad value is logged as a warning.
  void CheckGateList(MapData& map) const;

 private:
  const config::GateUpLevelConfig& UpLevelTable() const;
  const config::GateDeviceConfig& DeviceTable() const;
};

}  // namespace game
