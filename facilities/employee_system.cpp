/*
 * Builds and changes the employee records kept in each map's list, and answers lookups on the
 * employee and trait tables. Records start at level 1 from a table row; Hire, Upgrade, Cultivate
 * and CultivateFull then check the offer, take the payment if there is one, change the record, run
 * the caller's callback and raise the events. A hire goes through MainManager, while levels and
 * trait grades are written here. Both kinds of training end in SetAllEntries, which also sets the
 * status that closes further training. Lookups read the tables taken by InitSystem, or ask the
 * config service while these are not set.
 */
#include "facilities/employee_system.h"

#include <algorithm>

#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/require_table.h"
#include "engine/html_color.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "facilities/facility_common.h"

namespace game {

namespace {


// Missing player data counts as 0 diamonds, so a price check fails instead of reading through
// null.
int32_t Diamonds() {
  auto& pd = DataManager::Instance().playerData;
  return pd && pd->ResouceData ? pd->ResouceData->diamondNum : 0;
}

// Both indices count from 1: map 2, gate 3 is mapDatas[1]->employeeDatas[2]. The address is
// compared, not the id, so a copy of the record does not pass.
bool AtItsPlace(const EmployeeData& e) {
  auto& pd = DataManager::Instance().playerData;
  if (!pd || e.mapIndex < 1 || e.mapIndex > static_cast<int32_t>(pd->mapDatas.size())) return false;
  const auto& map = pd->mapDatas[static_cast<size_t>(e.mapIndex - 1)];
  if (!map || e.passagewayIndex < 1 || e.passagewayIndex > static_cast<int32_t>(map->employeeDatas.size())) return false;
  return map->employeeDatas[static_cast<size_t>(e.passagewayIndex - 1)].get() == &e;
}

std::string Who(const EmployeeData& e) { return "employee " + e.id + " of map " + std::to_string(e.mapIndex); }

}  // namespace

void EmployeeSystem::InitSystem() {
  // These are borrowed pointers; the config service keeps ownership, so they must be taken again
  // if it replaces a table.
  employeeConfig = ConfigService::Instance().employeeConfig.get();
  entryConfig = ConfigService::Instance().entryConfig.get();
  PreloadAssetsData();
  initialised = true;
}

void EmployeeSystem::PreloadAssetsData() {
  for (const auto& row : EmployeeTable().GetDataList()) {
    facility::Preload<eng::Sprite>(row.sprite, "EmployeeSystem");
    facility::Preload<eng::Sprite>(row.bigSprite, "EmployeeSystem");
  }
}

const config::EmployeeConfig& EmployeeSystem::EmployeeTable() const {
  if (employeeConfig) return *employeeConfig;
  return RequireTable(ConfigService::Instance().employeeConfig, "EmployeeConfig");
}

const config::EntryConfig& EmployeeSystem::EntryTable() const {
  if (entryConfig) return *entryConfig;
  return RequireTable(ConfigService::Instance().entryConfig, "EntryConfig");
}

const config::EmployeeConfigData* EmployeeSystem::GetDataByID(const std::string& id) const {
  return EmployeeTable().GetDataByID(id);
}

std::shared_ptr<EmployeeData> EmployeeSystem::NewRecord(const config::EmployeeConfigData& row, bool isUnlock) {
  auto d = std::make_shared<EmployeeData>();
  d->id = row.id;
  d->mapIndex = row.mapIndex;
  d->isUnlock = isUnlock;
  d->passagewayIndex = row.passagewayIndex;
  d->level = 1;
  // A row without gains still gives a record, with gain 0. Its top level is then 0, so Upgrade and
  // Cultivate refuse it.
  if (row.crossSpeedGain.empty()) eng::Log::Error("employee " + row.id + " has no crossing-speed gain");
  d->crossSpeedGain = row.crossSpeedGain.empty() ? 0 : row.crossSpeedGain.front();
  return d;
}

std::vector<std::shared_ptr<EmployeeData>> EmployeeSystem::CreateEmployeeDataList(int32_t mapIndex) const {
  std::vector<std::shared_ptr<EmployeeData>> list;
  for (const auto& row : EmployeeTable().GetDataList())
    if (row.mapIndex == mapIndex) list.push_back(NewRecord(row, false));
  return list;
}

std::shared_ptr<EmployeeData> EmployeeSystem::UnlockEmployeeData(const std::string& id, bool isUnlock) {
  // The looked-up row stays in employeeConfigData, which becomes null after an unknown id.
  employeeConfigData = GetDataByID(id);
  return employeeConfigData ? NewRecord(*employeeConfigData, isUnlock) : nullptr;
}

std::vector<std::shared_ptr<EmployeeData>> EmployeeSystem::CreateOriEmployeeData() {
  const auto& rows = EmployeeTable().GetDataList();
  if (rows.empty()) return {};
  // The first row is taken whatever map it belongs to.
  return {UnlockEmployeeData(rows.front().id, true)};
}

int32_t EmployeeSystem::GetEmployeeCount(int32_t mapIndex) {
  const auto& rows = EmployeeTable().GetDataList();
  employeeCount = static_cast<int32_t>(
      std::count_if(rows.begin(), rows.end(), [mapIndex](const auto& row) { return row.mapIndex == mapIndex; }));
  return employeeCount;
}

std::optional<std::string> EmployeeSystem::GetFirstUnlockEmployeeId(int32_t lockedCount, int32_t totalCount,
                                                                    int32_t mapIndex) const {
  if (lockedCount < 0 || lockedCount >= totalCount) return std::nullopt;
  int32_t n = 0;
  // n advances only on rows of this map, because the map test comes first. With lockedCount 2, the
  // map's first two rows are passed over and its third row's id is returned.
  for (const auto& row : EmployeeTable().GetDataList())
    if (row.mapIndex == mapIndex && n++ == lockedCount) return row.id;
  return std::nullopt;
}

void EmployeeSystem::HandleMapEmployeeData(MapData& mapData) {
  if (!mapData.isUnlock) mapData.isUnlock = true;
  // Only an empty list is filled, so entering a map again keeps the levels and training already in
  // its records.
  if (mapData.employeeDatas.empty()) mapData.employeeDatas = CreateEmployeeDataList(mapData.mapIndex);
}

void EmployeeSystem::ApplyRecords(facility::MapRecordLists<EmployeeData> lists) {
  facility::StoreLists(lists, &MapData::employeeDatas);
}

void EmployeeSystem::ApplyDefaultRecords() {
  // This copies the list, not the maps in it, so the loops keep their length and order even if an
  // event handler changes the player's list.
  auto maps = Player()->mapDatas;
  std::vector<std::vector<std::shared_ptr<EmployeeData>>> lists;
  // A null map still gets an empty placeholder, which keeps lists[i] matched to maps[i] in the
  // second loop.
  for (auto& map : maps)
    lists.push_back(map ? CreateEmployeeDataList(map->mapIndex) : std::vector<std::shared_ptr<EmployeeData>>{});
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!maps[i]) continue;
    maps[i]->employeeDatas = std::move(lists[i]);
    facility::Raise(Events::onEmployeeInfoChange, maps[i]->mapIndex);
  }
}

