/*
 * Searches the loaded tables for rows that are needed but absent, and for rows that point at
 * absent ones. NeededRowFindings runs a Rules object over the registry; its three passes append to
 * one shared list, first the ids named in code, then the places of each map, then the references
 * between tables. CheckNeededRows turns the front entry of that list into an exception, so the
 * order of the passes decides which finding is thrown. The tables must be loaded beforehand,
 * because their pointers are dereferenced without a test.
 */
#include "config/table_rules.h"

#include <string_view>

#include "config/config_service.h"

namespace game::config {

namespace {

constexpr int kMaps = 4;
constexpr int kGatesPerMap = 8;
constexpr int kDevicesPerGate = 8;
constexpr int kPlacesPerMap = 4;        // advertising boards, stalls, hospitality posts
// With four maps this gives the ids 1001 to 1032.
constexpr int kEnvironmentPerMap = 8;   // environment items, ids 1001 on, eight per map
constexpr int kFeatureTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
constexpr const char* kSounds[] = {"UIButtonClick",     "BackgroundMusic", "BackgroundAmb", "EventStartSound",
                                   "EventCompleteSound", "FindFaultSound",  "SystemUpgrade", "GetItemPopup",
                                   "BUFF",               "UnlockSystemSound", "FlyDiamond",  "FlyMoney"};
// The missions that start a tutorial or show a feature.
constexpr int kMissions[] = {1004, 1005, 1008, 1010, 1011, 1086, 1087};
constexpr const char* kItems[] = {"1000", "1001", "1002"};  // banknotes, diamonds, score

// Good for one Run, since the result is moved out of out_. The registry is held by reference and
// must outlive the object.
class Rules {
 public:
  explicit Rules(const ConfigService& c) : c_(c) {}

  std::vector<RowFinding> Run() {
    Ids();
    Places();
    References();
    // out_ is a member, so a plain return would copy it.
    return std::move(out_);
  }

 private:
  template <class Table>
  void Missing(const Table& t, std::string_view column, std::string what) {
    // Row 0, because there is no row to point at; the error text then leaves the row out.
    out_.push_back({std::string(t.Name()), t.csvPath, 0, std::string(column), std::move(what)});
  }
  // A row of `t` that names a row of another table that is not there.
  template <class Table, class Row>
  void Dangling(const Table& t, const Row& row, std::string_view column, std::string what) {
    // The index comes from the address, so `row` must be the element inside t.dataList and not a
    // copy; loops that call this have to iterate by reference. The first element gives kHeaderRows
    // + 1, as the header rows count too and numbering starts at 1.
    const int number = static_cast<int>(&row - t.dataList.data()) + Table::kHeaderRows + 1;
    out_.push_back({std::string(t.Name()), t.csvPath, number, std::string(column), std::move(what)});
  }
  template <class Table>
  void Need(const Table& t, const std::string& id, std::string what) {
    if (!t.GetDataByID(id)) Missing(t, "id", std::move(what));
  }

  // The ids the game's code names.
  void Ids() {
    for (const char* sound : kSounds) Need(*c_.audioConfig, sound, "no row for sound " + std::string(sound));
    for (int i = 1001; i <= 1004; ++i)
      Need(*c_.entryConfig, std::to_string(i), "no row for entry " + std::to_string(i) + " of the training screens");
    for (int i = 1001; i <= 1006; ++i) Need(*c_.gameEventConfig, std::to_string(i), "no row for incident " + std::to_string(i));
    for (int d = 1; d <= kDevicesPerGate; ++d)
      Need(*c_.gateDeviceConfig, std::to_string(d), "no row for device " + std::to_string(d) + " of a gate");
    for (int g = 1; g <= kGatesPerMap; ++g)
      Need(*c_.gateUpLevelConfig, std::to_string(g), "no row for gate " + std::to_string(g) + " of a map");
    for (const char* item : kItems) Need(*c_.itemConfig, item, "no row for item " + std::string(item));
    for (int m = 1; m <= kMaps; ++m) Need(*c_.mapConfig, std::to_string(m), "no row for map " + std::to_string(m));
    for (int id : kMissions)
      Need(*c_.missionConfig, std::to_string(id), "no row for mission " + std::to_string(id) + ", which a tutorial or feature waits for");
    for (int i = 1001; i <= 1004; ++i)
      Need(*c_.quickspotConfig, std::to_string(i), "no row for mini-game level " + std::to_string(i));
    // The feature stands in unlockType, not in the id, so the rows are scanned instead of looked
    // up.
    for (int type : kFeatureTypes) {
      bool found = false;
      for (const auto& r : c_.scoreUnlockConfig->dataList) found |= r.unlockType == type;
      if (!found) Missing(*c_.scoreUnlockConfig, "unlockType", "no row for feature " + std::to_string(type) + ": it never unlocks");
    }
    // The map income counts the owned tourist types that are not marked 1: a row for each count.
    int counted = 0;
    for (const auto& t : c_.touristConfig->dataList) counted += t.notShowInList != 1;
    // Both ends are included: 20 tourists of which 2 are marked 1 give a count of 18, so the ids 0
    // to 18 are needed, 19 rows.
    for (int k = 0; k <= counted; ++k)
      Need(*c_.mapIncomeConfig, std::to_string(k), "no row for " + std::to_string(k) + " tourist types");
  }

