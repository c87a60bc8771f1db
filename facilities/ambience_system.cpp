/*
 * Holds the rules for environment items: builds their records from the config table, sorts them,
 * turns them into display values and carries out unlocks and upgrades. A record goes from status 0
 * (left out of the list) to 1 (offered) to 2 (unlocked, with levels from 1 to kTopLevel), and
 * unlocking one item offers the next of its map. Unlocking asks for score and spends nothing,
 * while upgrading costs banknotes. Both change the record before raising events, so listeners find
 * the new state.
 */
#include "facilities/ambience_system.h"

#include <algorithm>

#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/require_table.h"
#include "economy/sponsor_popup.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "facilities/facility_common.h"

namespace game {

namespace {

std::string Who(const AmbienceData& a) { return "environment item " + a.id + " of map " + std::to_string(a.mapIndex); }

// Bounds-checked access: gives null for a negative or too large index instead of reading outside
// the list. The pointer refers into the list itself, so it is good only while that list stays
// unchanged.
template <class V>
const int32_t* At(const V& v, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void AmbienceSystem::InitSystem() {
  // The table is cached before preloading, which reads its rows through Table().
  ambienceConfig_ = ConfigService::Instance().ambienceConfig.get();
  PreloadAssetsData();
  initialised = true;
}

void AmbienceSystem::PreloadAssetsData() {
  for (const auto& row : Table().GetDataList()) {
    facility::Preload<eng::Sprite>(row.spriteImage, "AmbienceSystem");
    facility::Preload<eng::Sprite>(row.spriteBigImage, "AmbienceSystem");
  }
}

// Uses the table cached by InitSystem; before that has run, the table is fetched through
// RequireTable on each call.
const config::AmbienceConfig& AmbienceSystem::Table() const {
  if (ambienceConfig_) return *ambienceConfig_;
  return RequireTable(ConfigService::Instance().ambienceConfig, "AmbienceConfig");
}

const config::AmbienceConfigData* AmbienceSystem::GetDataByID(const std::string& id) const {
  return Table().GetDataByID(id);
}

std::shared_ptr<AmbienceData> AmbienceSystem::ConvertData(const config::AmbienceConfigData& row) {
  auto d = std::make_shared<AmbienceData>();
  d->id = row.id;
  d->mapIndex = row.mapIndex;
  d->positionIndex = row.positionIndex;
  d->name = row.name;
  d->spriteImage = row.spriteImage;
  d->spriteBigImage = row.spriteBigImage;
  d->isUnlock = false;
  d->SetLevel(0);
  d->status = 0;
  return d;
}

std::vector<std::shared_ptr<AmbienceData>> AmbienceSystem::CreateAmbienceDataList(int32_t mapIndex) const {
  return facility::RecordsOfMap(Table().GetDataList(), mapIndex, &ConvertData);
}

std::shared_ptr<AmbienceData> AmbienceSystem::GetAmbienceDataByID(const std::vector<std::shared_ptr<AmbienceData>>& list,
                                                                  const std::string& id) {
  return FindAmbience(list, id);
}

// If EnterMap returns a record, that item becomes the map's first offer. The change event is
// raised either way.
void AmbienceSystem::HandleMapAmbienceData(MapData& mapData) {
  auto create = [this](int32_t m) { return CreateAmbienceDataList(m); };
  if (AmbienceData* first = facility::EnterMap(mapData, &MapData::ambienceDatas, create))
    first->status = 1;
  facility::Raise(Events::onAmbienceInfoChange, mapData.mapIndex);
}

void AmbienceSystem::ApplyRecords(facility::MapRecordLists<AmbienceData> lists) {
  // Defaults are filled in before storing, so the maps receive the completed lists.
  facility::FillDefaultLists(lists, [this](int32_t m) { return CreateAmbienceDataList(m); });
  facility::StoreLists(lists, &MapData::ambienceDatas);
}

void AmbienceSystem::ApplyDefaultRecords() {
  for (auto& map : Player()->mapDatas)
    map->ambienceDatas = CreateAmbienceDataList(map->mapIndex);
  // Must follow the loop, which replaces the lists with records at status 0; an offer made earlier
  // would be lost.
  facility::FirstOfStartMap(&MapData::ambienceDatas, "environment item").status = 1;
}

// Offered items come first in their incoming order, then unlocked ones below the top level, then
// those at the top, the last two groups by position. Null and status 0 records are dropped. With
// position 1 at the top level, position 2 at level 3 and position 3 offered, the result is 3, 2,
// 1.
std::vector<std::shared_ptr<AmbienceData>> AmbienceSystem::SortData(const std::vector<std::shared_ptr<AmbienceData>>& list) {
  std::vector<std::shared_ptr<AmbienceData>> offered, below, top;
  for (const auto& a : list) {
    if (!a) continue;
    if (a->status == 1)
      offered.push_back(a);
    else if (a->status == 2)
      (a->level < kTopLevel ? below : top).push_back(a);
  }
  auto byPosition = [](const auto& x, const auto& y) { return x->positionIndex < y->positionIndex; };
  std::stable_sort(below.begin(), below.end(), byPosition);
  std::stable_sort(top.begin(), top.end(), byPosition);
  offered.insert(offered.end(), below.begin(), below.end());
  offered.insert(offered.end(), top.begin(), top.end());
  return offered;
}

std::optional<AmbienceItemData> AmbienceSystem::ConvertItemData(const AmbienceData& item) const {
  const auto* row = GetDataByID(item.id);
  if (!row) {
    eng::Log::Error(Who(item) + " has no table row");
    return std::nullopt;
  }
  // The cost list is indexed by the current level, the gain lists by one less. Level 2 reads cost
  // entry 2 and gain entry 1. Level 0 has no gain yet and previews entry 0. Level 5 has no next
  // price, so it falls back to cost entry 4, while its gains come from entry 4 as well.
  const int32_t L = item.level;
  const int32_t c = L <= 4 ? L : L - 1;
  const int32_t p = L != 0 ? L - 1 : 0;
  const int32_t* cost = At(row->unlockNeedBankNoteNum, c);
  const int32_t* speed = At(row->addCrossSpeed, p);
  const int32_t* flow = At(row->addFlow, p);
  // One missing entry rejects the whole view, so a row never shows a price without its gains.
  if (!cost || !speed || !flow) {
    eng::Log::Error(Who(item) + " has no view for level " + std::to_string(L));
    return std::nullopt;
  }
  const std::string channel = "通道" + std::to_string(item.positionIndex);
  AmbienceItemData v;
  v.itemImage = item.spriteImage;
  v.itemName = row->name;
  v.channelName = channel;
  v.itemDesc = channel + "过闸速度";
  v.itemTips = "客流量";
  v.unlockScore = row->unlockScore;
  v.lockText = "需" + std::to_string(row->unlockScore) + "评分";
  v.status = item.status;
  v.level = L;
  v.upgradeText = std::to_string(*cost);
  v.unlockPaper = *cost;
  v.percent01 = "+" + std::to_string(*speed) + "%";
  v.percent02 = "+" + std::to_string(*flow) + "%";
  return v;
}

// The price of the next step sits at the index of the current level: going from 2 to 3 costs entry
// 2, the same entry the row displays. Empty when the table has no row or no entry for that level.
std::optional<int32_t> AmbienceSystem::UpgradePrice(const AmbienceData& item) const {
  const auto* row = GetDataByID(item.id);
  if (!row) return std::nullopt;
  const int32_t* price = At(row->unlockNeedBankNoteNum, item.level);
  if (!price) return std::nullopt;
  return *price;
}

bool AmbienceSystem::Unlock(AmbienceData& item) {
  const auto* row = GetDataByID(item.id);
  const BaseResourceData* r = DataManager::Instance().Resources();
  // Only an offered item: a second press on an unlocked one must not wipe its paid levels.
  if (!row || item.status != 1 || !r || r->scoreNum < row->unlockScore) {
    eng::Log::Warning(Who(item) + " is not offered for unlocking");
    return false;
  }
  item.isUnlock = true;
  item.status = 2;
  item.SetLevel(1);
  // Positions count from 1 and the list from 0, so an item's position is also the index of its
  // successor: position 2 points at index 2, the third record. This relies on the list being in
  // position order. The last position has no successor, and a successor already offered or
  // unlocked keeps its status.
  if (item.positionIndex >= 1 && item.positionIndex < kItemsPerMap)
    if (MapData* map = facility::MapOf(item.mapIndex); map && item.positionIndex < static_cast<int32_t>(map->ambienceDatas.size()))
      if (auto& next = map->ambienceDatas[static_cast<size_t>(item.positionIndex)]; next && next->status == 0)
        next->status = 1;
  // The environment screen rebuilds itself after the unlock it asked for.
  facility::Raise(Events::onAmbienceInfoChange, item.mapIndex);
  facility::Raise(Events::aOnAmbienceUnlockOrLvUp);
  facility::Raise(Events::mOnAmbienceLvUp);
  return true;
}

// Map numbers start at 1, so map 4 reads slot 3. A number outside the range reads as false here
// and is ignored by SetCameraMove.
bool AmbienceSystem::CameraMove(int32_t mapIndex) const {
  return mapIndex >= 1 && mapIndex <= static_cast<int32_t>(virtualCameraMove.size()) &&
         virtualCameraMove[static_cast<size_t>(mapIndex - 1)];
}

void AmbienceSystem::SetCameraMove(int32_t mapIndex, bool on) {
  if (mapIndex >= 1 && mapIndex <= static_cast<int32_t>(virtualCameraMove.size()))
    virtualCameraMove[static_cast<size_t>(mapIndex - 1)] = on;
}

bool AmbienceSystem::Upgrade(AmbienceData& item) {
  // Read before the level rises, because the same lookup afterwards would give the price of the
  // following step. The debit below uses this value.
  const std::optional<int32_t> price = UpgradePrice(item);
  const BaseResourceData* r = DataManager::Instance().Resources();
  if (item.status != 2 || item.level < 1 || item.level >= kTopLevel || !price || !r) {
    eng::Log::Warning(Who(item) + " at level " + std::to_string(item.level) + " offers no upgrade");
    return false;
  }
  // A balance equal to the price is enough. When it falls short the sponsor offer opens and false
  // tells the caller that the level hasn't changed.
  if (r->bankNoteNum < *price) {
    auto param = std::make_shared<SponsorPopupParameter>();
    param->isCoolingTime = false;
    UISystem::Instance().OpenPanelDetached(PanelType::SponsorPopup, param);
    return false;
  }
  item.SetLevel(item.level + 1);
  if (item.level >= kTopLevel) {
    // Set before the events below, so that a listener redrawing the map can already read that this
    // upgrade reached the top.
    SetCameraMove(item.mapIndex, true);
    item.SetLevel(kTopLevel);
  }
  // The upload carries the new level, so it goes before the debit.
  facility::Raise(Events::onAmbienceInfoChange, item.mapIndex);
  MainManager::Instance().ReduceBankNoteNum(*price);
  // Raised after the debit, so the balance has already been charged when listeners react to the
  // upgrade.
  facility::Raise(Events::onAmbienceChange);
  facility::Raise(Events::aOnAmbienceUnlockOrLvUp);
  facility::Raise(Events::mOnAmbienceLvUp);
  return true;
}

}  // namespace game
