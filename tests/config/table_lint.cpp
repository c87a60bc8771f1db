/*
 * Checks loaded configuration tables against the game's balance and content rules and against
 * lists of known assets, and gathers one line of text for each breach instead of stopping at the
 * first. A run first derives shared figures, such as the highest reachable score and the split of
 * the tourists, and the rule groups then read them. The mission rules also build the chain that
 * the tutorial rules use to work out what a player surely owns by a given mission, so they have to
 * run earlier. Rows are tied together by id or by map and position.
 */
#include "table_lint.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config/table_rules.h"

namespace config_lint {

namespace {

using game::ConfigService;
namespace cfg = game::config;

// Sizes the per-map arrays and bounds the loops over maps 1 to 4; the number of MapConfig rows is
// checked against it rather than replacing it.
constexpr int kMaps = 4;
constexpr int kStartMap = 1;         // the new player's start map
constexpr int kStartBanknotes = 600;  // a new player's banknotes
// Score paid by one device, so three devices make the 15 that the tutorial rules work with.
constexpr int kDeviceScore = 5;
// The targetIndex value that marks a type 6 mission as asking for a mini-game tourist.
constexpr int kMiniGameTouristIndex = 10;

// Gives the top-level keys of a JSON object. A file that cannot be opened, does not parse or holds
// no object gives an empty set, so the trouble shows up as assets that are not found and not as an
// exception.
std::set<std::string> Keys(const std::string& file) {
  std::set<std::string> keys;
  std::ifstream in(file);
  if (!in) return keys;
  // The last argument turns exceptions off; malformed text then gives a discarded value, which
  // fails the object test below.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) return keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.insert(it.key());
  return keys;
}

// Accepts only the spelling std::to_string would produce for a number from 0 up. Rows are looked
// up by such strings, so "007" would never be found as 7. The limit of nine digits keeps every
// accepted id within std::stoi's range, and callers test here before they convert.
bool IsDecimal(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return s == "0" || s[0] != '0';
}

// Serves one run: the derived figures and lists are added to and never reset, and the findings are
// moved out at the end. The tables and asset sets are held by reference and must outlive it.
class Linter {
 public:
  Linter(const ConfigService& c, const AssetIndex& a) : c_(c), a_(a) {}

  std::vector<std::string> Run() {
    // Has to come first, because the score limits and the tourist lists used by the rule groups
    // are still zero or empty before it.
    Derive();
    // The rows the game needs, as the start-up checks them.
    for (const auto& f : cfg::NeededRowFindings(c_)) Fail(f.table, f.what);
    Generic();
    Economy();
    // Fills chain_, without which the tutorial rules at the end would count no devices, score or
    // diamonds from missions.
    Missions();
    Park();
    Tourists();
    MiniGame();
    Facilities();
    Staff();
    Events();
    Audio();
    Tutorials();
    // A member is not moved implicitly on return, so the move is spelled out to avoid copying the
    // list.
    return std::move(out_);
  }

 private:
  // Streams the parts one after another behind the table name: the parts "map ", 2 and " has no
  // name" for MapConfig become "MapConfig: map 2 has no name".
  template <class... A>
  void Fail(std::string_view table, A&&... parts) {
    std::ostringstream s;
    s << table << ": ";
    (s << ... << parts);
    out_.push_back(s.str());
  }

  // Requires a path and requires it in the art list, letter for letter. Callers with an optional
  // image test for an empty path themselves before calling.
  void Art(std::string_view table, const std::string& id, const char* column, const std::string& path) {
    if (path.empty())
      Fail(table, "row ", id, " has no ", column);
    else if (!a_.art.count(path))
      Fail(table, "row ", id, " ", column, " \"", path, "\" is not in art.json");
  }

  // ---- values several rules share
  void Derive() {
    // The counts come from the rows, so adding or losing a gate, device or map row also shifts
    // every score limit derived from them.
    devicesPerGate_ = static_cast<int>(c_.gateDeviceConfig->dataList.size());
    gatesPerMap_ = static_cast<int>(c_.gateUpLevelConfig->dataList.size());
    maps_ = static_cast<int>(c_.mapConfig->dataList.size());
    // Reward id 1002 pays score. With 4 maps, 8 gates and 8 devices the devices alone give 5 * 4 *
    // 8 * 8 = 1280, and these rewards are added on top to form the greatest score.
    for (const auto& m : c_.missionConfig->dataList)
      if (m.rewardID == "1002") scoreRewards_ += m.rewardNum;
    // At most every device pays its score (a new player's first device pays none), plus the mission rewards.
    maxScore_ = kDeviceScore * maps_ * gatesPerMap_ * devicesPerGate_ + scoreRewards_;
    // Stores pointers into the table's own rows, which stay valid only while that table is not
    // reloaded. Table order is kept, and later rules rely on it when they speak of the first,
    // second or third list tourist.
    for (const auto& t : c_.touristConfig->dataList) (t.notShowInList == 0 ? listTourists_ : levelTourists_).push_back(&t);
    // One gain entry stands for one level, so the sum is the number of employee levels in the
    // whole game.
    for (const auto& e : c_.employeeConfig->dataList) employeeLevels_ += static_cast<int>(e.crossSpeedGain.size());
  }

  // ---- every table: header rows as the loader reads them, unique ids
  template <class Table>
  void Headers(const Table& t) {
    // The typed rows no longer carry the headings, so the raw text is parsed once more to get at
    // them.
    const auto rows = cfg::ParseCsv(t.csvString);
    const auto fields = Table::RowType::Fields();
    // Rows 0 and 1 are indexed below, so a shorter text has to leave here; the id checks are
    // skipped with it.
    if (rows.size() < 4) {
      Fail(t.Name(), "fewer than four header rows");
      return;
    }
    // Walks the fields and not the header cells, so a heading that is cut short is reported as an
    // empty name or type instead of being read past its end.
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i >= rows[0].size() || rows[0][i] != fields[i].name)
        Fail(t.Name(), "column ", i, " is headed \"", i < rows[0].size() ? rows[0][i] : "", "\", the field is ", fields[i].name);
      if (i >= rows[1].size() || rows[1][i] != fields[i].typeCode())
        Fail(t.Name(), "column ", fields[i].name, " is typed \"", i < rows[1].size() ? rows[1][i] : "", "\", expected ",
             fields[i].typeCode());
    }
    // An insert that adds nothing means the id was there already, so each repetition after the
    // first row gives a finding.
    std::set<std::string> seen;
    for (const auto& r : t.dataList) {
      if (r.id.empty()) Fail(t.Name(), "a row has an empty id");
      if (!seen.insert(r.id).second) Fail(t.Name(), "duplicate id ", r.id);
    }
  }

