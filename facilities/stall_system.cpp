/*
 * Holds the rules and the income of the stalls. A record goes from status 0 to 1 when it is
 * offered and to 2 when it is set up; setting one up offers the next on its map, and its level
 * then rises for diamonds or through an ad. Income has two sources: bubbles, timed by OnUpdate and
 * collected through HandleBubble, and a repeating task that pays for the maps the player is not
 * on. InitSystem creates that task's component, so without it the second source never runs.
 */
#include "facilities/stall_system.h"

#include <algorithm>
#include <cstdint>

#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/notice_system.h"
#include "economy/require_table.h"
#include "engine/app.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "engine/time.h"
#include "facilities/facility_common.h"
#include "facilities/stall_popup.h"

namespace game {

namespace {

std::string Who(const StallData& s) { return "stall " + s.id + " of map " + std::to_string(s.mapIndex); }

}  // namespace

void StallSystem::InitSystem() {
  stallConfig_ = ConfigService::Instance().stallConfig.get();
  PreloadAssetsData();
  // The background income runs on a scene component of its own beside the game controller.
  eng::GameObject* holder = eng::GameObject::Create("StallTask");
  // The parent is optional: without a game controller the holder stays where it was created and
  // the task is still added.
  if (eng::GameObject* controller = eng::GameObject::FindAny("GameController"))
    holder->transform()->SetParent(controller->transform(), true);
  holder->AddComponent<StallTask>();
  initialised = true;
}

void StallSystem::PreloadAssetsData() {
  for (const auto& row : Table().GetDataList()) facility::Preload<eng::Sprite>(row.spriteImage, "StallSystem");
  // The stall screen's row art of every map (levels 1, 3 and 6 give the three pictures) and its
  // row template, so that the screen opens without waiting on loads.
  for (int32_t map = 1; map <= 4; ++map)
    for (int32_t level : {1, 3, 6}) facility::Preload<eng::Sprite>(StallItem::PicturePath(map, level), "StallSystem");
  facility::Preload<eng::Template>(StallItem::kPrefabPath, "StallSystem");
}

// Before InitSystem, or when it found no table, the pointer is null and RequireTable is asked on
// each call.
const config::StallConfig& StallSystem::Table() const {
  if (stallConfig_) return *stallConfig_;
  return RequireTable(ConfigService::Instance().stallConfig, "StallConfig");
}

const config::StallConfigData* StallSystem::GetDataByID(const std::string& id) const { return Table().GetDataByID(id); }

// Level starts at 1, not 0, because Earnings and ConvertItemData reject anything lower. Status 0
// means not yet offered.
std::shared_ptr<StallData> StallSystem::ConvertData(const config::StallConfigData& row) {
  auto d = std::make_shared<StallData>();
  d->id = row.id;
  d->mapIndex = row.mapIndex;
  d->positionIndex = row.positionIndex;
  d->name = row.name;
  d->isUnlock = false;
  d->SetLevel(1);
  d->SetStatus(0);
  d->SetBubbleStatus(0);
  d->countdown = 0;
  d->timer = 0;
  return d;
}

std::vector<std::shared_ptr<StallData>> StallSystem::CreateStallDataList(int32_t mapIndex) const {
  return facility::RecordsOfMap(Table().GetDataList(), mapIndex, &ConvertData);
}

// Levels count from 1 and the table from 0, so level 3 reads earnings[2]. An empty result means a
// missing row or a level outside the table; callers then pay nothing.
std::optional<int32_t> StallSystem::Earnings(const StallData& stall) const {
  const auto* row = GetDataByID(stall.id);
  if (!row) {
    eng::Log::Error("摊位ID" + stall.id + "配置数据不存在");
    return std::nullopt;
  }
  if (stall.level < 1 || stall.level > static_cast<int32_t>(row->earnings.size())) {
    eng::Log::Error(Who(stall) + " has no earnings for level " + std::to_string(stall.level));
    return std::nullopt;
  }
  return row->earnings[static_cast<size_t>(stall.level - 1)];
}

std::optional<StallItemData> StallSystem::ConvertItemData(const StallData& stall) const {
  const auto* row = GetDataByID(stall.id);
  if (!row || row->unlockDiamond.empty() || row->earnings.empty() || stall.level < 1) {
    eng::Log::Error(Who(stall) + " has no view at level " + std::to_string(stall.level));
    return std::nullopt;
  }
  StallItemData v;
  v.status = stall.status;
  v.level = stall.level;
  v.itemName = stall.name;
  v.unlockScore = row->unlockScore;
  const auto L = static_cast<size_t>(stall.level);
  // The price is that of the next level, the income that of the present one: level 2 reads
  // unlockDiamond[2] and earnings[1]. With six prices, level 6 has no next entry, so both values
  // fall back to the last of their lists, even if only one list is too short.
  if (L < row->unlockDiamond.size() && L - 1 < row->earnings.size()) {
    v.unlockDiamond = row->unlockDiamond[L];
    v.earnings = row->earnings[L - 1];
  } else {
    v.unlockDiamond = row->unlockDiamond.back();
    v.earnings = row->earnings.back();
  }
  return v;
}

void StallSystem::HandleMapStallData(MapData& mapData) {
  auto create = [this](int32_t m) { return CreateStallDataList(m); };
  // EnterMap's result may be null, in which case no stall is newly offered. The status is set
  // before the event, so listeners see the finished state.
  if (StallData* first = facility::EnterMap(mapData, &MapData::stallDatas, create))
    first->SetStatus(1);
  facility::Raise(Events::onStallInfoChange, mapData.mapIndex);
}

void StallSystem::ApplyRecords(facility::MapRecordLists<StallData> lists) {
  facility::FillDefaultLists(lists, [this](int32_t m) { return CreateStallDataList(m); });
  facility::StoreLists(lists, &MapData::stallDatas);
}

// Every map needs its list first: FirstOfStartMap throws if the start map's list is empty.
void StallSystem::ApplyDefaultRecords() {
  for (auto& map : Player()->mapDatas) map->stallDatas = CreateStallDataList(map->mapIndex);
  facility::FirstOfStartMap(&MapData::stallDatas, "stall").SetStatus(1);
}

// Changes nothing unless the stall is offered (status 1) and the park score has reached the row's
// score.
bool StallSystem::Unlock(StallData& stall) {
  const auto* row = GetDataByID(stall.id);
  const BaseResourceData* r = DataManager::Instance().Resources();
  if (!row || stall.status != 1 || !r || r->scoreNum < row->unlockScore) {
    eng::Log::Warning(Who(stall) + " is not offered for unlocking");
    return false;
  }
  virtualCameraMove = true;
  stall.isUnlock = true;
  stall.SetStatus(2);
  // positionIndex counts from 1, so used as a list index it points at the next stall: setting up
  // stall 2 offers stallDatas[2], the third. This relies on the list being in position order. The
  // last stall has no successor, and only status 0 is raised, so a stall already offered or set up
  // is not put back.
  if (stall.positionIndex >= 1 && stall.positionIndex < kStallsPerMap)
    if (MapData* map = facility::MapOf(stall.mapIndex); map && stall.positionIndex < static_cast<int32_t>(map->stallDatas.size()))
      if (auto& next = map->stallDatas[static_cast<size_t>(stall.positionIndex)]; next && next->status == 0)
        next->SetStatus(1);
  // The stall screen closes after every change and rebuilds when it is shown again.
  facility::Raise(Events::onStallInfoChange, stall.mapIndex);
  return true;
}

bool StallSystem::Upgrade(StallData& stall, int32_t diamondNum) {
  if (!stall.isUnlock || stall.level < 1 || stall.level >= kTopLevel) {
    eng::Log::Warning(Who(stall) + " at level " + std::to_string(stall.level) + " offers no upgrade");
    return false;
  }
  // Charged after the level check and before the change, so a refused upgrade costs nothing and a
  // failed payment leaves the level alone. The price is the caller's and is not compared with the
  // table here.
  if (!MainManager::Instance().ReduceDiamondNum(diamondNum)) {
    UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup);
    return false;
  }
  virtualCameraMove = true;
  stall.SetLevel(std::min(stall.level + 1, kTopLevel));
  facility::Raise(Events::onStallInfoChange, stall.mapIndex);
  // The stall screen closes after every change and rebuilds when it is shown again.
  return true;
}