int32_t EmployeeSystem::GetCrossSpeedGain(const std::string& id, int32_t level) {
  const auto* row = employeeConfigData = GetDataByID(id);
  if (!row) {
    eng::Log::Error("没有这个id");
    return 0;
  }
  // Levels count from 1, so level 1 reads gain 0 of the array. Trait grades in GetEntryAddition
  // count from 0 and are used as the index directly.
  if (level < 1 || level > static_cast<int32_t>(row->crossSpeedGain.size())) {
    eng::Log::Error("employee " + id + " has no gain for level " + std::to_string(level));
    return 0;
  }
  return row->crossSpeedGain[static_cast<size_t>(level - 1)];
}

int32_t EmployeeSystem::GetEntryAddition(const std::string& id, int32_t level) {
  const auto* row = entryConfigData = EntryTable().GetDataByID(id);
  if (!row) {
    eng::Log::Error("没有这个id");
    return 0;
  }
  if (level < 0 || level >= static_cast<int32_t>(row->EntryGain.size())) {
    eng::Log::Error("trait " + id + " has no gain for level " + std::to_string(level));
    return 0;
  }
  return row->EntryGain[static_cast<size_t>(level)];
}

std::string EmployeeSystem::GetEntryLevel(int32_t grade) {
  switch (grade) {
    case 0: return "[B级]";
    case 1: return "[A级]";
    case 2: return "[S级]";
    default: return {};
  }
}