  // Every table class has its own row type and needs its own instantiation of Headers, so a new
  // table is covered only once it is listed here.
  void Generic() {
    Headers(*c_.achievementConfig);
    Headers(*c_.advertisingConfig);
    Headers(*c_.advertisingContractConfig);
    Headers(*c_.ambienceConfig);
    Headers(*c_.audioConfig);
    Headers(*c_.awardConfig);
    Headers(*c_.employeeConfig);
    Headers(*c_.entryConfig);
    Headers(*c_.gameEventConfig);
    Headers(*c_.gameGainConfig);
    Headers(*c_.gateDeviceConfig);
    Headers(*c_.gateUpLevelConfig);
    Headers(*c_.hospitalityConfig);
    Headers(*c_.itemConfig);
    Headers(*c_.mapConfig);
    Headers(*c_.mapIncomeConfig);
    Headers(*c_.missionConfig);
    Headers(*c_.offlineRevenueConfig);
    Headers(*c_.quickspotConfig);
    Headers(*c_.quickspotPropConfig);
    Headers(*c_.scoreUnlockConfig);
    Headers(*c_.sponsorConfig);
    Headers(*c_.stallConfig);
    Headers(*c_.supervisionConfig);
    Headers(*c_.testConfig);
    Headers(*c_.touristConfig);
    Headers(*c_.welfareConfig);
  }

  // ---- achievements, prizes, boosts, score-keyed tables
  void Economy() {
    const std::string_view A = "AchievementConfig";
    // Rows are grouped by type but keep their table order, which is the order in which a chain's
    // targets have to rise.
    std::map<int, std::vector<const cfg::AchievementConfigData*>> chains;
    for (const auto& r : c_.achievementConfig->dataList) {
      if (r.id == "10000") Fail(A, "id 10000 marks an exhausted chain");
      if (r.type < 1 || r.type > 4) Fail(A, "row ", r.id, " type ", r.type, " belongs to no chain");
      if (r.rewardTime <= 0) Fail(A, "row ", r.id, " rewards no offline minutes");
      chains[r.type].push_back(&r);
    }
    // Indexed by achievement type, with slot 0 unused: tourist types, environment levels at five
    // per item, gates on all maps, and employee levels. With 32 environment items the second limit
    // is 160, and with 4 maps of 8 gates the third is 32.
    const int reach[5] = {0, static_cast<int>(c_.touristConfig->dataList.size()),
                          static_cast<int>(c_.ambienceConfig->dataList.size()) * 5, maps_ * gatesPerMap_, employeeLevels_};
    for (int type = 1; type <= 4; ++type) {
      // The map's operator creates an empty chain for a type without rows, which the next line
      // reports.
      const auto& chain = chains[type];
      if (chain.empty()) Fail(A, "no row of type ", type);
      for (size_t i = 0; i < chain.size(); ++i) {
        if (i > 0 && chain[i]->targetNum <= chain[i - 1]->targetNum)
          Fail(A, "chain ", type, ": target of ", chain[i]->id, " does not rise");
        if (chain[i]->targetNum < 1 || chain[i]->targetNum > reach[type])
          Fail(A, "chain ", type, ": target ", chain[i]->targetNum, " of ", chain[i]->id, " is out of reach (", reach[type], ")");
      }
    }

    const std::string_view W = "AwardConfig";
    const auto& award = c_.awardConfig->dataList;
    if (award.empty()) {
      Fail(W, "no prize row");
    } else {
      for (const auto& r : award)
        if (r.getNum <= 0 || r.countDown < 0) Fail(W, "row ", r.id, " pays nothing or waits a negative time");
      // The milestones are taken from the first row alone, and the third may not ask for more
      // prizes than there are rows.
      const auto& r = award[0];
      Milestones(W, r.firstFullNum, r.secondFullNum, r.thirdFullNum, r.firstRewardNum, r.secondRewardNum,
                 r.thirdRewardNum, static_cast<int>(award.size()));
    }
    if (c_.welfareConfig->dataList.empty()) {
      Fail("WelfareConfig", "no row");
    } else {
      // This table gives no natural limit for the milestones, so 1 << 20, that is 1048576, stands
      // in as a bound they are not expected to meet.
      const auto& r = c_.welfareConfig->dataList[0];
      Milestones("WelfareConfig", r.firstFullNum, r.secondFullNum, r.thirdFullNum, r.firstRewardNum, r.secondRewardNum,
                 r.thirdRewardNum, 1 << 20);
    }
    if (c_.supervisionConfig->dataList.empty())
      Fail("SupervisionConfig", "no row");
    else if (c_.supervisionConfig->dataList[0].coolingTime <= 0 || c_.supervisionConfig->dataList[0].accelerateTime <= 0)
      Fail("SupervisionConfig", "the first row needs a positive cooling and acceleration time");

    ScoreTable("SponsorConfig", *c_.sponsorConfig, 0, [](const auto& r) { return static_cast<double>(r.addNum); });
    // The last row must carry exactly the greatest score as its id. Testing for a decimal first
    // keeps std::stoi from throwing on other text.
    if (!c_.sponsorConfig->dataList.empty()) {
      const auto& last = c_.sponsorConfig->dataList.back();
      if (!IsDecimal(last.id) || std::stoi(last.id) != maxScore_)
        Fail("SponsorConfig", "the last row (the fallback) is not the highest score ", maxScore_);
    }
    // The rows are required from score 50 upwards, so lower scores need no entry here.
    ScoreTable("OfflineRevenueConfig", *c_.offlineRevenueConfig, 50, [](const auto& r) { return static_cast<double>(r.addNum); });

    const std::string_view I = "MapIncomeConfig";
    int counted = 0;  // the income counts owned types whose notShowInList is not 1
    for (const auto& t : c_.touristConfig->dataList) counted += t.notShowInList != 1;
    // Points to the last row found, so after a gap the comparison goes on with the nearest earlier
    // row.
    const cfg::MapIncomeConfigData* prev = nullptr;
    // The upper end is included, because a player can own none of the counted types or all of
    // them: 10 types need the rows "0" to "10".
    for (int k = 0; k <= counted; ++k) {
      const auto* r = c_.mapIncomeConfig->GetDataByID(std::to_string(k));
      if (!r) continue;  // a needed row
      if (r->touristBaseValue < 0 || r->employeeBaseValue < 0) Fail(I, "row ", k, " is negative");
      if (prev && (r->touristBaseValue < prev->touristBaseValue || r->employeeBaseValue < prev->employeeBaseValue))
        Fail(I, "row ", k, " pays less than the row before");
      prev = r;
    }
  }

  // The three thresholds must rise strictly from above zero and the last must be within reach.
  // With 14 prizes, 3/7/15 rises correctly but is still reported, since 15 can never be collected.
  // Rewards only have to be positive, not rising.
  void Milestones(std::string_view table, int f1, int f2, int f3, int r1, int r2, int r3, int reachable) {
    if (!(f1 > 0 && f1 < f2 && f2 < f3)) Fail(table, "milestones ", f1, "/", f2, "/", f3, " do not rise from above 0");
    if (f3 > reachable) Fail(table, "the third milestone needs ", f3, " of ", reachable, " prizes");
    if (r1 <= 0 || r2 <= 0 || r3 <= 0) Fail(table, "a milestone pays nothing");
  }