void StallSystem::UpgradeByAd(const std::shared_ptr<StallData>& stall, std::function<void()> failed,
                              std::function<void()> done) {
  // A refusal here calls neither callback, so a caller must not wait for one.
  if (!stall || !stall->isUnlock || stall->level != kTopLevel - 1) {
    if (stall) eng::Log::Warning(Who(*stall) + " is not offered the ad upgrade");
    return;
  }
  AdSystem::Instance().PlayAdForRecord(
      AdType::UpgradeStall, stall,
      [this, done = std::move(done)](StallData& s) {
        // The level is tested again because it may have changed while the ad ran; without this a
        // stall already at the top would be reported as upgraded a second time.
        if (s.level != kTopLevel - 1) return;
        virtualCameraMove = true;
        s.SetLevel(kTopLevel);
        facility::Raise(Events::onStallInfoChange, s.mapIndex);
        if (done) done();
      },
      std::move(failed));
}

// The bubble is cleared before the payment, so a second call finds status 0 and pays nothing. If
// the earnings cannot be found, the bubble is still used up and the result is still true.
bool StallSystem::HandleBubble(StallData& stall) {
  if (stall.bubbleStatus != 1) return false;
  // The next bubble needs 60 more counted seconds, also when no timer step saw this one wait.
  stall.countdown = 0;
  stall.SetBubbleStatus(0);
  if (const std::optional<int32_t> pay = Earnings(stall)) MainManager::Instance().AddBankNoteNum(*pay);
  return true;
}

