/*
 * Keeps the boards of every map moving from locked (0) to offered (1) to unlocked (2). Board lists
 * are built from config rows and reach the player by one of three ways: loaded records, a new
 * player's defaults, or entering a map that has none. Unlocking a board offers its successor, then
 * refreshes the screen and raises the change event. The per-frame update restores saved contracts
 * once, then counts bubble seconds on contracted boards and finally advances the contracts.
 */
#include "facilities/advertising_system.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/require_table.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "engine/time.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_popups.h"
#include "facilities/facility_common.h"

namespace game {

void AdvertisingSystem::InitSystem() {
  // The pointer is borrowed from the config service, which keeps ownership. Without the table the
  // preloads are skipped, yet the system still counts as initialised.
  advertisingConfig = ConfigService::Instance().advertisingConfig.get();
  if (!advertisingConfig) eng::Log::Error("AdvertisingConfig is not loaded: no map has advertising boards");
  AdvertisingPopupData::Instance();  // every map's seconds left start at 0
  if (advertisingConfig) {
    for (const auto& row : advertisingConfig->GetDataList()) {
      facility::Preload<eng::Sprite>(row.disableBgImage, "AdvertisingSystem");
      facility::Preload<eng::Sprite>(row.availableBgImage, "AdvertisingSystem");
    }
    facility::Preload<eng::Template>(kItemPrefab, "AdvertisingSystem");
  }
  initialised = true;
}

// Falls back to the config service when InitSystem has not run or found no table then. The result
// can still be null, so callers must test it.
const config::AdvertisingConfig* AdvertisingSystem::Table() const {
  return advertisingConfig ? advertisingConfig : ConfigService::Instance().advertisingConfig.get();
}

// Copies just the config columns; status, contract id and contract flag keep the record's defaults
// until a load, a map entry or an unlock sets them.
std::shared_ptr<AdvertisingData> AdvertisingSystem::ConvertData(const config::AdvertisingConfigData& row) {
  auto d = std::make_shared<AdvertisingData>();
  d->id = row.id;
  d->mapIndex = row.mapIndex;
  d->positionIndex = row.positionIndex;
  d->unlockScore = row.unlockScore;
  d->disableBgImage = row.disableBgImage;
  d->availableBgImage = row.availableBgImage;
  return d;
}

// Unlock finds a board's successor by list index, so the rows of a map must come out in position
// order, starting with position 1.
std::vector<std::shared_ptr<AdvertisingData>> AdvertisingSystem::CreateAdvertisingDataList(int32_t mapIndex) const {
  const auto& table = RequireTable(ConfigService::Instance().advertisingConfig, "AdvertisingConfig");
  return facility::RecordsOfMap(table.GetDataList(), mapIndex, &ConvertData);
}

const config::AdvertisingConfigData* AdvertisingSystem::GetAdvertisingConfigDataById(const std::string& id) const {
  const auto* t = Table();
  return t ? t->GetDataByID(id) : nullptr;
}

void AdvertisingSystem::HandleMapAdvertisingData(MapData& mapData) {
  auto create = [this](int32_t m) { return CreateAdvertisingDataList(m); };
  // EnterMap hands back a board only when there is one to offer; on null the saved statuses stay
  // as they are. The event below is raised on either outcome.
  if (AdvertisingData* first = facility::EnterMap(mapData, &MapData::advertisingDatas, create))
    first->SetStatus(1);
  EventService::Instance().CallEvent(Events::onAdvertisingInfoChange, mapData.mapIndex);
}

void AdvertisingSystem::ApplyRecords(facility::MapRecordLists<AdvertisingData> lists,
                                     const std::map<int32_t, int32_t>& countdowns) {
  // Gaps are filled before anything is stored, so the lists that reach the player at the end are
  // already complete.
  facility::FillDefaultLists(lists, [this](int32_t m) { return CreateAdvertisingDataList(m); });
  auto& pages = AdvertisingContractSystem::Instance().pageData;
  auto& timers = AdvertisingPopupData::Instance();
  for (const auto& map : Player()->mapDatas) {
    if (!map) continue;
    pages[map->mapIndex] = {};
    auto it = countdowns.find(map->mapIndex);
    // The timer is written for maps without a countdown too, which wipes a value left from earlier
    // data. With countdowns {2: 90}, map 2 gets 90 and map 1 gets 0.
    timers.Set(map->mapIndex, it == countdowns.end() ? 0 : it->second);
  }
  facility::StoreLists(lists, &MapData::advertisingDatas);
}

void AdvertisingSystem::ApplyDefaultRecords() {
  auto& pages = AdvertisingContractSystem::Instance().pageData;
  for (auto& map : Player()->mapDatas) {
    map->advertisingDatas = CreateAdvertisingDataList(map->mapIndex);
    pages[map->mapIndex] = {};
  }
  // Has to follow the loop, because it picks its board from the lists just built. The field is
  // written directly, in keeping with a load that raises nothing.
  facility::FirstOfStartMap(&MapData::advertisingDatas, "advertising board").status = 1;
}

void AdvertisingSystem::Unlock(AdvertisingData& board) {
  // Raised before the status changes, so whatever reacts to the new status already finds the
  // camera request.
  virtualCameraMove = true;
  board.SetStatus(2);
  // A contract running on the map covers the new board at once.
  if (!board.contractId.empty()) board.IsContract = true;
  // Positions 1 to 3 have a successor; position 4 is the last board of a map and offers nothing.
  if (board.positionIndex >= 1 && board.positionIndex <= 3) {
    const auto& pd = DataManager::Instance().playerData;
    MapData* map = nullptr;
    if (pd)
      for (const auto& m : pd->mapDatas)
        if (m && m->mapIndex == board.mapIndex) map = m.get();
    // The position counts from 1 and the list from 0, so the position itself is the successor's
    // index: unlocking board 2 looks at index 2, the third board.
    const size_t next = static_cast<size_t>(board.positionIndex);
    // Only a locked board is offered: unlocking a board again never takes its successor back.
    if (map && next < map->advertisingDatas.size() && map->advertisingDatas[next] &&
        map->advertisingDatas[next]->status == 0)
      map->advertisingDatas[next]->SetStatus(1);
  }
  // Runs after both status changes, so the rebuilt rows show the unlocked board and the newly
  // offered one together.
  RebuildAdvertisingPopupIfCreated(board.mapIndex);
  EventService::Instance().CallEvent(Events::onAdvertisingInfoChange, board.mapIndex);
}

namespace {
// A game with screens judges the saved contracts against the player it is entered with: one
// brought in whole arrives before the login screen is left, after the first frames.
bool AtLogin() {
  // Without a UI system there is no login screen to wait for, so the restore may run in the first
  // update that has a player with maps.
  if (!UISystem::Exists()) return false;
  return !MainManager::Instance().loginFlag || UISystem::Instance().CachedShown(PanelType::LoginPanel);
}
}  // namespace

void AdvertisingSystem::OnUpdate() {
  const auto& pd = DataManager::Instance().playerData;
  // Leaving here keeps restoreChecked_ false, so the restore waits for a player with maps instead
  // of being used up.
  if (!pd || pd->mapDatas.empty()) return;
  if (!restoreChecked_ && !AtLogin()) {
    // Set before the call, so the restore is started once at most. It comes ahead of the board
    // loop, which therefore reads the contract flags as the restore left them.
    restoreChecked_ = true;
    AdvertisingContractSystem::Instance().RestoreSavedContracts();
  }
  const float dt = eng::Time::deltaTime();
  auto& timer = AdvertisingTimer::Instance();
  for (const auto& map : pd->mapDatas) {
    if (!map) continue;
    for (const auto& board : map->advertisingDatas)
      if (board && board->IsContract) timer.Handle(*board, dt);
  }
  AdvertisingContractSystem::Instance().UpdateContracts(dt);
}

void AdvertisingTimer::Handle(AdvertisingData& board, float dt) {
  // A pending bubble holds the counting until it is cleared.
  facility::CountBubbleSeconds(board, dt, 60);
}

}  // namespace game