std::string EmployeeSystem::SetTextColor(const std::string& text, int32_t grade) {
  // Any grade other than 1 or 2 takes the same colour as grade 0.
  const char* colour = grade == 1 ? "#2F8BD2" : grade == 2 ? "#B93434" : "#876F6F";
  return std::string("<color=") + colour + ">" + text + "</color>";
}

eng::Color EmployeeSystem::HexToColor(const std::string& colour) {
  eng::Color c;
  return eng::TryParseHtmlColor(colour, c) ? c : eng::Color::White();
}

int32_t EmployeeSystem::GetFourSEmployeeNum() const {
  auto& pd = DataManager::Instance().playerData;
  if (!pd) return 0;
  int32_t n = 0;
  for (const auto& map : pd->mapDatas)
    if (map)
      for (const auto& e : map->employeeDatas)
        if (e && e->cultivateStatus == 2) ++n;
  return n;
}

int32_t EmployeeSystem::TopLevel(const EmployeeData& e) const {
  const auto* row = GetDataByID(e.id);
  return row ? static_cast<int32_t>(row->crossSpeedGain.size()) : 0;
}

// The two probabilities are cumulative bounds. With 60 and 30, draws 1 to 60 give 0, 61 to 90 give
// 1 and 91 to 100 give 2. A missing entry counts as 0, so an empty list makes every draw from 1 to
// 100 grade 2.
int32_t EmployeeSystem::GetEntryLevle(const config::EntryConfigData& row, int32_t r) {
  const int32_t p0 = row.EntryProbability.size() > 0 ? row.EntryProbability[0] : 0;
  const int32_t p1 = row.EntryProbability.size() > 1 ? row.EntryProbability[1] : 0;
  if (r <= p0) return 0;
  if (r > p0 + p1) return 2;
  return 1;
}

// Only onEmployeeInfoChange carries the map index. Training does not come through here; it raises
// its own two events around the redraw.
void EmployeeSystem::RaiseChanged(const EmployeeData& e) const {
  facility::Raise(Events::mOnEmployeeChange);
  facility::Raise(Events::onEmployeeInfoChange, e.mapIndex);
  facility::Raise(Events::aOnEmployeeChange);
  facility::Raise(Events::CallEmployeeRedDotUpdate);
  facility::Raise(Events::CallCommonMapRedDotUpdate);
}

bool EmployeeSystem::Hire(EmployeeData& e, int32_t selectedMapIndex, const std::function<void()>& afterUnlock) {
  const auto* row = GetDataByID(e.id);
  // The score is tested again at the moment of hiring, and a record already hired is refused, so a
  // repeated call does not hire twice.
  if (!row || e.isUnlock || Score() < row->unlockNeedScore) {
    eng::Log::Warning(Who(e) + " is not offered for hire");
    return false;
  }
  // UnlockEmployee addresses the record by its gate's place in the map's list; a record that is
  // not at that place would hire another gate's employee.
  if (!AtItsPlace(e)) {
    eng::Log::Error(Who(e) + " is not at list position " + std::to_string(e.passagewayIndex) + " of its map");
    return false;
  }
  MainManager::Instance().UnlockEmployee(e.mapIndex, e.passagewayIndex, selectedMapIndex);
  if (afterUnlock) afterUnlock();
  RaiseChanged(e);
  return true;
}

