/*
 * Holds the player's record and fills it with a new player's starting values when the login type
 * is local; otherwise OnInit leaves a default-built record. InitPlayerDataOnLocal gathers the
 * parts in order, some built here and others by the systems they belong to. Maps come before gates
 * and employees because both are stored per map. A missing start map, first gate or supervision
 * row throws, which ends the setup with the record partly filled. Player and Score give other code
 * access that copes with there being no record yet.
 */
#include "economy/data_manager.h"

#include <cstdio>
#include <stdexcept>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "config/config_service.h"
#include "economy/achievement_system.h"
#include "economy/guide_record_hooks.h"
#include "economy/mission_system.h"
#include "economy/require_table.h"
#include "engine/clock.h"
#include "facilities/advertising_system.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/game_event_system.h"
#include "facilities/game_gain_event_system.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "minigame/quick_spot_system.h"
#include "park/gate_system.h"
#include "park/map_system.h"
#include "park/touris_system.h"

namespace game {

// Null before the manager exists or has a record, so callers must check.
PlayerData* Player() { return DataManager::Exists() ? DataManager::Instance().playerData.get() : nullptr; }

int32_t Score() {
  const PlayerData* pd = Player();
  return pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
}

namespace {
std::string NowText() { return eng::Clock::Format(eng::Clock::LocalNow()); }

// Hands back a reference to the first element, throwing when the list is empty or that element is
// null, so callers need no check of their own.
template <class List>
auto& FirstOf(List& list, const char* what) {
  if (list.empty() || !list.front()) throw std::runtime_error(std::string("the start map has no first ") + what);
  return *list.front();
}
}  // namespace

void DataManager::OnInit() {
  playerData = std::make_shared<PlayerData>();
  if (GameSetting::loginType == LoginType::local) InitPlayerDataOnLocal();
}

void DataManager::InitPlayerDataOnLocal() {
  if (!playerData) playerData = std::make_shared<PlayerData>();
  PlayerData& pd = *playerData;
  pd.offlineStartTime = NowText();
  pd.totalAdNum = 0;
  CreateBaseResources();
  pd.mapDatas = MapSystem::Instance().CreateLocalData();
  pd.quickSpotLevelDatas = CreateLocalLevelData();
  TourisSystem::Instance().ApplyDefaultRecords();
  CreateGateData();
  // Each map gets its own employee list, requested by the map's mapIndex and not by its place in
  // the list.
  for (auto& map : pd.mapDatas) map->employeeDatas = EmployeeSystem::Instance().CreateEmployeeDataList(map->mapIndex);
  pd.missionData = MissionSystem::Instance().CreateOriMissionData();
  pd.gameEventDatas = GameEventSystem::Instance().CreateOriGameEventData();
  pd.gameGainEventDatas = GameGainEventSystem::Instance().CreateOriGameGainEventData();
  pd.diamondGainPopupData = CreateLocalDiamondGainPopupData();
  pd.welfarePopupData = CreateLocalWelfarePopupData();
  AdvertisingSystem::Instance().ApplyDefaultRecords();
  AmbienceSystem::Instance().ApplyDefaultRecords();
  StallSystem::Instance().ApplyDefaultRecords();
  HospitalitySystem::Instance().ApplyDefaultRecords();
  pd.awardPopupData = CreateLocalAwardPopupData();
  pd.sponsorData = CreateSponsorData();
  pd.supervisionPopupData = CreateLocalSupervisionPopupData();
  pd.achievementDatas = AchievementSystem::Instance().CreateOriAchievementDataAll();
  pd.settingData = CreateLocalSettingData();
  pd.rankingData = CreateLocalRankingData();
  GuideRecordHooks::CreateNew();
}

// GameSetting::mapIndex is used as a list position counted from 0: with three maps, 0 to 2 are
// valid and 3 throws. playerData must already exist.
MapData& DataManager::StartMap() const {
  const int start = GameSetting::mapIndex;
  auto& maps = playerData->mapDatas;
  if (start < 0 || start >= static_cast<int>(maps.size()) || !maps[static_cast<size_t>(start)])
    throw std::runtime_error("start map at list position " + std::to_string(start) + " does not exist");
  return *maps[static_cast<size_t>(start)];
}

void DataManager::CreateBaseResources() { playerData->ResouceData = CreateLocalBaseResourceData(); }

std::shared_ptr<BaseResourceData> DataManager::CreateLocalBaseResourceData() {
  auto r = std::make_shared<BaseResourceData>();
  r->bankNoteNum = 600;
  r->diamondNum = 0;
  r->scoreNum = 0;
  return r;
}

// Every map gets its gates first, then the first gate of the start map alone is set to level 1.
// mapDatas must be filled beforehand.
void DataManager::CreateGateData() {
  for (auto& map : playerData->mapDatas) map->gateDatas = GateSystem::Instance().CreateGateDataList(map->mapIndex);
  GateSystem::SetGateToLv(FirstOf(StartMap().gateDatas, "gate"), 1);
}

void DataManager::CreateMapDataAndGateData() {
  playerData->mapDatas = MapSystem::Instance().CreateLocalData();
  CreateGateData();
  const int32_t n = static_cast<int32_t>(playerData->mapDatas.size());
  // Raised after the gates of all maps exist, and numbered from 1: three maps give 1, 2 and 3, not
  // list positions.
  for (int32_t i = 1; i <= n; ++i) EventService::Instance().CallEvent(Events::onGateChangeToNet, i);
}

std::shared_ptr<DiamondGainPopupData> DataManager::CreateLocalDiamondGainPopupData() {
  auto d = std::make_shared<DiamondGainPopupData>();
  d->currentNum = 0;
  // At most 20 ads a day at 20 diamonds each, 400 diamonds in all.
  d->maxNum = 20;
  d->GetNum = 20;
  return d;
}

std::shared_ptr<WelfarePopupData> DataManager::CreateLocalWelfarePopupData() {
  return std::make_shared<WelfarePopupData>();
}

std::shared_ptr<AwardPopupData> DataManager::CreateLocalAwardPopupData() {
  auto d = std::make_shared<AwardPopupData>();
  d->receiveCount = 0;
  // With status 1 no wait is running, so AwardSystem::OnUpdate leaves the record alone until rung
  // 0 is taken; AwardDetail::Finish then sets the status to 0 if rungs remain and writes a new
  // startTime.
  d->currentStatus = 1;
  d->startTime = NowText();
  return d;
}

std::shared_ptr<SponsorData> DataManager::CreateSponsorData() {
  auto d = std::make_shared<SponsorData>();
  d->status = 1;
  d->coolingStartTime = "0";
  return d;
}

std::shared_ptr<SupervisionPopupData> DataManager::CreateLocalSupervisionPopupData() {
  const auto& rows = RequireTable(ConfigService::Instance().supervisionConfig, "SupervisionConfig").GetDataList();
  if (rows.empty()) throw std::runtime_error("SupervisionConfig has no first row");
  auto d = std::make_shared<SupervisionPopupData>();
  // One whole cooling period ago, so the offer is due at once.
  const int64_t start = eng::Clock::UtcNowMs() - static_cast<int64_t>(rows.front().coolingTime) * 60000LL;
  d->coolingStartTime = eng::Clock::Format(eng::Clock::FromUtcMs(start));
  d->accelerationSecond = 0;
  return d;
}

std::shared_ptr<SettingData> DataManager::CreateLocalSettingData() {
  auto d = std::make_shared<SettingData>();
  d->musicStatus = 1;
  d->soundStatus = 1;
  return d;
}

std::shared_ptr<RankingData> DataManager::CreateLocalRankingData() {
  auto d = std::make_shared<RankingData>();
  d->status = 0;
  d->rank = 9999;
  d->score = 0;
  return d;
}

std::vector<std::shared_ptr<QuickSpotLevelData>> DataManager::CreateLocalLevelData() {
  return QuickSpotSystem::Instance().CreateAllLevelData();
}

// Gives plain digits below 10000 and no text above 99999999, so callers must handle an empty
// result.
std::optional<std::string> DataManager::ConvertPaperData(int32_t paperNum) {
  if (paperNum < 10000) return std::to_string(paperNum);
  if (paperNum > 99999999) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(paperNum / 10000));
  return std::string(buf) + "万";
}

}  // namespace game