// Runs for the set-up stalls of every map, not just the current one, so bubbles also ripen on maps
// out of view.
void StallSystem::OnUpdate() {
  auto& pd = DataManager::Instance().playerData;
  if (!pd || pd->mapDatas.empty()) return;
  const float dt = eng::Time::deltaTime();
  for (const auto& map : pd->mapDatas) {
    if (!map) continue;
    for (const auto& s : map->stallDatas)
      if (s && s->isUnlock) StallTimer::Instance().Handle(*s, dt);
  }
}

// Pays each map's set-up stalls in one sum with one notice. Stalls of the current map are left
// out.
void StallSystem::Schedule65S() {
  if (eng::Application::Get().runInBackground) return;
  auto& pd = DataManager::Instance().playerData;
  if (!pd || pd->mapDatas.empty()) return;
  const int32_t current = MainManager::Instance().currentMapIndex;
  for (const auto& map : pd->mapDatas) {
    if (!map || map->stallDatas.empty()) continue;
    // Summed in 64 bits and then capped: two stalls earning 2000000000 each make 4000000000, which
    // would overflow int32 and is paid as 2147483647.
    int64_t sum = 0;
    for (const auto& s : map->stallDatas) {
      if (!s || !s->isUnlock || s->mapIndex == current) continue;
      if (const std::optional<int32_t> pay = Earnings(*s)) sum += *pay;
    }
    if (sum <= 0) continue;
    const auto amount = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    MainManager::Instance().AddBankNoteNum(amount);
    NoticeSystem::Instance().AddContent("[" + map->name + "]摊位总收入" + std::to_string(amount));
  }
}

// The timer holds no state of its own; progress is kept in the stall's record, so one instance
// serves all stalls.
void StallTimer::Handle(StallData& stall, float deltaTime) const {
  facility::CountBubbleSeconds(stall, deltaTime, StallSystem::kBubbleSeconds);
}

// The delay of 0 puts the first run at the start instead of one full interval later.
void StallTask::Start() {
  eng::InvokeRepeating(this, "Schedule65S", 0, StallSystem::kTaskSeconds, [] { StallSystem::Instance().Schedule65S(); });
}

}  // namespace game
