/*
 * Offers advertising contracts for each map, signs one, counts its term down by the second and
 * pays its income once a minute. Offers are drawn from the config table, then given a term and an
 * income priced for the map's unlocked boards. Signing marks the boards, sets the seconds in
 * AdvertisingPopupData and saves a device record; UpdateContracts then counts down, pays from that
 * record and ends the contract at zero. RestoreSavedContracts rebuilds boards and seconds from the
 * record for local logins, and needs the player data loaded first. Parameters called mapNumber
 * start at 1, those called map are list positions from 0.
 */
#include "facilities/advertising_contract_system.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/player_prefs.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "facilities/advertising_popups.h"
#include "facilities/advertising_system.h"
#include "facilities/facility_common.h"

namespace game {

namespace {

// Longest term accepted from a saved record. In seconds it is 6000000, well inside int32_t.
constexpr int32_t kMaxTermMinutes = 100000;

// Callers multiply in 64 bits and narrow here, so a product of 5000000000 becomes 2147483647
// instead of wrapping to a wrong or negative amount.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The values are matched to the struct's fields by position, so a change in the field order there
// must be repeated here.
AdvertisingContractData ToContract(const config::AdvertisingContractConfigData& r) {
  return {r.id, r.mapIndex, r.grade, r.name, r.minute, r.income, r.ad, r.probability, r.spriteImage, r.sceneSpriteImage};
}

// Null while the config is not loaded; callers check for it and then find no rows.
const config::AdvertisingContractConfig* ContractTable() { return ConfigService::Instance().advertisingContractConfig.get(); }

// Searches by the map's own number and skips null entries, so the order of the list does not
// matter here.
MapData* MapByNumber(int32_t mapNumber) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) return nullptr;
  for (const auto& m : pd->mapDatas)
    if (m && m->mapIndex == mapNumber) return m.get();
  return nullptr;
}

// Looks up by list position, unlike MapByNumber. The result is null for a position out of range
// and may also be a null entry of the list.
MapData* MapAt(int32_t listIndex) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || listIndex < 0 || listIndex >= static_cast<int32_t>(pd->mapDatas.size())) return nullptr;
  return pd->mapDatas[static_cast<size_t>(listIndex)].get();
}

bool OnPage(const std::vector<AdvertisingContractData>& page, const std::string& id) {
  return std::any_of(page.begin(), page.end(), [&](const AdvertisingContractData& c) { return c.id == id; });
}

// The rate for a board count, the nearest entry when the list is short (the table lint reports it).
int32_t RateFor(const std::vector<int32_t>& income, int32_t boards) {
  if (income.empty()) return 0;
  // The board count starts at 1 and the list at 0. With rates 10, 18 and 25, two boards give 18,
  // five give 25 and zero gives 10.
  const auto i = static_cast<size_t>(std::clamp<int32_t>(boards, 1, static_cast<int32_t>(income.size())) - 1);
  return income[i];
}