  // One row per score in [from, maxScore], amounts positive and not falling.
  template <class Table, class Amount>
  void ScoreTable(std::string_view name, const Table& t, int from, Amount amount) {
    if (t.dataList.empty()) Fail(name, "no row");
    for (const auto& r : t.dataList)
      if (!IsDecimal(r.id)) Fail(name, "id ", r.id, " is not a score");
    double prev = 0;
    // Only the first three gaps are reported, so a table that ends hundreds of rows early does not
    // bury the other findings.
    int missing = 0;
    for (int s = from; s <= maxScore_; ++s) {
      const auto* r = t.GetDataByID(std::to_string(s));
      if (!r) {
        if (missing++ < 3) Fail(name, "no row for score ", s);
        continue;
      }
      // Equal amounts for neighbouring scores pass; only a drop is reported.
      const double v = amount(*r);
      if (v <= 0) Fail(name, "score ", s, " pays nothing");
      if (v < prev) Fail(name, "score ", s, " pays less than score ", s - 1);
      prev = v;
    }
  }

  // ---- the mission chain
  void Missions() {
    const std::string_view M = "MissionConfig";
    const auto& rows = c_.missionConfig->dataList;
    if (rows.empty()) {
      Fail(M, "no row");
      return;
    }
    for (const auto& r : rows)
      if (!IsDecimal(r.id)) Fail(M, "id \"", r.id, "\" is not a decimal number");
    // The chain: the first row, then id + 1 while a row exists.
    if (IsDecimal(rows[0].id)) {
      // Follows the ids and not the table order, and ends at the first number without a row. The
      // ids 1001, 1002 and 1004 therefore give a chain of two, however the rows are sorted.
      for (int id = std::stoi(rows[0].id);; ++id) {
        const auto* r = c_.missionConfig->GetDataByID(std::to_string(id));
        if (!r) break;
        chain_.push_back(r);
      }
    }
    // Rows outside the chain can never become the current mission; in the example above that is
    // one row, and the message names 1002 as the end.
    if (chain_.size() != rows.size()) {
      const int end = chain_.empty() ? 0 : std::stoi(chain_.back()->id);
      Fail(M, "the chain ends after ", end, ": ", rows.size() - chain_.size(), " rows are never reached");
    }
    // Being in the table is not enough for these ids: each must lie in the chain, since a row
    // behind a gap never comes up.
    for (int needed : {1004, 1005, 1008, 1010, 1011, 1086, 1087}) {
      if (!c_.missionConfig->GetDataByID(std::to_string(needed)) ||
          std::none_of(chain_.begin(), chain_.end(), [&](auto* r) { return r->id == std::to_string(needed); }))
        Fail(M, "the chain does not reach ", needed);
    }
    // The first crossing time is the starting level, so five times mean four upgrades. The size is
    // converted to int before the subtraction, because an empty unsigned size would wrap around
    // instead of giving -1.
    int tourLevels = 0;
    for (const auto& t : c_.touristConfig->dataList) tourLevels += std::max<int>(0, static_cast<int>(t.crossTime.size()) - 1);
    for (const auto& r : rows) {
      if (r.rewardNum <= 0) Fail(M, r.id, ": rewards nothing");
      if (r.targetNum <= 0) Fail(M, r.id, ": target ", r.targetNum);
      // The type decides what the target number means, so each kind is held against a different
      // limit; types 1 and 3 have only the two checks above.
      switch (r.type) {
        case 1:
        case 3:
          break;
        // The target is a device number within one map: with 8 gates of 8 devices it may run up to
        // 64.
        case 2:
          if (r.targetMapIndex < 1 || r.targetMapIndex > maps_) Fail(M, r.id, ": map ", r.targetMapIndex);
          if (r.targetNum > gatesPerMap_ * devicesPerGate_) Fail(M, r.id, ": device ", r.targetNum, " does not exist");
          break;
        // An employee stands at level 1 once hired, so the lowest level worth asking for is 2 and
        // the highest is the number of gain entries.
        case 4: {
          const auto* e = Employee(r.targetMapIndex, r.targetIndex);
          if (e && (r.targetNum < 2 || r.targetNum > static_cast<int>(e->crossSpeedGain.size())))
            Fail(M, r.id, ": employee level ", r.targetNum, " is reached at hiring or never");
          break;
        }
        case 5:
          if (r.targetNum > static_cast<int>(c_.employeeConfig->dataList.size())) Fail(M, r.id, ": too many employees");
          break;
        // Here the target is a tourist id. The two conditions must hold together or not at all, so
        // a listed tourist marked with 10 is as wrong as a mini-game tourist without it.
        case 6: {
          const auto* t = c_.touristConfig->GetDataByID(std::to_string(r.targetNum));
          if (t && (t->notShowInList != 0) != (r.targetIndex == kMiniGameTouristIndex))
            Fail(M, r.id, ": targetIndex 10 must mark exactly the mini-game tourists");
          break;
        }
        case 7:
          if (r.targetNum != 5) Fail(M, r.id, ": an environment mission asks for the top level 5");
          break;
        // Counts upgrades over all tourists together, so the limit is the sum worked out before
        // the loop.
        case 8:
          if (r.targetNum > tourLevels) Fail(M, r.id, ": tourist levels ", r.targetNum, " of ", tourLevels);
          break;
        default:
          Fail(M, r.id, ": type ", r.type, " is not a mission kind");
      }
    }
    // The first-entry tutorial buys devices 2 to 4 of gate 1, unlocks the third list tourist and upgrades it once,
    // then claims the first mission.
    const auto& first = rows[0];
    const bool byTutorial = (first.type == 2 && first.targetMapIndex == kStartMap && first.targetNum <= 4) ||
                            (first.type == 6 && listTourists_.size() > 2 && std::to_string(first.targetNum) == listTourists_[2]->id) ||
                            (first.type == 8 && first.targetNum <= 1);
    if (!byTutorial) Fail(M, "the first mission cannot be finished inside the first-entry tutorial");
  }

  // The least score a player has when mission `id` becomes current: the devices its predecessors demanded, plus
  // their score rewards.
  int GuaranteedScore(int id) const {
    // Keeps the highest device demanded for each map, not the sum, because a later device number
    // includes the earlier ones: missions for devices 3 and 8 on one map secure 8 devices, not 11.
    std::map<int, int> devices;
    int rewards = 0;
    for (const auto* r : chain_) {
      // The chain rises by id, so the loop can stop here; the mission itself does not count, as it
      // is only just starting.
      if (std::stoi(r->id) >= id) break;
      if (r->type == 2) devices[r->targetMapIndex] = std::max(devices[r->targetMapIndex], r->targetNum);
      if (r->rewardID == "1002") rewards += r->rewardNum;
    }
    int score = rewards;
    // The start map's first device pays nothing. Device 8 on map 1, device 3 on map 2 and 10
    // points of rewards give 10 + 5 * 7 + 5 * 3 = 60.
    for (auto [map, n] : devices) score += kDeviceScore * (n - (map == kStartMap ? 1 : 0));
    return score;
  }

