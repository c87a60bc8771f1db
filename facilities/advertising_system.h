#pragma once
// Advertising boards: four per map, offered by score and unlocked for nothing. A contracted board
// raises an income bubble after every 60 counted seconds; the contracts themselves are
// AdvertisingContractSystem's.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "facilities/map_record_lists.h"

namespace game {

// The view record of one board row of the advertising screen.
struct AdvertisingItemData {
  int32_t status = 0;
  std::string bgImage;
  std::string itemImage;
  int32_t unlockScore = 0;
  int32_t level = 0;
  std::string merchantId;
};

class AdvertisingSystem : public Singleton<AdvertisingSystem> {
 public:
  static constexpr const char* AdvertisingCalcDataKey = "ADVERTISING_CALC_DATA_KEY_";
  static constexpr const char* kItemPrefab = "Assets/HotUpdate/Prefabs/Popup/AdvertisingPopup/AdvertisingItem.prefab";

  void InitSystem();
  bool initialised = false;
  const config::AdvertisingConfig* advertisingConfig = nullptr;
  // The next board that becomes visible on the map flies the camera to itself.
  bool virtualCameraMove = false;

  std::vector<std::shared_ptr<AdvertisingData>> CreateAdvertisingDataList(int32_t mapIndex) const;
  static std::shared_ptr<AdvertisingData> ConvertData(const config::AdvertisingConfigData& row);
  const config::AdvertisingConfigData* GetAdvertisingConfigDataById(const std::string& id) const;

  // Every entry into the map: marks it unlocked, builds a missing list and offers board 1.
  void HandleMapAdvertisingData(MapData& mapData);
  // The server's boards, checked, and each map's contract countdown (by map number; a map
  // without one counts 0): a map without a board list takes its default one, and every map's
  // contract page is emptied. Raises nothing.
  void ApplyRecords(facility::MapRecordLists<AdvertisingData> lists, const std::map<int32_t, int32_t>& countdowns);
  // A new player's boards on every map, the start map's first one offered, and empty contract
  // pages. Raises nothing.
  void ApplyDefaultRecords();
  // Unlocks the board for nothing (the score test is the screen's) and offers the next one.
  void Unlock(AdvertisingData& board);
  // Every frame: the bubble seconds of every contracted board of every map, then the contracts.
  void OnUpdate();

 private:
  const config::AdvertisingConfig* Table() const;
  bool restoreChecked_ = false;
};

// One frame of one board's bubble seconds.
class AdvertisingTimer : public Singleton<AdvertisingTimer> {
 public:
  void Handle(AdvertisingData& board, float dt);
};

}  // namespace game