// A record that does not match the contract table is one the game never wrote.
bool MatchesTable(const AdvertisingContractRecord& r, int32_t mapNumber) {
  const auto* table = ContractTable();
  const auto* row = table ? table->GetDataByID(r.offer.id) : nullptr;
  if (!row || row->mapIndex != mapNumber || r.offer.mapIndex != mapNumber || row->grade != r.offer.grade) return false;
  // The term must be one the row offers, since ConvertInvestmentData picks from this same list.
  if (std::find(row->minute.begin(), row->minute.end(), r.offer.minute) == row->minute.end()) return false;
  // The record does not say how many boards it was priced for, so every rate is tried. For 30
  // minutes and rates 10 and 18, an income of 300 or 540 is accepted and 400 is refused.
  for (int32_t n = 1; n <= static_cast<int32_t>(row->income.size()); ++n)
    if (static_cast<int64_t>(r.offer.minute) * RateFor(row->income, n) == r.offer.income) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ the device record

std::string AdvertisingContractRecord::ToText() const {
  // The keys must stay the same as those Parse reads, or records already saved on a device are
  // refused.
  const auto& o = offer;
  nlohmann::json j = {{"id", o.id},         {"mapIndex", o.mapIndex}, {"grade", o.grade},
                      {"positionIndex", o.positionIndex}, {"name", o.name}, {"minute", o.minute},
                      {"income", o.income}, {"spriteImage", o.spriteImage}, {"secondsLeft", secondsLeft}};
  return j.dump();
}

std::optional<AdvertisingContractRecord> AdvertisingContractRecord::Parse(std::string_view text) {
  // Exceptions are switched off: broken text gives a discarded value, which is not an object, so
  // the result is nullopt.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto str = [&](const char* k, std::string& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  // Reads 64 bits and checks the range before narrowing, so 3000000000 is refused rather than
  // wrapped. A number written as 30.0 is refused too, as it is not an integer.
  auto num = [&](const char* k, int32_t& out, int64_t lo, int64_t hi) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
  };
  AdvertisingContractRecord r;
  auto& o = r.offer;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The order matters: minute is read before secondsLeft, whose upper bound is computed from it. A
  // 30 minute contract can have at most 1800 seconds left. The first missing or bad field rejects
  // the whole record.
  if (!str("id", o.id) || !num("mapIndex", o.mapIndex, 1, AdvertisingPopupData::kMaps) || !num("grade", o.grade, 0, kMax) ||
      !num("positionIndex", o.positionIndex, 0, kMax) || !str("name", o.name) ||
      !num("minute", o.minute, 1, kMaxTermMinutes) || !num("income", o.income, 0, kMax) ||
      !str("spriteImage", o.spriteImage) || !num("secondsLeft", r.secondsLeft, 0, int64_t{o.minute} * 60))
    return std::nullopt;
  return r;
}

// ------------------------------------------------------------------ seconds left

int32_t AdvertisingPopupData::Get(int32_t mapIndex) const {
  // A map number out of range reads as 0, the same as a map with no contract running.
  return mapIndex >= 1 && mapIndex <= kMaps ? countdownData[static_cast<size_t>(mapIndex - 1)] : 0;
}

void AdvertisingPopupData::Set(int32_t mapIndex, int32_t seconds) {
  if (mapIndex >= 1 && mapIndex <= kMaps) countdownData[static_cast<size_t>(mapIndex - 1)] = seconds;
}

// ------------------------------------------------------------------ tables and pages

void AdvertisingContractSystem::InitSystem() {
  // A missing table is logged and setup still completes; the contract lists are then empty.
  const auto* table = ContractTable();
  if (!table) eng::Log::Error("AdvertisingContractConfig is not loaded: no contract can be offered");
  if (table) {
    for (const auto& row : table->GetDataList()) {
      facility::Preload<eng::Sprite>(row.spriteImage, "AdvertisingContractSystem");
      facility::Preload<eng::Sprite>(row.sceneSpriteImage, "AdvertisingContractSystem");
    }
    facility::Preload<eng::Template>(kItemPrefab, "AdvertisingContractSystem");
  }
  initialised = true;
}

// Keeps the table's row order, which decides the outcome in PickByWeight and which row the
// first-match lookups return.
std::vector<AdvertisingContractData> AdvertisingContractSystem::CreateAdvertisingMerchantDataList(int32_t mapNumber) const {
  std::vector<AdvertisingContractData> list;
  if (const auto* table = ContractTable())
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == mapNumber) list.push_back(ToContract(row));
  return list;
}

std::optional<AdvertisingContractData> AdvertisingContractSystem::GetAdvertisingContractDataById(std::string_view id) const {
  const auto* table = ContractTable();
  const auto* row = table ? table->GetDataByID(std::string(id)) : nullptr;
  if (!row) return std::nullopt;
  return ToContract(*row);
}

// Adds up the weights in row order and returns the first row where the sum reaches r. With weights
// 50, 30 and 20, r = 50 gives the first row and r = 60 the second, as 50 + 30 = 80. Only the first
// kDrawRows rows take part. If the sum never reaches r, the result is an empty id.
std::string AdvertisingContractSystem::PickByWeight(const std::vector<AdvertisingContractData>& rows, int r) {
  int sum = 0;
  const size_t n = std::min<size_t>(rows.size(), kDrawRows);
  for (size_t i = 0; i < n; ++i) {
    sum += rows[i].probability;
    if (sum >= r) return rows[i].id;
  }
  return "";
}

