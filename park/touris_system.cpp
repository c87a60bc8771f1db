/*
 * Turns tourist table rows into the player's tourist records and keeps a record's level and
 * crossing time in step. InitSystem takes the table and splits its rows into two groups of
 * pointers; code that runs without it falls back to ConfigService and splits on first need.
 * UnlockTourisData and CreateTourisData build records, CheckTourisList repairs a list from
 * elsewhere, and the Apply methods store a list in the player data. ClampLevel and CrossTimeAt are
 * the shared steps that hold a level inside its row and fetch the matching time.
 */
#include "park/touris_system.h"

#include <algorithm>
#include <stdexcept>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"
#include "engine/log.h"

namespace game {

namespace {

template <class T>
void Preload(const std::string& path) {
  // Tools and tests that load only the tables run without the asset service.
  if (!AssetService::Instance().loader()) return;
  eng::FireAndForget(AssetService::Instance().GetAsset<T>(path), "TourisSystem preload " + path);
}

const std::vector<std::shared_ptr<TourisData>>* OwnedList() {
  const auto& pd = DataManager::Instance().playerData;
  return pd ? &pd->tourisDatas : nullptr;
}

}  // namespace

void TourisSystem::InitSystem() {
  // Order matters: Table() prefers this pointer, and EnsureSplit returns early while either group
  // holds rows, so both are cleared first or a second call would keep the old pointers.
  touristConfig = ConfigService::Instance().touristConfig.get();
  normalTouristConfigDatas.clear();
  levelTouristConfigDatas.clear();
  EnsureSplit();
  PreloadAssetsData();
  initialised = true;
}

void TourisSystem::PreloadAssetsData() {
  for (const auto& row : Table().GetDataList()) Preload<eng::Sprite>(row.sprite);
  Preload<eng::Template>(kTouristDetailPath);
}

const config::TouristConfig& TourisSystem::Table() const {
  if (touristConfig) return *touristConfig;
  return RequireTable(ConfigService::Instance().touristConfig, "TouristConfig");
}

const config::TouristConfigData* TourisSystem::Row(const std::string& id) const { return Table().GetDataByID(id); }

void TourisSystem::EnsureSplit() {
  // One filled group counts as done, which stops repeated calls from adding the rows twice. The
  // groups hold addresses of table rows, so the table must outlive them.
  if (!normalTouristConfigDatas.empty() || !levelTouristConfigDatas.empty()) return;
  for (const auto& row : Table().GetDataList())
    (row.notShowInList == 0 ? normalTouristConfigDatas : levelTouristConfigDatas).push_back(&row);
}

int32_t TourisSystem::ClampLevel(const config::TouristConfigData& row, int32_t level) {
  // The floor of 0 covers a row without entries, where size - 1 would be -1 and an invalid upper
  // bound for std::clamp. With five entries top is 4, so level 7 becomes 4 and level -2 becomes 0.
  const int32_t top = std::max(0, static_cast<int32_t>(row.crossTime.size()) - 1);
  if (level >= 0 && level <= top) return level;
  const int32_t clamped = std::clamp(level, 0, top);
  eng::Log::Warning("tourist " + row.id + ": level " + std::to_string(level) + " clamped to " +
                    std::to_string(clamped));
  return clamped;
}

int32_t TourisSystem::CrossTimeAt(const config::TouristConfigData& row, int32_t level) {
  if (row.crossTime.empty()) {
    eng::Log::Error("tourist " + row.id + " has no crossing time");
    return 0;
  }
  return row.crossTime[static_cast<size_t>(std::clamp(level, 0, static_cast<int32_t>(row.crossTime.size()) - 1))];
}

int32_t TourisSystem::GetMaxLevel(const std::string& id) const {
  const config::TouristConfigData* row = Row(id);
  // The -1 lies below every valid level, so a test such as level >= GetMaxLevel(id) also turns
  // away an id with no row.
  if (!row) return -1;
  return std::max(0, static_cast<int32_t>(row->crossTime.size()) - 1);
}

std::vector<std::shared_ptr<TourisData>> TourisSystem::CreateOriTourisData() {
  const auto& rows = Table().GetDataList();
  if (rows.size() < 2) throw std::runtime_error("TouristConfig needs the two starting types");
  std::vector<std::shared_ptr<TourisData>> list;
  for (size_t i = 0; i < 2; ++i)
    if (auto t = UnlockTourisData(rows[i].id)) list.push_back(std::move(t));
  return list;
}

void TourisSystem::ApplyRecords(std::vector<std::shared_ptr<TourisData>> list) {
  Player()->tourisDatas = std::move(list);
}

void TourisSystem::ApplyDefaultRecords() {
  // The new list is complete before it replaces the old one, so an exception from
  // CreateOriTourisData leaves the player's records as they were. The event follows the assignment
  // so that listeners read the new list.
  Player()->tourisDatas = CreateOriTourisData();
  EventService::Instance().CallEvent(Events::onTouristDataChange);
}

std::shared_ptr<TourisData> TourisSystem::UnlockTourisData(const std::string& id) {
  touristConfigData = Row(id);
  if (!touristConfigData) return nullptr;
  const auto& row = *touristConfigData;
  auto t = std::make_shared<TourisData>();
  t->id = id;
  t->typeIndex = row.type;
  t->skin = row.skin;
  t->SetLevel(0);
  t->SetCrossTime(CrossTimeAt(row, 0));
  t->crossEarning = row.crossEarning;
  t->notShowList = row.notShowInList;
  t->lvelUpNeedDiamond = row.upgradePrice;
  return t;
}

std::shared_ptr<TourisData> TourisSystem::CreateTourisData(const std::string& id, int32_t level) {
  touristConfigData = Row(id);
  if (!touristConfigData) {
    eng::Log::Warning("tourist type " + id + " is not in the tourist table: dropped");
    return nullptr;
  }
  const auto& row = *touristConfigData;
  // One clamped value feeds both setters below, so a stored level that was out of range still gets
  // the time of the level it ends up with.
  const int32_t lv = ClampLevel(row, level);
  auto t = std::make_shared<TourisData>();
  t->id = id;
  t->SetLevel(lv);
  t->notShowList = row.notShowInList;
  t->typeIndex = row.type;
  t->skin = row.skin;
  t->SetCrossTime(CrossTimeAt(row, lv));
  t->crossEarning = row.crossEarning;
  t->lvelUpNeedDiamond = row.upgradePrice;
  return t;
}

bool TourisSystem::SetTourisLevel(TourisData& touris, int32_t level) {
  touristConfigData = Row(touris.id);
  if (!touristConfigData) {
    eng::Log::Warning("tourist type " + touris.id + " is not in the tourist table: level left at " +
                      std::to_string(touris.level));
    return false;
  }
  const int32_t lv = ClampLevel(*touristConfigData, level);
  touris.SetLevel(lv);
  touris.SetCrossTime(CrossTimeAt(*touristConfigData, lv));
  return true;
}

// Survivors are moved into a second list in their old order, and the first valid record of an id
// wins: A at level 2, null, A at level 5, B at level 1 come out as A at 2 and B at 1. The null
// check comes first, so kept never holds a null for the duplicate test to dereference.
void TourisSystem::CheckTourisList(std::vector<std::shared_ptr<TourisData>>& list) {
  std::vector<std::shared_ptr<TourisData>> kept;
  kept.reserve(list.size());
  for (auto& t : list) {
    if (!t) {
      eng::Log::Warning("tourist list: an empty record was dropped");
      continue;
    }
    const config::TouristConfigData* row = Row(t->id);
    if (!row) {
      eng::Log::Warning("tourist type " + t->id + " is not in the tourist table: dropped");
      continue;
    }
    if (std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k->id == t->id; })) {
      eng::Log::Warning("tourist type " + t->id + " appears twice: the later one was dropped");
      continue;
    }
    const int32_t lv = ClampLevel(*row, t->level);
    t->level = lv;
    t->crossTime = CrossTimeAt(*row, lv);
    t->typeIndex = row->type;
    t->skin = row->skin;
    t->crossEarning = row->crossEarning;
    t->notShowList = row->notShowInList;
    t->lvelUpNeedDiamond = row->upgradePrice;
    kept.push_back(std::move(t));
  }
  list = std::move(kept);
}