bool EmployeeSystem::Upgrade(EmployeeData& e, const std::function<void()>& beforeEvents) {
  const auto* row = GetDataByID(e.id);
  const int32_t top = row ? static_cast<int32_t>(row->crossSpeedGain.size()) : 0;
  if (!row || !e.isUnlock || e.level < 1 || e.level >= top ||
      e.level >= static_cast<int32_t>(row->upgradePrice.size())) {
    eng::Log::Warning(Who(e) + " at level " + std::to_string(e.level) + " offers no upgrade");
    return false;
  }
  // The current level is the index of the next level's price. With gains {10, 12, 15} and prices
  // {0, 5, 8}, level 1 pays 5 for gain 12, level 2 pays 8 for gain 15, and level 3 is refused.
  const int32_t price = row->upgradePrice[static_cast<size_t>(e.level)];
  if (!MainManager::Instance().ReduceItem("1001", price)) {
    UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup);
    return false;
  }
  // The level must change first, because the gain is then looked up with the new e.level.
  e.SetLevel(e.level + 1);
  e.SetCrossSpeedGain(GetCrossSpeedGain(e.id, e.level));
  if (beforeEvents) beforeEvents();
  RaiseChanged(e);
  return true;
}

void EmployeeSystem::SetAllEntries(EmployeeData& e, bool draw) {
  e.entryList.clear();
  // Starts as fully trained and drops to 1 at the first grade below 2, so one weaker entry is
  // enough to keep training open. Old entries are replaced, not improved.
  e.cultivateStatus = 2;
  for (const auto& row : EntryTable().GetDataList()) {
    const int32_t grade = draw ? GetEntryLevle(row, eng::Random::RangeInclusive(1, 100)) : 2;
    if (grade != 2) e.cultivateStatus = 1;
    e.entryList.push_back({row.id, grade});
  }
}

bool EmployeeSystem::Cultivate(EmployeeData& e, const std::function<void()>& redraw) {
  const int32_t top = TopLevel(e);
  // The test for 0 keeps out an unknown id or a row without gains, where a record at level 0 would
  // otherwise equal its top level.
  if (!e.isUnlock || top == 0 || e.level != top || e.cultivateStatus == 2) {
    eng::Log::Warning(Who(e) + " is not offered for training");
    return false;
  }
  if (Diamonds() < kTrainingPrice || !MainManager::Instance().ReduceItem("1001", kTrainingPrice)) {
    UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup);
    return false;
  }
  // The grades are drawn only after the diamonds are taken, so a shortfall leaves the old entries
  // as they were.
  SetAllEntries(e, true);
  facility::Raise(Events::onEmployeeInfoChange, e.mapIndex);
  if (redraw) redraw();
  facility::Raise(Events::mOnEmployeeChange);
  return true;
}

void EmployeeSystem::ShowTips(const std::string& message, eng::Vec3 position) {
  // The one parameter object is reused, so each tip overwrites the message and position of the one
  // before.
  tipsPanelParam->message = message;
  tipsPanelParam->position = position;
  UISystem::Instance().OpenPanelDetached(PanelType::EntryTipPopup, tipsPanelParam);
}

void EmployeeSystem::CultivateFull(const std::shared_ptr<EmployeeData>& e, std::function<void()> failed,
                                   std::function<void()> redraw) {
  if (!e || e->cultivateStatus == 2) {
    if (e) eng::Log::Warning(Who(*e) + " is fully trained already");
    return;
  }
  AdSystem::Instance().PlayAdForRecord(
      AdType::CultivateFull, e,
      [this, redraw = std::move(redraw)](EmployeeData& rec) {
        // The status is tested again when the reward arrives, since the record may have become
        // fully trained after the ad was requested; then nothing is redrawn or raised.
        if (rec.cultivateStatus == 2) return;
        SetAllEntries(rec, false);
        facility::Raise(Events::onEmployeeInfoChange, rec.mapIndex);
        if (redraw) redraw();
        facility::Raise(Events::mOnEmployeeChange);
      },
      std::move(failed));
}

}  // namespace game