// The draw runs from 1 to 100, so weights act as percentages. When a map's weights add up to 90,
// draws of 91 to 100 give an empty id, which the page builders skip.
std::string AdvertisingContractSystem::GetRoleContractID(int32_t map) const {
  const auto rows = CreateAdvertisingMerchantDataList(map + 1);
  return PickByWeight(rows, eng::Random::RangeInclusive(1, 100));
}

// Returns the first row of the grade in table order, so further rows of the same grade are not
// used here.
std::optional<AdvertisingContractData> AdvertisingContractSystem::GetGuideContractData(int32_t map, int32_t grade) const {
  for (auto& c : CreateAdvertisingMerchantDataList(map + 1))
    if (c.grade == grade) return c;
  return std::nullopt;
}

std::optional<AdvertisingContractData> AdvertisingContractSystem::GetAdContractData(int32_t map) const {
  for (auto& c : CreateAdvertisingMerchantDataList(map + 1))
    if (c.ad == 1) return c;
  return std::nullopt;
}

std::vector<AdvertisingContractData> AdvertisingContractSystem::CreateRandomDataList(int32_t map, bool isGuide) const {
  std::vector<AdvertisingContractData> page;
  if (isGuide) {
    // The tutorial page is fixed: one contract each of grades 1, 2 and 3, with no random draw.
    for (int32_t grade = 1; grade <= 3; ++grade)
      if (auto c = GetGuideContractData(map, grade)) page.push_back(std::move(*c));
    if (page.size() < kPageSize)
      eng::Log::Error("AdvertisingContractConfig: map " + std::to_string(map + 1) + " lacks a tutorial contract of grade 1, 2 or 3");
    return page;
  }
  // Empty and repeated draws also use up a turn. A map with too few different contracts therefore
  // ends with a short page and a log line instead of looping for ever.
  for (int draw = 0; draw < kMaxDraws && page.size() < kPageSize; ++draw) {
    const std::string id = GetRoleContractID(map);
    if (id.empty() || OnPage(page, id)) continue;
    if (auto c = GetAdvertisingContractDataById(id)) page.push_back(std::move(*c));
  }
  if (page.size() < kPageSize)
    eng::Log::Error("AdvertisingContractConfig: map " + std::to_string(map + 1) + " cannot fill an offer page of " +
                    std::to_string(kPageSize) + " (" + std::to_string(page.size()) + " drawn)");
  return page;
}

std::vector<AdvertisingContractData> AdvertisingContractSystem::CreateDataListForAd(int32_t map, bool isGuide) const {
  std::vector<AdvertisingContractData> page;
  // The first entry is fixed, grade 4 in the tutorial and grade 6 otherwise, and counts towards
  // the page size. Without it, the draws below fill the page alone.
  if (auto head = GetGuideContractData(map, isGuide ? 4 : 6)) {
    page.push_back(std::move(*head));
  } else {
    eng::Log::Error("AdvertisingContractConfig: map " + std::to_string(map + 1) + " has no contract of grade " +
                    std::to_string(isGuide ? 4 : 6) + " to head the ad page");
  }
  for (int draw = 0; draw < kMaxDraws && page.size() < kPageSize; ++draw) {
    const std::string id = GetRoleContractID(map);
    if (id.empty() || OnPage(page, id)) continue;
    auto c = GetAdvertisingContractDataById(id);
    // Rows marked as ad contracts are passed over, so the places after the head go to ordinary
    // ones.
    if (!c || c->ad == 1) continue;
    page.push_back(std::move(*c));
  }
  if (page.size() < kPageSize)
    eng::Log::Error("AdvertisingContractConfig: map " + std::to_string(map + 1) + " cannot fill an ad page of " +
                    std::to_string(kPageSize) + " (" + std::to_string(page.size()) + " drawn)");
  return page;
}

// Can be 0, which makes CalcEachMinuteIncome pay nothing. Offers are priced with GetAvailableCount
// instead.
int32_t AdvertisingContractSystem::GetRealAvailableCount(int32_t map) const {
  const MapData* m = MapAt(map);
  if (!m) return 0;
  return static_cast<int32_t>(std::count_if(m->advertisingDatas.begin(), m->advertisingDatas.end(),
                                            [](const auto& b) { return b && b->status == 2; }));
}

// Never below 1, so a map with no unlocked board still shows offers priced for one.
int32_t AdvertisingContractSystem::GetAvailableCount(int32_t map) const { return std::max(1, GetRealAvailableCount(map)); }