  // A row for each place of each map that the scenery holds.
  template <class Table, class Pos>
  void PlacesOf(const Table& t, int perMap, std::string_view column, const char* what, Pos pos) {
    // Asks for each pair of map and position, so perMap 4 means 16 places and perMap 8 means 32.
    // `pos` reads the position because its column differs between tables; `column` just labels the
    // finding. Two rows for one place raise no finding.
    for (int m = 1; m <= kMaps; ++m)
      for (int p = 1; p <= perMap; ++p) {
        bool found = false;
        for (const auto& r : t.dataList) found |= r.mapIndex == m && pos(r) == p;
        if (!found) Missing(t, column, "no row for the " + std::string(what) + " at map " + std::to_string(m) + " position " + std::to_string(p));
      }
  }

  void Places() {
    PlacesOf(*c_.advertisingConfig, kPlacesPerMap, "positionIndex", "advertising board", [](const auto& r) { return r.positionIndex; });
    PlacesOf(*c_.employeeConfig, kGatesPerMap, "passagewayIndex", "employee", [](const auto& r) { return r.passagewayIndex; });
    PlacesOf(*c_.hospitalityConfig, kPlacesPerMap, "positionIndex", "hospitality post", [](const auto& r) { return r.positionIndex; });
    PlacesOf(*c_.stallConfig, kPlacesPerMap, "positionIndex", "stall", [](const auto& r) { return r.positionIndex; });
    // The scenery binds the environment items by id.
    for (int i = 0; i < kMaps * kEnvironmentPerMap; ++i)
      Need(*c_.ambienceConfig, std::to_string(1001 + i), "no row for environment item " + std::to_string(1001 + i));
  }

  // Rows that name rows of other tables.
  void References() {
    const auto& missions = *c_.missionConfig;
    for (const auto& r : missions.dataList) {
      // The reward is checked whatever the type of the mission.
      if (!c_.itemConfig->GetDataByID(r.rewardID))
        Dangling(missions, r, "rewardID", r.id + ": reward item " + r.rewardID + " has no ItemConfig row");
      // The type decides how the target columns are read: 4 and 7 take targetMapIndex with
      // targetIndex, 6 takes targetNum as a tourist id. For other types the targets are not
      // checked here.
      switch (r.type) {
        case 4:
          if (!Employee(r.targetMapIndex, r.targetIndex))
            Dangling(missions, r, "targetIndex", r.id + ": no employee at map " + std::to_string(r.targetMapIndex) + " gate " +
                                                     std::to_string(r.targetIndex));
          break;
        case 6:
          if (!c_.touristConfig->GetDataByID(std::to_string(r.targetNum)))
            Dangling(missions, r, "targetNum", r.id + ": tourist " + std::to_string(r.targetNum) + " does not exist");
          break;
        case 7:
          if (!Ambience(r.targetMapIndex, r.targetIndex))
            Dangling(missions, r, "targetIndex", r.id + ": no environment item at map " + std::to_string(r.targetMapIndex) +
                                                     " position " + std::to_string(r.targetIndex));
          break;
        default:
          break;
      }
    }
    const auto& waves = *c_.gameGainConfig;
    // One finding per absent id, so a single wave can give several with the same row number.
    for (const auto& r : waves.dataList)
      for (const auto& t : r.touristType)
        if (!c_.touristConfig->GetDataByID(t)) Dangling(waves, r, "touristType", r.id + ": tourist \"" + t + "\" does not exist");
    const auto& levels = *c_.quickspotConfig;
    for (const auto& l : levels.dataList)
      for (const auto& p : l.PropsIDs)
        if (!c_.quickspotPropConfig->GetDataByID(p))
          Dangling(levels, l, "PropsIDs", l.id + ": prop " + p + " has no QuickspotPropConfig row");
  }

  // Returns the first match in table order, or null when no row has both values; References()
  // tests the result for null alone.
  const EmployeeConfigData* Employee(int map, int gate) const {
    for (const auto& e : c_.employeeConfig->dataList)
      if (e.mapIndex == map && e.passagewayIndex == gate) return &e;
    return nullptr;
  }
  const AmbienceConfigData* Ambience(int map, int position) const {
    for (const auto& a : c_.ambienceConfig->dataList)
      if (a.mapIndex == map && a.positionIndex == position) return &a;
    return nullptr;
  }

  const ConfigService& c_;
  std::vector<RowFinding> out_;
};

}  // namespace

std::vector<RowFinding> NeededRowFindings(const ConfigService& tables) { return Rules(tables).Run(); }

// Reports the first finding and drops the others; NeededRowFindings gives the full list. The
// message starts with the file path, or with the table name if that path is empty.
void CheckNeededRows(const ConfigService& tables) {
  const auto findings = NeededRowFindings(tables);
  if (findings.empty()) return;
  const RowFinding& f = findings.front();
  throw ConfigError(f.table, f.file, f.row, f.column, f.what);
}

}  // namespace game::config
