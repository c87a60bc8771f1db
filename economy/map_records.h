#pragma once
// The records of a map, its gates and devices, and of the tourist types.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/facility_records.h"
#include "economy/record_listeners.h"

namespace game {

// ------------------------------------------------------------------ gates and devices

struct DeviceItemData {
  int32_t status = 0;  // 0 not bought, 1 bought
  std::string itemName;
  std::string itemImage;
  int32_t upgradePrice = 0;
  int32_t mapIndex = 0;
  int32_t gatePosition = 0;
  int32_t gateLv = 0;  // the gate level this device buys
};

struct GateData {
  RecordListeners<int32_t> levelChanged;  // told the new level on every set
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  std::string name;
  int32_t status = 0;  // 0 locked, 1 opened
  int32_t level = 0;   // devices bought
  std::vector<std::shared_ptr<DeviceItemData>> deviceItemDatas;

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    levelChanged.Invoke(v);
  }
  int AddEvent(std::function<void(int32_t)> fn) { return levelChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { levelChanged.Remove(handle); }
};

// ------------------------------------------------------------------ maps

struct MapData {
  int32_t mapIndex = 0;  // 1 to 4
  std::string name;
  bool isCurrentMap = false;
  bool isUnlock = false;
  int32_t unlockScore = 0;
  std::vector<std::shared_ptr<GateData>> gateDatas;
  std::vector<std::shared_ptr<EmployeeData>> employeeDatas;
  std::vector<std::shared_ptr<AdvertisingData>> advertisingDatas;
  std::vector<std::shared_ptr<AmbienceData>> ambienceDatas;
  std::vector<std::shared_ptr<StallData>> stallDatas;
  std::vector<std::shared_ptr<HospitalityData>> hospitalityDatas;
};

// The first map of the list with that number, or null. A list may have gaps, so a map is found by
// its number, never by its position.
inline std::shared_ptr<MapData> FindMapData(int32_t mapIndex, const std::vector<std::shared_ptr<MapData>>& list) {
  for (const auto& m : list)
    if (m && m->mapIndex == mapIndex) return m;
  return nullptr;
}

// ------------------------------------------------------------------ tourists

struct TourisData {
  RecordListeners<> OnChanged;
  std::string id;
  int32_t typeIndex = 0;  // 1 ordinary figure, else special
  std::string skin;
  int32_t level = 0;
  int32_t crossTime = 0;  // whole seconds at the current level
  int32_t crossEarning = 0;
  int32_t notShowList = 0;  // 0 list type, else won in the mini-game
  int32_t lvelUpNeedDiamond = 0;

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    OnChanged.Invoke();
  }
  int32_t CrossTime() const { return crossTime; }
  void SetCrossTime(int32_t v) {
    crossTime = v;
    OnChanged.Invoke();
  }
  int AddEvent(std::function<void()> fn) { return OnChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { OnChanged.Remove(handle); }
};

}  // namespace game