// Fixes the term and total income of an offer. The term is random when the row lists several, so
// two calls for the same row can differ.
AdvertisingInvestmentData AdvertisingContractSystem::ConvertInvestmentData(const AdvertisingContractData& row, int32_t boards) {
  AdvertisingInvestmentData o;
  o.id = row.id;
  o.mapIndex = row.mapIndex;
  o.grade = row.grade;
  o.name = row.name;
  o.spriteImage = row.spriteImage;
  if (row.minute.size() == 1) {
    o.minute = row.minute.front();
  } else if (!row.minute.empty()) {
    // The index runs from 0 up to but not including the size, so Range must exclude its upper end.
    o.minute = row.minute[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(row.minute.size())))];
  }
  // Income is for the whole term: 30 minutes at the two-board rate of 18 gives 540.
  o.income = ClampToInt32(static_cast<int64_t>(o.minute) * RateFor(row.income, boards));
  return o;
}

std::vector<AdvertisingInvestmentData> AdvertisingContractSystem::GetNormalInvestmentDataList(int32_t map, bool isGuide) const {
  // Counted once, so every offer on the page is priced for the same number of boards.
  const int32_t boards = GetAvailableCount(map);
  std::vector<AdvertisingInvestmentData> page;
  for (const auto& c : CreateRandomDataList(map, isGuide)) page.push_back(ConvertInvestmentData(c, boards));
  return page;
}

std::vector<AdvertisingInvestmentData> AdvertisingContractSystem::GetAdInvestmentDataList(int32_t map, bool isGuide) const {
  const int32_t boards = GetAvailableCount(map);
  std::vector<AdvertisingInvestmentData> page;
  for (const auto& c : CreateDataListForAd(map, isGuide)) page.push_back(ConvertInvestmentData(c, boards));
  return page;
}

// ------------------------------------------------------------------ the device record

std::string AdvertisingContractSystem::RecordKey(int32_t mapNumber) {
  return std::string(AdvertisingSystem::AdvertisingCalcDataKey) + std::to_string(mapNumber);
}

// Boards without a contract id fit any record, but one carrying a different id rejects it. At
// least one board must also be unlocked.
bool AdvertisingContractSystem::FitsBoards(const AdvertisingContractRecord& record, const MapData& map) {
  bool unlocked = false;
  for (const auto& b : map.advertisingDatas) {
    if (!b) continue;
    if (!b->contractId.empty() && b->contractId != record.offer.id) return false;
    unlocked = unlocked || b->status == 2;
  }
  return unlocked;
}

// The stored record, but only while it suits the player's boards. The pointer leads into the
// cache, so SaveRecord changes what it shows and DeleteRecord ends it.
const AdvertisingContractRecord* AdvertisingContractSystem::LocalRecord(int32_t mapNumber) {
  const AdvertisingContractRecord* r = StoredRecord(mapNumber);
  const MapData* map = r ? MapByNumber(mapNumber) : nullptr;
  return map && FitsBoards(*r, *map) ? r : nullptr;
}

const AdvertisingContractRecord* AdvertisingContractSystem::StoredRecord(int32_t mapNumber) {
  if (mapNumber < 1 || mapNumber > AdvertisingPopupData::kMaps) return nullptr;
  CachedRecord& cache = records_[static_cast<size_t>(mapNumber - 1)];
  if (!cache.loaded) {
    // Set before the read, so a missing or refused record is looked up, and warned about, only
    // once.
    cache.loaded = true;
    const std::string key = RecordKey(mapNumber);
    if (auto text = PlayerPrefs::Instance().GetString(key)) {
      auto r = AdvertisingContractRecord::Parse(*text);
      if (r && MatchesTable(*r, mapNumber)) {
        cache.record = std::move(r);
      } else {
        eng::Log::Warning("advertising: the saved contract " + key + " is not one of the contract table; it is ignored");
      }
    }
  }
  return cache.record ? &*cache.record : nullptr;
}