int32_t TourisSystem::GetCrossSpeed(const std::string& id, int32_t lv) {
  touristConfigData = Row(id);
  if (!touristConfigData) {
    eng::Log::Error("没有这个id");
    return 0;
  }
  return CrossTimeAt(*touristConfigData, ClampLevel(*touristConfigData, lv));
}

int32_t TourisSystem::GetCrossEarning(const std::string& id, int32_t /*lv*/) {
  touristConfigData = Row(id);
  if (!touristConfigData) {
    eng::Log::Error("没有这个id");
    return 0;
  }
  return touristConfigData->crossEarning;
}

int32_t TourisSystem::GetNextUnlockTourisScoreByID(const std::string& id) {
  touristConfigData = Row(id);
  return touristConfigData ? touristConfigData->unlockNeedScore : 0;
}

int32_t TourisSystem::GetNextUnlockTourisScoreByIndex() {
  EnsureSplit();
  size_t owned = 0;
  if (const auto* list = OwnedList())
    for (const auto& t : *list)
      if (t && t->notShowList == 0) ++owned;
  // Returning here keeps size() - 1 below from wrapping round to a huge unsigned value.
  if (normalTouristConfigDatas.empty()) return 0;
  // Every list type owned: the main screen shows the last threshold, already reached.
  const size_t n = std::min(owned, normalTouristConfigDatas.size() - 1);
  // With five list rows, owning two picks index 2, the third row, and owning all five picks index
  // 4. The count stands in for checking which types are owned, so it relies on list types being
  // unlocked in table order.
  touristConfigData = normalTouristConfigDatas[n];
  return touristConfigData->unlockNeedScore;
}

eng::Task<std::shared_ptr<eng::Template>> TourisSystem::GetTouristGoByType(int32_t tourisObjCreaterType) {
  const char* path = tourisObjCreaterType == 0   ? kNormalTouristPath
                     : tourisObjCreaterType == 1 ? kSpecialTouristPath
                                                 : nullptr;
  if (!path) co_return nullptr;
  co_return co_await AssetService::Instance().GetAsset<eng::Template>(path);
}

bool TourisSystem::GetTourisIsUnlockByID(const std::string& targetID) const {
  return GetTourisDataByID(targetID) != nullptr;
}

std::shared_ptr<TourisData> TourisSystem::GetTourisDataByID(const std::string& targetID) const {
  if (const auto* list = OwnedList())
    for (const auto& t : *list)
      if (t && t->id == targetID) return t;
  return nullptr;
}

int32_t TourisSystem::GetTourisTotalLv(const std::vector<std::shared_ptr<TourisData>>& tourisDatas) {
  // A newly unlocked type has level 0 and so adds nothing until its first upgrade.
  int32_t sum = 0;
  for (const auto& t : tourisDatas)
    if (t) sum += t->level;
  return sum;
}

}  // namespace game