  // Gives the first match in table order, or null when the gate has no employee; callers test for
  // null before they read a level or price.
  const cfg::EmployeeConfigData* Employee(int map, int gate) const {
    for (const auto& e : c_.employeeConfig->dataList)
      if (e.mapIndex == map && e.passagewayIndex == gate) return &e;
    return nullptr;
  }
  // Works like Employee for environment items, with null for an empty position.
  const cfg::AmbienceConfigData* Ambience(int map, int position) const {
    for (const auto& a : c_.ambienceConfig->dataList)
      if (a.mapIndex == map && a.positionIndex == position) return &a;
    return nullptr;
  }

  // ---- maps, gates, devices
  void Park() {
    const std::string_view P = "MapConfig";
    const auto& maps = c_.mapConfig->dataList;
    if (maps_ != kMaps) Fail(P, maps_, " maps, the park has ", kMaps);
    // Ids have to match the row's place, so that map n can be reached both by id and by index n -
    // 1.
    for (size_t i = 0; i < maps.size(); ++i) {
      const auto& m = maps[i];
      if (m.id != std::to_string(i + 1)) Fail(P, "row ", i + 1, " has id ", m.id, "; ids run 1 to ", kMaps);
      if (i == 0 && m.unlockScore != 0) Fail(P, "the start map must be open at score 0");
      if (i > 0 && m.unlockScore <= maps[i - 1].unlockScore) Fail(P, "map ", m.id, " unlocks no later than map ", maps[i - 1].id);
      // reachable with the devices of the maps before it alone
      const int before = kDeviceScore * (static_cast<int>(i) * gatesPerMap_ * devicesPerGate_ - 1);
      // Every device on the earlier maps pays except the very first. With 8 gates of 8 devices,
      // map 2 may need at most 5 * (64 - 1) = 315 and map 3 at most 5 * (128 - 1) = 635. Mission
      // rewards are left out on purpose of the limit, as the devices alone must suffice.
      if (i > 0 && m.unlockScore > before) Fail(P, "map ", m.id, " needs ", m.unlockScore, ", the maps before give ", before);
      if (m.SceneName.empty()) Fail(P, "map ", m.id, " has no name");
      if (!m.SceneImagePath.empty()) Art(P, m.id, "SceneImagePath", m.SceneImagePath);
    }

    const std::string_view G = "GateUpLevelConfig";
    const auto& gates = c_.gateUpLevelConfig->dataList;
    for (size_t p = 0; p < gates.size(); ++p)
      if (gates[p].id != std::to_string(p + 1)) Fail(G, "row ", p + 1, " has id ", gates[p].id, "; ids run 1 to 8");
    if (gates.size() != 8) Fail(G, gates.size(), " gates per map, the park has 8");
    // One flat price list for each map, gate after gate and device after device, so that a price
    // can be compared with the one before it even across two gates.
    std::vector<std::vector<int>> seq(kMaps);
    for (const auto& g : gates) {
      // Turns the four map columns into an array, in map order, so that one loop serves them all.
      const std::vector<int32_t>* lists[kMaps] = {&g.Map1UpLevelPrice, &g.Map2UpLevelPrice, &g.Map3UpLevelPrice,
                                                 &g.Map4UpLevelPrice};
      for (int m = 0; m < kMaps; ++m) {
        if (static_cast<int>(lists[m]->size()) < devicesPerGate_)
          Fail(G, "gate ", g.id, " map ", m + 1, " prices ", lists[m]->size(), " of ", devicesPerGate_, " devices");
        // Prices beyond the number of devices are not taken over, and the second condition stops
        // at the end of a list that is too short.
        for (int L = 0; L < devicesPerGate_ && L < static_cast<int>(lists[m]->size()); ++L) seq[m].push_back((*lists[m])[L]);
      }
    }
    for (int m = 0; m < kMaps; ++m) {
      // Positions count from 0 in the flat list: with 8 devices per gate, k = 10 is named gate 10
      // / 8 + 1 = 2, device 10 % 8 + 1 = 3. The division cannot meet zero, since without devices
      // the list is empty.
      for (size_t k = 0; k < seq[m].size(); ++k) {
        if (seq[m][k] <= 0) Fail(G, "map ", m + 1, " device ", k + 1, " is free");
        if (k > 0 && seq[m][k] <= seq[m][k - 1])
          Fail(G, "map ", m + 1, " gate ", k / devicesPerGate_ + 1, " device ", k % devicesPerGate_ + 1, " price does not rise");
        // Holds the price against the same device on the map before. The index m counts from 0, so
        // printing it as it stands gives that earlier map's number.
        if (m > 0 && k < seq[m - 1].size() && seq[m][k] <= seq[m - 1][k])
          Fail(G, "map ", m + 1, " device ", k + 1, " is not dearer than on map ", m);
      }
    }
    // Index 0 is the first device, which the tutorial does not buy. Prices of 100, 150 and 200 for
    // the next three add up to 450 and fit into the 600 banknotes.
    if (seq[0].size() >= 4 && seq[0][1] + seq[0][2] + seq[0][3] > kStartBanknotes)
      Fail(G, "the first-entry tutorial cannot afford devices 2 to 4 of gate 1 with ", kStartBanknotes, " banknotes");

    const std::string_view D = "GateDeviceConfig";
    const auto& devices = c_.gateDeviceConfig->dataList;
    if (devices.size() != 8) Fail(D, devices.size(), " devices per gate, the park has 8");
    for (size_t L = 0; L < devices.size(); ++L) {
      const auto& d = devices[L];
      if (d.id != std::to_string(L + 1)) Fail(D, "row ", L + 1, " has id ", d.id, "; ids run 1 to 8");
      // Loops over pointers so that the four name columns share one test without copying the
      // strings.
      for (const auto* n : {&d.Map1GatePartName, &d.Map2GatePartName, &d.Map3GatePartName, &d.Map4GatePartName})
        if (n->empty()) Fail(D, "device ", d.id, " has an unnamed map column");
      Art(D, d.id, "Map1GatePartImage", d.Map1GatePartImage);
      Art(D, d.id, "Map2GatePartImage", d.Map2GatePartImage);
      Art(D, d.id, "Map3GatePartImage", d.Map3GatePartImage);
      Art(D, d.id, "Map4GatePartImage", d.Map4GatePartImage);
    }
  }