void AdvertisingContractSystem::SaveRecord(const AdvertisingContractRecord& record) {
  const int32_t mapNumber = record.offer.mapIndex;
  if (mapNumber < 1 || mapNumber > AdvertisingPopupData::kMaps) return;
  CachedRecord& cache = records_[static_cast<size_t>(mapNumber - 1)];
  // Marks the cache as current, so a later StoredRecord does not read the device again. Cache and
  // device are written together to stay equal.
  cache.loaded = true;
  cache.record = record;
  PlayerPrefs::Instance().SetString(RecordKey(mapNumber), record.ToText());
}

void AdvertisingContractSystem::DeleteRecord(int32_t mapNumber) {
  if (mapNumber < 1 || mapNumber > AdvertisingPopupData::kMaps) return;
  CachedRecord& cache = records_[static_cast<size_t>(mapNumber - 1)];
  // An empty cache that counts as loaded means there is no record, so the lookup is not repeated.
  cache.loaded = true;
  cache.record.reset();
  auto& prefs = PlayerPrefs::Instance();
  if (prefs.HasKey(RecordKey(mapNumber))) prefs.DeleteKey(RecordKey(mapNumber));
}

void AdvertisingContractSystem::RestoreSavedContracts() {
  if (GameSetting::loginType != LoginType::local) return;
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) return;
  auto& seconds = AdvertisingPopupData::Instance();
  for (const auto& map : pd->mapDatas) {
    // A map whose countdown already runs is left alone, so calling this again does not set its
    // time back.
    if (!map || seconds.Get(map->mapIndex) > 0) continue;
    // Uses StoredRecord rather than LocalRecord in order to tell a missing record from one that
    // does not fit; the latter is deleted below.
    const AdvertisingContractRecord* r = StoredRecord(map->mapIndex);
    if (!r || r->secondsLeft <= 0) continue;
    if (!FitsBoards(*r, *map)) {
      eng::Log::Warning("advertising: the saved contract " + RecordKey(map->mapIndex) +
                        " does not fit this player's boards; it is deleted");
      // Clears the cache entry r points to, so r must not be used after this.
      DeleteRecord(map->mapIndex);
      continue;
    }
    auto row = GetAdvertisingContractDataById(r->offer.id);
    const std::string picture = row ? row->sceneSpriteImage : AdvertisingData::kDefaultImage;
    for (const auto& b : map->advertisingDatas) {
      if (!b) continue;
      b->IsContract = true;
      b->contractId = r->offer.id;
      b->contractImage = picture;
      b->onAdvertisingDataChange.Invoke();
    }
    // From here UpdateContracts counts this map; before, its 0 seconds made it skip.
    seconds.Set(map->mapIndex, r->secondsLeft);
  }
}

// ------------------------------------------------------------------ signing and the countdown

int32_t AdvertisingContractSystem::CalcEachMinuteIncome(int32_t mapNumber) {
  const AdvertisingContractRecord* r = LocalRecord(mapNumber);
  if (!r) return 0;
  // Gets back the rate of one board for one minute: 540 / 30 = 18. The division is exact, because
  // the income was made as minutes times rate.
  const int64_t rate = r->offer.minute == 0 ? 0 : r->offer.income / r->offer.minute;
  // Multiplies by the boards unlocked now, so 18 with two boards pays 36. A board unlocked later
  // adds another 18, but the rate stays as signed. The subtraction relies on map n standing at
  // position n - 1 in the list.
  return ClampToInt32(rate * GetRealAvailableCount(mapNumber - 1));
}

bool AdvertisingContractSystem::Contract(const AdvertisingInvestmentData& offer) {
  MapData* map = MapByNumber(offer.mapIndex);
  const bool anyUnlocked = map && std::any_of(map->advertisingDatas.begin(), map->advertisingDatas.end(),
                                              [](const auto& b) { return b && b->status == 2; });
  // All checks come before the first change, so a refused signing leaves boards, seconds and
  // record as they were.
  if (!anyUnlocked || offer.mapIndex < 1 || offer.mapIndex > AdvertisingPopupData::kMaps) {
    eng::Log::Error("广告签约失败，请先解锁广告位");
    return false;
  }
  auto row = GetAdvertisingContractDataById(offer.id);
  const std::string picture = row ? row->sceneSpriteImage : AdvertisingData::kDefaultImage;
  // Locked boards are marked as well, so a board unlocked during the term already carries the
  // contract.
  for (const auto& b : map->advertisingDatas) {
    if (!b) continue;
    b->IsContract = true;
    b->contractId = offer.id;
    b->contractImage = picture;
    b->onAdvertisingDataChange.Invoke();
  }
  pageData[offer.mapIndex].clear();
  const int32_t seconds = ClampToInt32(int64_t{offer.minute} * 60);
  AdvertisingPopupData::Instance().Set(offer.mapIndex, seconds);
  // Drops any part of a second left from an earlier contract, so the first second is a full one.
  timers_[static_cast<size_t>(offer.mapIndex - 1)] = 0;
  // Saved before the popup and the listeners run, so what they read through LocalRecord is the new
  // contract.
  SaveRecord({offer, seconds});
  RebuildAdvertisingPopupIfCreated(offer.mapIndex);
  EventService::Instance().CallEvent(Events::onAdvertisingInfoChange, offer.mapIndex);
  EventService::Instance().CallEvent(Events::CallAdvertisingRedDotUpdate);
  return true;
}

