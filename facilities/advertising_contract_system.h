#pragma once
// Advertising contracts: the offer pages drawn from the contract table by weight, signing a
// contract onto a map's boards, and the countdown that pays the map's per-minute income. The
// signed contract is kept on the device under "ADVERTISING_CALC_DATA_KEY_" + map number.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/map_records.h"

namespace game {

// One contract-table row, copied.
struct AdvertisingContractData {
  std::string id;
  int32_t mapIndex = 0;
  int32_t grade = 0;
  std::string name;
  std::vector<int32_t> minute;
  std::vector<int32_t> income;
  int32_t ad = 0;
  int32_t probability = 0;
  std::string spriteImage;
  std::string sceneSpriteImage;
};

// One offer, and the signed contract.
struct AdvertisingInvestmentData {
  std::string id;
  int32_t mapIndex = 0;  // 1-based
  int32_t grade = 0;
  int32_t positionIndex = 0;  // never filled
  std::string name;
  int32_t minute = 0;  // the term drawn
  int32_t income = 0;  // the whole term's income at the board count the offer was made with
  std::string spriteImage;
};

// The device record of a signed contract: the offer, and the seconds left when it was written
// (at signing and at every payment), from which a local game picks the contract up again.
struct AdvertisingContractRecord {
  AdvertisingInvestmentData offer;
  int32_t secondsLeft = 0;

  std::string ToText() const;
  // Nothing for text that is not a whole, sane record (it is the device's, so anyone may edit it).
  static std::optional<AdvertisingContractRecord> Parse(std::string_view text);
};

// Seconds left of each map's running contract (index = map number - 1; 0 = none); not part of the
// player data. Four maps at most: a map beyond them has no contract.
class AdvertisingPopupData : public Singleton<AdvertisingPopupData> {
 public:
  static constexpr int kMaps = 4;
  std::array<int32_t, kMaps> countdownData{};
  // 0 for a map number outside 1..4.
  int32_t Get(int32_t mapIndex) const;
  void Set(int32_t mapIndex, int32_t seconds);
};

class AdvertisingContractSystem : public Singleton<AdvertisingContractSystem> {
 public:
  static constexpr const char* kItemPrefab = "Assets/HotUpdate/Prefabs/Popup/AdvertisingPopup/AdvertisingInvestmentItem.prefab";
  static constexpr int kPageSize = 3;
  static constexpr int kDrawRows = 6;  // only the first six rows of a map are ever drawn
  // A page that many draws cannot fill is given as it stands, with an error line.
  static constexpr int kMaxDraws = 1000;

  void InitSystem();
  bool initialised = false;

  // Each map's current offer page, by 1-based map number.
  std::map<int32_t, std::vector<AdvertisingInvestmentData>> pageData;

  // Map arguments are 0-based list indexes unless named mapNumber.
  std::vector<AdvertisingContractData> CreateAdvertisingMerchantDataList(int32_t mapNumber) const;
  std::optional<AdvertisingContractData> GetAdvertisingContractDataById(std::string_view id) const;
  // A contract id drawn by weight, "" when the draw hits no row.
  std::string GetRoleContractID(int32_t map) const;
  // The row that r (1..100) picks: the first of the first six rows whose running sum of weights
  // reaches r; "" when r lies beyond their sum.
  static std::string PickByWeight(const std::vector<AdvertisingContractData>& rows, int r);
  std::optional<AdvertisingContractData> GetGuideContractData(int32_t map, int32_t grade) const;
  std::optional<AdvertisingContractData> GetAdContractData(int32_t map) const;
  std::vector<AdvertisingContractData> CreateRandomDataList(int32_t map, bool isGuide) const;
  std::vector<AdvertisingContractData> CreateDataListForAd(int32_t map, bool isGuide) const;
  int32_t GetAvailableCount(int32_t map) const;      // unlocked boards, at least 1
  int32_t GetRealAvailableCount(int32_t map) const;  // unlocked boards, 0 allowed
  std::vector<AdvertisingInvestmentData> GetNormalInvestmentDataList(int32_t map, bool isGuide) const;
  std::vector<AdvertisingInvestmentData> GetAdInvestmentDataList(int32_t map, bool isGuide) const;
  static AdvertisingInvestmentData ConvertInvestmentData(const AdvertisingContractData& row, int32_t boards);
  int32_t CalcEachMinuteIncome(int32_t mapNumber);
  // Signs the offer onto every board of its map; false (and nothing changed) without an unlocked board.
  bool Contract(const AdvertisingInvestmentData& offer);

  // One frame of every map's countdown and payments (the contract step of the board update).
  void UpdateContracts(float dt);

  // The map's device record while it fits the map's boards (FitsBoards); read from the store
  // once and then kept in memory.
  const AdvertisingContractRecord* LocalRecord(int32_t mapNumber);
  // A device record is this player's contract only when the player has unlocked a board of the
  // map (no contract is signed without one) and, when the boards already carry a contract, it
  // is that contract. The store outlives a local player, so a record may be an earlier one's.
  static bool FitsBoards(const AdvertisingContractRecord& record, const MapData& map);
  static std::string RecordKey(int32_t mapNumber);
  // A local game has no server to bring back the seconds left: takes them, and the boards'
  // contract, from each map's device record that fits the map's boards; a record that does not
  // is deleted, so it is neither shown nor paid later.
  void RestoreSavedContracts();

 private:
  const AdvertisingContractRecord* StoredRecord(int32_t mapNumber);
  void SaveRecord(const AdvertisingContractRecord& record);
  void DeleteRecord(int32_t mapNumber);
  void EndContract(MapData& map);
  void RebuildScreen(int32_t mapNumber) const;

  struct CachedRecord {
    bool loaded = false;
    std::optional<AdvertisingContractRecord> record;
  };
  std::array<CachedRecord, AdvertisingPopupData::kMaps> records_{};
  std::array<float, AdvertisingPopupData::kMaps> timers_{};
};

// "<color=#...>" + name + "</color>" by grade 1..6; other grades give the plain name.
std::string GradeColoredName(int32_t grade, const std::string& name);

}  // namespace game