  void Tourists() {
    const std::string_view T = "TouristConfig";
    const auto& rows = c_.touristConfig->dataList;
    // The size is tested first, because the two rows are read directly afterwards.
    if (rows.size() < 2 || rows[0].notShowInList != 0 || rows[1].notShowInList != 0)
      Fail(T, "a new player's two types (the first two rows) must be list tourists");
    // There must be as many tourists hidden from the list as there are mini-game levels.
    const size_t levels = c_.quickspotConfig->dataList.size();
    if (levelTourists_.size() != levels) Fail(T, levelTourists_.size(), " mini-game tourists for ", levels, " levels");
    int prevScore = 0;
    for (const auto& t : rows) {
      if (!IsDecimal(t.id)) Fail(T, "id ", t.id, " is not decimal");
      if (t.notShowInList != 0 && t.notShowInList != 1)
        Fail(T, t.id, ": notShowInList must be 0 or 1 (the map income counts types that are not 1)");
      if (t.crossTime.empty()) Fail(T, t.id, ": no crossing time");
      // Entry 0 is the crossing time before any upgrade; every later one must be strictly shorter,
      // or the player would pay for nothing.
      for (size_t L = 0; L < t.crossTime.size(); ++L) {
        if (t.crossTime[L] <= 0) Fail(T, t.id, ": crossing time at level ", L, " is not positive");
        if (L > 0 && t.crossTime[L] >= t.crossTime[L - 1]) Fail(T, t.id, ": the upgrade to level ", L, " saves no time");
      }
      if (t.crossTime.size() > 1 && t.upgradePrice <= 0) Fail(T, t.id, ": upgrades are free");
      if (t.crossEarning <= 0) Fail(T, t.id, ": pays no crossing fee");
      Art(T, t.id, "sprite", t.sprite);
      Art(T, t.id, "face", t.face);
      // Hair, eyes and skin are demanded of type 1 alone; other types need only the sprite and the
      // face.
      if (t.type == 1) {
        if (t.skin.empty()) Fail(T, t.id, ": a normal tourist needs a skin");
        Art(T, t.id, "hair", t.hair);
        Art(T, t.id, "eye", t.eye);
      }
      // Mini-game tourists are left out of the rising order, so one standing between two list
      // tourists does not disturb the comparison.
      if (t.notShowInList == 0) {
        if (t.unlockNeedScore < prevScore) Fail(T, t.id, ": list tourists are offered in table order, its score falls");
        if (t.unlockNeedScore > maxScore_) Fail(T, t.id, ": unlock score ", t.unlockNeedScore, " is out of reach");
        prevScore = t.unlockNeedScore;
      }
    }
    if (listTourists_.size() >= 2 && (listTourists_[0]->unlockNeedScore != 0 || listTourists_[1]->unlockNeedScore != 0))
      Fail(T, "the starting types must need no score");
    // The first-entry tutorial unlocks the third list tourist at score 15 and upgrades the chart's last card for free:
    // the free first upgrade belongs to "1003", which must be the highest id the player then owns.
    if (listTourists_.size() < 3) {
      Fail(T, "the first-entry tutorial needs a third list tourist");
    } else {
      const auto* third = listTourists_[2];
      if (third->unlockNeedScore > 3 * kDeviceScore) Fail(T, "the third list tourist needs more than the tutorial's 15 score");
      // An id that is no decimal counts as too high. The order of the two tests matters, because
      // std::stoi would throw on such text.
      auto above1003 = [](const cfg::TouristConfigData* t) { return !IsDecimal(t->id) || std::stoi(t->id) > 1003; };
      if (third->id != "1003" || above1003(listTourists_[0]) || above1003(listTourists_[1]))
        Fail(T, "the tutorial's free upgrade needs \"1003\" as the third list tourist with the highest id of the three");
    }
  }