// Does not touch the seconds; UpdateContracts has already brought them to 0.
void AdvertisingContractSystem::EndContract(MapData& map) {
  for (const auto& b : map.advertisingDatas) {
    if (!b) continue;
    b->IsContract = false;
    b->contractId.clear();
    b->contractImage = AdvertisingData::kDefaultImage;
    b->onAdvertisingDataChange.Invoke();
  }
  // Listeners run with the boards cleared while the saved record still exists. The popup is
  // rebuilt only after the record is gone.
  EventService::Instance().CallEvent(Events::onAdvertisingInfoChange, map.mapIndex);
  EventService::Instance().CallEvent(Events::CallAdvertisingRedDotUpdate);
  DeleteRecord(map.mapIndex);
  RebuildAdvertisingPopupIfCreated(map.mapIndex);
}

void AdvertisingContractSystem::UpdateContracts(float dt) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) return;
  auto& seconds = AdvertisingPopupData::Instance();
  // Index loop: a payment's listeners may not add maps, but the list is read afresh each turn.
  for (size_t i = 0; i < pd->mapDatas.size(); ++i) {
    const MapData* peek = pd->mapDatas[i].get();
    if (!peek || peek->mapIndex < 1 || peek->mapIndex > AdvertisingPopupData::kMaps) continue;
    const int32_t m = peek->mapIndex;
    if (seconds.Get(m) < 1) continue;
    // Each map has its own timer. At most one second is taken off per call, however long the frame
    // was.
    if (!eng::Countdown::Every(timers_[static_cast<size_t>(m - 1)], dt, 1.0f, eng::Reach::AtLeast)) continue;
    // Held from here: the payment's listeners run while the map is used. Every frame before a
    // second is up needs no hold (a copy of the handle costs two atomic count changes).
    const auto map = pd->mapDatas[i];
    const int32_t left = seconds.Get(m) - 1;
    seconds.Set(m, left);
    // Worked out before EndContract, which deletes the record the amount comes from.
    const int32_t income = CalcEachMinuteIncome(m);
    // A two minute contract starts at 120 and pays at 60 and again at 0, so it pays once for each
    // minute. The last payment is made here, before the contract ends.
    if (left <= 0) {
      eng::Log::Info("广告收益:" + std::to_string(income));
      MainManager::Instance().AddBankNoteNum(income);
      EndContract(*map);
    } else if (left % 60 == 0) {
      // The record is looked up again after the payment, since listeners may have changed it.
      // Saving happens once a minute, so a restart repeats up to 59 seconds of waiting.
      MainManager::Instance().AddBankNoteNum(income);
      // The device record follows the payments, so a restarted local game pays each minute once.
      if (const AdvertisingContractRecord* r = LocalRecord(m)) SaveRecord({r->offer, left});
    }
  }
}

// ------------------------------------------------------------------ names

std::string GradeColoredName(int32_t grade, const std::string& name) {
  static constexpr const char* kTags[] = {"<color=#6D5252>", "<color=#5E7451>", "<color=#477795>",
                                          "<color=#7652ad>", "<color=#ECAF2B>", "<color=#CD2E3B>"};
  // The table has six colours for grades 1 to 6. Any other grade returns the plain name, which
  // also keeps the index in range.
  if (grade < 1 || grade > 6) return name;
  return std::string(kTags[grade - 1]) + name + "</color>";
}

}  // namespace game