  void MiniGame() {
    const std::string_view Q = "QuickspotConfig";
    const auto& levels = c_.quickspotConfig->dataList;
    const char* ids[] = {"1001", "1002", "1003", "1004"};
    if (levels.size() != 4) Fail(Q, levels.size(), " levels, the mini-game has 4");
    // Collects the props of all levels together: a prop shared by two levels is reported, and
    // afterwards the set shows which props no level uses.
    std::set<std::string> used;
    int prev = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      const auto& l = levels[i];
      if (i < 4 && l.id != ids[i]) Fail(Q, "row ", i + 1, " has id ", l.id, ", expected ", ids[i]);
      // An empty cell in a string array becomes one empty string and not an empty array, so both
      // shapes mean that there are no props.
      if (l.PropsIDs.empty() || (l.PropsIDs.size() == 1 && l.PropsIDs[0].empty())) Fail(Q, l.id, ": no props");
      for (const auto& p : l.PropsIDs) {
        if (!used.insert(p).second) Fail(Q, l.id, ": prop ", p, " is listed twice");
      }
      if (l.needScore < prev) Fail(Q, l.id, ": needs less score than the level before");
      if (l.needScore > maxScore_) Fail(Q, l.id, ": score ", l.needScore, " is out of reach");
      prev = l.needScore;
      Art(Q, l.id, "sprite", l.sprite);
      Art(Q, l.id, "tipSprite", l.tipSprite);
    }
    for (const auto& p : c_.quickspotPropConfig->dataList) {
      if (!used.count(p.id)) Fail("QuickspotPropConfig", "prop ", p.id, " belongs to no level");
      if (p.propName.empty() || p.propTip.empty()) Fail("QuickspotPropConfig", "prop ", p.id, " has no name or tip");
      Art("QuickspotPropConfig", p.id, "imagePath", p.imagePath);
    }
  }

  // Rows of one map, in table order, must hold positions 1..n.
  template <class Rows, class Pos>
  void PerMap(std::string_view table, const Rows& rows, int perMap, Pos pos) {
    // Counts a map's rows in table order and compares each position with the count. Positions 1,
    // 3, 2 therefore give two findings, and a repeated or missing position shows up as well.
    for (int m = 1; m <= kMaps; ++m) {
      int n = 0;
      for (const auto& r : rows) {
        if (r.mapIndex != m) continue;
        ++n;
        if (pos(r) != n) Fail(table, "row ", r.id, " stands at position ", n, " of map ", m, " but says ", pos(r));
      }
      if (n != perMap) Fail(table, "map ", m, " has ", n, " rows, expected ", perMap);
    }
    // The loop above passes over rows of unknown maps, so they need a search of their own.
    for (const auto& r : rows)
      if (r.mapIndex < 1 || r.mapIndex > kMaps) Fail(table, "row ", r.id, " is on map ", r.mapIndex);
  }

  template <class Rows, class Score>
  void ScoresRise(std::string_view table, const Rows& rows, Score score) {
    // Keeps the last score of each map separately, so the maps may be mixed in the table. A map
    // starts at 0, which means that a negative first score is reported too; equal scores are
    // accepted.
    std::map<int, int> last;
    for (const auto& r : rows) {
      if (score(r) < last[r.mapIndex]) Fail(table, "row ", r.id, " unlocks before the row before it on its map");
      if (score(r) > maxScore_) Fail(table, "row ", r.id, " needs score ", score(r), ", out of reach");
      last[r.mapIndex] = score(r);
    }
  }

  void Facilities() {
    const std::string_view B = "AdvertisingConfig";
    PerMap(B, c_.advertisingConfig->dataList, 4, [](const auto& r) { return r.positionIndex; });
    ScoresRise(B, c_.advertisingConfig->dataList, [](const auto& r) { return r.unlockScore; });
    for (const auto& r : c_.advertisingConfig->dataList) {
      if (!r.disableBgImage.empty()) Art(B, r.id, "disableBgImage", r.disableBgImage);
      if (!r.availableBgImage.empty()) Art(B, r.id, "availableBgImage", r.availableBgImage);
    }

    const std::string_view C = "AdvertisingContractConfig";
    // Each map has its own set of contracts, so the whole list of conditions is worked through
    // once for each.
    for (int m = 1; m <= kMaps; ++m) {
      std::vector<const cfg::AdvertisingContractConfigData*> rows;
      for (const auto& r : c_.advertisingContractConfig->dataList)
        if (r.mapIndex == m) rows.push_back(&r);
      // The first grade 6 row of the map heads the ad page, so it is remembered by address and
      // kept out of the count of fillers below.
      const cfg::AdvertisingContractConfigData* firstSix = nullptr;
      bool adRow = false;
      std::set<int> grades;
      for (const auto* r : rows) {
        if (r->grade == 6 && !firstSix) firstSix = r;
        adRow |= r->ad == 1;
        grades.insert(r->grade);
      }
      // Only the first six rows of the map take part in the draw; rows after them do not affect
      // the sum or the counts.
      const size_t drawn = std::min<size_t>(6, rows.size());
      int sum = 0, positive = 0, fill = 0;
      for (size_t i = 0; i < drawn; ++i) {
        sum += rows[i]->probability;
        if (rows[i]->probability > 0) {
          ++positive;
          // Fillers are drawable rows that are neither an ad contract nor the head of the page. At
          // least two are needed besides the head.
          if (rows[i]->ad != 1 && rows[i] != firstSix) ++fill;
        }
      }
      if (sum != 100) Fail(C, "map ", m, ": the first six probabilities sum to ", sum, ", not 100");
      if (positive < 3) Fail(C, "map ", m, ": a page of three contracts can never be filled");
      if (fill < 2) Fail(C, "map ", m, ": the ad page can never be filled");
      if (!firstSix) Fail(C, "map ", m, ": no grade-6 contract heads the ad page");
      if (!adRow) Fail(C, "map ", m, ": no ad contract (ad = 1)");
      // The start map must offer every grade from 1 to 4, because the advertising tutorial depends
      // on them.
      if (m == kStartMap)
        for (int g = 1; g <= 4; ++g)
          if (!grades.count(g)) Fail(C, "map 1 lacks grade ", g, " for the advertising tutorial");
      // The overflow test below multiplies in 64 bits, as the product itself could leave the
      // 32-bit range. At the longest term, 100000 minutes, a rate of 5368 still fits with
      // 2147200000 for 4 boards, while 5369 gives 2147600000 and is reported.
      for (const auto* r : rows) {
        if (r->grade < 1 || r->grade > 6) Fail(C, r->id, ": grade ", r->grade);
        if (r->minute.empty() || r->income.size() < 4) Fail(C, r->id, ": needs a term and an income for 1 to 4 boards");
        if (r->income.size() > 4) Fail(C, r->id, ": has ", r->income.size(), " incomes; a map has 4 boards");
        if (r->ad != 0 && r->ad != 1) Fail(C, r->id, ": ad is ", r->ad, ", not 0 or 1");
        if (r->probability < 0) Fail(C, r->id, ": a negative probability");
        // The device record takes terms up to 100000 minutes; a whole term's pay on 4 boards is 32-bit.
        for (int v : r->minute)
          for (int rate : r->income)
            if (v > 100000 || int64_t{v} * rate * 4 > INT32_MAX) Fail(C, r->id, ": a term of ", v, " minutes overflows");
        for (int v : r->minute)
          if (v <= 0) Fail(C, r->id, ": a term is not positive");
        for (int v : r->income)
          if (v <= 0) Fail(C, r->id, ": an income is not positive");
        Art(C, r->id, "spriteImage", r->spriteImage);
        Art(C, r->id, "sceneSpriteImage", r->sceneSpriteImage);
      }
    }
    for (const auto& r : c_.advertisingContractConfig->dataList)
      if (r.mapIndex < 1 || r.mapIndex > kMaps) Fail(C, r.id, ": map ", r.mapIndex);

    const std::string_view E = "AmbienceConfig";
    const auto& items = c_.ambienceConfig->dataList;
    PerMap(E, items, 8, [](const auto& r) { return r.positionIndex; });
    ScoresRise(E, items, [](const auto& r) { return r.unlockScore; });
    for (size_t i = 0; i < items.size(); ++i) {
      // Index 9 must be id 1010 on map 9 / 8 + 1 = 2; the row's place alone settles both values.
      const auto& a = items[i];
      // The scenery binds ids 1001-1008 to map 1, 1009-1016 to map 2 and so on.
      if (a.id != std::to_string(1001 + i) || a.mapIndex != static_cast<int>(i / 8) + 1)
        Fail(E, "row ", i + 1, " is ", a.id, " on map ", a.mapIndex, "; ids run 1001 to 1032, eight per map");
      if (a.unlockNeedBankNoteNum.size() < 5 || a.addCrossSpeed.size() < 5 || a.addFlow.size() < 5)
        Fail(E, a.id, ": each array needs 5 levels");
      // Index 0 is not checked, so a first price of 0 is allowed. The rise is demanded from index
      // 2 on, where both prices compared belong to upgrades.
      for (size_t L = 1; L < a.unlockNeedBankNoteNum.size() && L < 5; ++L) {
        if (a.unlockNeedBankNoteNum[L] <= 0) Fail(E, a.id, ": upgrade from level ", L, " is free");
        if (L > 1 && a.unlockNeedBankNoteNum[L] <= a.unlockNeedBankNoteNum[L - 1])
          Fail(E, a.id, ": upgrade price from level ", L, " does not rise");
      }
      if (a.name.empty()) Fail(E, a.id, ": no name");
      Art(E, a.id, "spriteImage", a.spriteImage);
      Art(E, a.id, "spriteBigImage", a.spriteBigImage);
    }
    if (items.size() != 32) Fail(E, items.size(), " items, expected 32");

    const std::string_view S = "StallConfig";
    PerMap(S, c_.stallConfig->dataList, 4, [](const auto& r) { return r.positionIndex; });
    ScoresRise(S, c_.stallConfig->dataList, [](const auto& r) { return r.unlockScore; });
    for (const auto& s : c_.stallConfig->dataList) {
      if (s.unlockDiamond.size() < 6 || s.earnings.size() < 6) Fail(S, s.id, ": six levels need six prices and six incomes");
      // A seventh price would be shown, and charged, at the top level.
      if (s.unlockDiamond.size() > 6 || s.earnings.size() > 6) Fail(S, s.id, ": more prices or incomes than six levels");
      // As with the environment items, the price at index 0 may be zero and only the upgrades must
      // cost something.
      for (size_t L = 1; L < s.unlockDiamond.size() && L < 6; ++L)
        if (s.unlockDiamond[L] <= 0) Fail(S, s.id, ": upgrade from level ", L, " is free");
      // Incomes are checked from index 0, since a stall has to earn at its first level already;
      // the messages count levels from 1.
      for (size_t L = 0; L < s.earnings.size(); ++L) {
        if (s.earnings[L] <= 0) Fail(S, s.id, ": level ", L + 1, " earns nothing");
        if (L > 0 && s.earnings[L] <= s.earnings[L - 1]) Fail(S, s.id, ": level ", L + 1, " earns no more");
      }
      Art(S, s.id, "spriteImage", s.spriteImage);
    }

    const std::string_view H = "HospitalityConfig";
    PerMap(H, c_.hospitalityConfig->dataList, 4, [](const auto& r) { return r.positionIndex; });
    ScoresRise(H, c_.hospitalityConfig->dataList, [](const auto& r) { return r.unlockScore; });
    for (const auto& h : c_.hospitalityConfig->dataList) {
      // An ad may shorten the set-up to nothing at most: 4 hours with a cut of 4 pass, while a cut
      // of 5 would leave a negative time.
      if (h.arrangeTimes <= 0 || h.adReduceTime <= 0 || h.adReduceTime > h.arrangeTimes)
        Fail(H, h.id, ": set-up hours and the ad's cut must be positive, the cut no longer than the set-up");
      if (h.accelerate <= 0) Fail(H, h.id, ": gives no crossing bonus");
      // Dividing the limit avoids an overflow in the test itself; hours above 596523 no longer fit
      // into a 32-bit number of seconds.
      if (h.arrangeTimes > INT32_MAX / 3600) Fail(H, h.id, ": set-up hours overflow the countdown in seconds");
      Art(H, h.id, "spriteImage", h.spriteImage);
    }
  }

  void Staff() {
    const std::string_view E = "EmployeeConfig";
    const auto& rows = c_.employeeConfig->dataList;
    PerMap(E, rows, gatesPerMap_, [](const auto& r) { return r.passagewayIndex; });
    ScoresRise(E, rows, [](const auto& r) { return r.unlockNeedScore; });
    // Holds the last id of each map, starting at 0. An id that is no decimal is reported and
    // leaves the value alone, so the next row is compared with the last usable one.
    std::map<int, int> lastId;
    for (const auto& e : rows) {
      if (!IsDecimal(e.id) || std::stoi(e.id) <= lastId[e.mapIndex]) Fail(E, e.id, ": ids must rise with the gate order");
      if (IsDecimal(e.id)) lastId[e.mapIndex] = std::stoi(e.id);
      if (e.crossSpeedGain.empty()) Fail(E, e.id, ": no levels");
      // Gains have to be positive and may stay level from one entry to the next, but not fall.
      for (size_t L = 0; L < e.crossSpeedGain.size(); ++L)
        if (e.crossSpeedGain[L] <= 0 || (L > 0 && e.crossSpeedGain[L] < e.crossSpeedGain[L - 1]))
          Fail(E, e.id, ": level ", L + 1, " gains less than the level before");
      if (e.upgradePrice.size() < e.crossSpeedGain.size()) Fail(E, e.id, ": fewer prices than levels");
      // Stops at the shorter of the two arrays, because a lack of prices is reported just above
      // and must not lead to a read past the end.
      for (size_t L = 1; L < e.crossSpeedGain.size() && L < e.upgradePrice.size(); ++L)
        if (e.upgradePrice[L] <= 0) Fail(E, e.id, ": upgrade from level ", L, " is free");
      if (e.name.empty()) Fail(E, e.id, ": no name");
      Art(E, e.id, "sprite", e.sprite);
      Art(E, e.id, "bigSprite", e.bigSprite);
    }

    const std::string_view N = "EntryConfig";
    std::set<std::string> ids;
    // Adds up the best gain of every entry row, as all of them can be in force at the same time.
    int maxGain = 0;
    for (const auto& r : c_.entryConfig->dataList) {
      ids.insert(r.id);
      // The two chances are percentages and grade S gets what is left: 60 and 30 leave it 10,
      // while a sum of 100 leaves nothing. The length test comes first because both elements are
      // read.
      if (r.EntryProbability.size() < 2 || r.EntryProbability[0] < 0 || r.EntryProbability[1] < 0)
        Fail(N, r.id, ": needs two non-negative chances");
      else if (r.EntryProbability[0] + r.EntryProbability[1] >= 100)
        Fail(N, r.id, ": grade S can never be drawn");
      if (r.EntryGain.size() != 3) Fail(N, r.id, ": needs exactly one gain for each of grades B, A and S");
      for (size_t g = 0; g < r.EntryGain.size(); ++g)
        if (r.EntryGain[g] < 0 || (g > 0 && r.EntryGain[g] < r.EntryGain[g - 1])) Fail(N, r.id, ": gains fall with the grade");
      if (!r.EntryGain.empty()) maxGain += r.EntryGain.back();
    }
    // Comparing whole sets finds a missing id as well as one too many.
    if (ids != std::set<std::string>{"1001", "1002", "1003", "1004"}) Fail(N, "the training screens need ids 1001 to 1004");

    // With every boost at once a crossing must still take time: employee (with supervision's half), entries, posts,
    // and welfare's fixed 30 %.
    for (int m = 1; m <= kMaps; ++m) {
      // Summed for each map separately, since posts help only the crossings on their own map.
      float posts = 0;
      for (const auto& h : c_.hospitalityConfig->dataList)
        if (h.mapIndex == m) posts += h.accelerate;
      for (const auto& e : rows)
        if (e.mapIndex == m && !e.crossSpeedGain.empty()) {
          // With an employee gain of 20, entries of 12 and posts of 15 this gives 30 + 12 + 15 +
          // 30 = 87, which passes; posts of 18 would reach 90 and be reported.
          const float total = 1.5f * e.crossSpeedGain.back() + maxGain + posts + 30.0f;
          if (total >= 90.0f) Fail(E, e.id, ": all boosts together cut ", total, " % of a crossing");
        }
    }
  }

  void Events() {
    const std::string_view V = "GameEventConfig";
    std::set<std::string> ids;
    for (const auto& r : c_.gameEventConfig->dataList) {
      ids.insert(r.id);
      if (r.unlockScore > maxScore_) Fail(V, r.id, ": score ", r.unlockScore, " is out of reach");
    }
    // Runs over the set and not the rows, so a repeated id is named once here. The decimal test
    // again has to come before the conversion.
    for (const auto& id : ids)
      if (!IsDecimal(id) || std::stoi(id) < 1001 || std::stoi(id) > 1006) Fail(V, "incident ", id, " has no logic");

    const std::string_view G = "GameGainConfig";
    if (c_.gameGainConfig->dataList.empty()) Fail(G, "no tourist wave");
    for (const auto& r : c_.gameGainConfig->dataList) {
      if (r.touristNum < 1) Fail(G, r.id, ": counts no tourists");
      if (r.unlockScore > maxScore_) Fail(G, r.id, ": score ", r.unlockScore, " is out of reach");
      if (r.name.empty() || r.describe.empty()) Fail(G, r.id, ": no name or description");
    }

    const std::string_view U = "ScoreUnlockConfig";
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
      // A feature type without a row gives -1, which stays below any limit and so raises nothing
      // at this point.
      const int s = FeatureScore(type);
      if (s > maxScore_)
        Fail(U, "feature ", type, " needs ", s, ", out of reach");
    }

    const std::string_view I = "ItemConfig";
    for (const char* id : {"1000", "1001", "1002"}) {
      if (const auto* r = c_.itemConfig->GetDataByID(id)) Art(I, r->id, "bigSprite", r->bigSprite);
    }
  }

  // needScore of the first row of a feature type; -1 without one.
  int FeatureScore(int type) const {
    for (const auto& r : c_.scoreUnlockConfig->dataList)
      if (r.unlockType == type) return r.needScore;
    return -1;
  }

  void Audio() {
    const std::string_view S = "AudioConfig";
    for (const auto& r : c_.audioConfig->dataList) {
      if (r.type < 0 || r.type > 2) Fail(S, r.id, ": type ", r.type, " plays nothing");
      if (r.volume <= 0 || r.volume > 100) Fail(S, r.id, ": volume ", r.volume, " %");
      // Sounds of type 2 come from a pool, so they need at least one source; for the other types a
      // pool size of 0 is accepted.
      if (r.type == 2 && r.MaxNum < 1) Fail(S, r.id, ": a pooled sound without sources never sounds");
      if (r.MaxNum < 0 || r.Interval < 0) Fail(S, r.id, ": negative pool or interval");
      if (!a_.audio.count(r.path)) Fail(S, r.id, ": clip \"", r.path, "\" is not in audio.json");
    }
    const auto* music = c_.audioConfig->GetDataByID("BackgroundMusic");
    if (music && music->type != 0) Fail(S, "BackgroundMusic must play on the music source");
  }

  // Features and tutorials that start at a score or a mission must find their first facility ready.
  void Tutorials() {
    // Compares a demand with the score that is certain at that moment. Reaching it exactly is
    // enough, so 15 needed with 15 available passes.
    auto need = [&](std::string_view table, const char* what, int score, int available) {
      if (score > available) Fail(table, what, " needs score ", score, " but only ", available, " is sure by then");
    };
    const auto* employee = Employee(kStartMap, 1);
    if (employee) need("EmployeeConfig", "the employee tutorial (mission 1005) hires gate 1's employee, which", employee->unlockNeedScore, GuaranteedScore(1005));
    // The first employee mission's upgrades are paid from the diamonds the missions before it give.
    int diamonds = 0;
    // Adds up the diamonds along the chain until the first employee mission, checks that one
    // mission and stops; later ones are not examined.
    for (const auto* m : chain_) {
      if (m->type == 4) {
        if (const auto* e = Employee(m->targetMapIndex, m->targetIndex)) {
          int price = 0;
          // Entry L is the price for leaving level L. A target of level 3 therefore costs entries
          // 1 and 2, and entry 0 does not count as an upgrade.
          for (int L = 1; L < m->targetNum && L < static_cast<int>(e->upgradePrice.size()); ++L) price += e->upgradePrice[static_cast<size_t>(L)];
          if (price > diamonds)
            Fail("EmployeeConfig", "mission ", m->id, "'s upgrades of employee ", e->id, " cost ", price,
                 " diamonds but the missions before it give ", diamonds);
        }
        break;
      }
      // Reward id 1001 pays diamonds. The loop has already ended at an employee mission, so its
      // own reward is never counted towards its cost.
      if (m->rewardID == "1001") diamonds += m->rewardNum;
    }
    for (const auto& b : c_.advertisingConfig->dataList)
      if (b.mapIndex == kStartMap && b.positionIndex == 1)
        need("AdvertisingConfig", "the advertising tutorial (mission 1008) unlocks the first board, which", b.unlockScore, GuaranteedScore(1008));
    if (const auto* a = Ambience(kStartMap, 1))
      need("AmbienceConfig", "the environment tutorial (mission 1011) unlocks the first item, which", a->unlockScore, GuaranteedScore(1011));
    // Score-started tutorials (hospitality at 120, map at 315) and the feature rows that start the others.
    for (const auto& h : c_.hospitalityConfig->dataList)
      if (h.mapIndex == kStartMap && h.positionIndex == 1) need("HospitalityConfig", "the hospitality tutorial's post", h.unlockScore, 120);
    const int hospitalityButton = FeatureScore(9);
    if (hospitalityButton > 120) need("ScoreUnlockConfig", "the hospitality button", hospitalityButton, 120);
    // The limit of 315 is what a full first map yields: 63 paying devices at 5 points each. The
    // count of maps is tested first because the second row is read directly.
    if (maps_ >= 2) need("MapConfig", "the map tutorial enters map 2, which", c_.mapConfig->dataList[1].unlockScore, 315);
    // A missing feature row gives -1; the later test for 0 or more then skips the comparison, as
    // there is no starting score to compare with.
    const int stalls = FeatureScore(7);
    for (const auto& s : c_.stallConfig->dataList)
      if (s.mapIndex == kStartMap && s.positionIndex == 1 && stalls >= 0) need("StallConfig", "the stall tutorial's stall", s.unlockScore, stalls);
    const int miniGame = FeatureScore(5);
    if (const auto* l = c_.quickspotConfig->GetDataByID("1001"); l && miniGame >= 0)
      need("QuickspotConfig", "the mini-game tutorial's first level", l->needScore, miniGame);
    // Three bought devices give 15 points, so the strip has to be unlocked by that score to appear
    // within the tutorial.
    const int missionStrip = FeatureScore(11);
    if (missionStrip > 3 * kDeviceScore) need("ScoreUnlockConfig", "the mission strip of the first-entry tutorial", missionStrip, 3 * kDeviceScore);
  }

  const ConfigService& c_;
  const AssetIndex& a_;
  // Findings in the order in which the rules ran, each beginning with its table's name.
  std::vector<std::string> out_;
  int devicesPerGate_ = 0, gatesPerMap_ = 0, maps_ = 0, scoreRewards_ = 0, maxScore_ = 0, employeeLevels_ = 0;
  std::vector<const cfg::TouristConfigData*> listTourists_, levelTourists_;
  // The missions in the order they are played, as pointers into the mission table; empty until the
  // mission rules have run.
  std::vector<const cfg::MissionConfigData*> chain_;
};

}  // namespace

// A list that cannot be read becomes an empty set, so every asset looked up in it is then
// reported.
AssetIndex LoadAssetIndex(const std::string& assetDir) {
  return {Keys(assetDir + "/Assets/HotUpdate/art.json"), Keys(assetDir + "/Assets/HotUpdate/audio.json")};
}

// Builds a new Linter for every call, so no finding or derived figure carries over from an earlier
// one. An empty result means that no rule was broken.
std::vector<std::string> Lint(const game::ConfigService& tables, const AssetIndex& assets) {
  return Linter(tables, assets).Run();
}

}  // namespace config_lint
