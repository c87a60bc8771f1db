// The setters that turn the server's records into the player's. Every value that indexes a
// table or a list is checked first: a bad item is dropped (or its level clamped) with a log line,
// and each setter stores its new record or lists only once they are complete.
#include <algorithm>
#include <string>
#include <vector>

#include "config/config_service.h"
#include "economy/achievement_system.h"
#include "economy/data_manager.h"
#include "economy/mission_system.h"
#include "economy/require_table.h"
#include "economy/sponsor_system.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "park/gate_system.h"
#include "park/map_system.h"
#include "tutorial/guide_system.h"

namespace game {

namespace {

PlayerData& Player() { return *DataManager::Instance().playerData; }
std::string NowText() { return eng::Clock::Format(eng::Clock::LocalNow()); }
int32_t I32(uint32_t v) { return static_cast<int32_t>(v); }

// `v` within lo..hi; a value outside is logged under `what` and clamped.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi, const std::string& what) {
  if (hi < lo) hi = lo;
  if (v >= lo && v <= hi) return v;
  const int32_t c = std::clamp(v, lo, hi);
  eng::Log::Warning("net: " + what + " " + std::to_string(v) + " out of range: clamped to " + std::to_string(c));
  return c;
}

// The list position of map number `mapIndex` among the player's maps, or -1.
int MapPosition(int32_t mapIndex) {
  const auto& maps = Player().mapDatas;
  for (size_t i = 0; i < maps.size(); ++i)
    if (maps[i] && maps[i]->mapIndex == mapIndex) return static_cast<int>(i);
  return -1;
}

// The shared scheme of the per-map messages: each entry's items go to the map its MapIndex
// names (an entry for no map of the player's, or a repeated one, is dropped with a log line);
// every map without an entry gets its default list. Nothing is stored here.
template <class Item, class Entry, class Make, class Default>
std::vector<std::vector<std::shared_ptr<Item>>> BuildPerMap(const char* what,
                                                           const google::protobuf::RepeatedPtrField<Entry>& list,
                                                           Make make, Default makeDefault) {
  const auto& maps = Player().mapDatas;
  std::vector<std::vector<std::shared_ptr<Item>>> out(maps.size());
  std::vector<bool> covered(maps.size(), false);
  for (const Entry& entry : list) {
    const int32_t mapIndex = I32(entry.mapindex());
    const int p = MapPosition(mapIndex);
    if (p < 0 || covered[static_cast<size_t>(p)]) {
      eng::Log::Warning(std::string("net: ") + what + " entry for map " + std::to_string(mapIndex) +
                        (p < 0 ? " names no map of the player: dropped" : " repeats: dropped"));
      continue;
    }
    covered[static_cast<size_t>(p)] = true;
    int32_t position = 0;
    for (const auto& item : entry.singledata()) {
      ++position;
      if (auto rec = make(entry, item, position)) out[static_cast<size_t>(p)].push_back(std::move(rec));
    }
  }
  for (size_t i = 0; i < maps.size(); ++i)
    if (!covered[i] && maps[i]) out[i] = makeDefault(maps[i]->mapIndex);
  return out;
}

template <class Item>
void StorePerMap(std::vector<std::vector<std::shared_ptr<Item>>>& lists,
                 std::vector<std::shared_ptr<Item>> MapData::*field) {
  auto& maps = Player().mapDatas;
  for (size_t i = 0; i < maps.size() && i < lists.size(); ++i)
    if (maps[i]) (*maps[i]).*field = std::move(lists[i]);
}

}  // namespace

void NetSystem::SetBaseResources(int32_t bankNoteNum, int32_t diamondNum, int32_t scoreNum) {
  auto r = std::make_shared<BaseResourceData>();
  r->bankNoteNum = bankNoteNum;
  r->diamondNum = diamondNum;
  r->scoreNum = scoreNum;
  Player().ResouceData = std::move(r);
}

void NetSystem::SetUserData(const pb_cs_account::RepUserInfo& m) {
  PlayerData& pd = Player();
  pd.userId = I32(m.sid());
  pd.userName = m.username();
  pd.avatarUrl = m.avatarlink();
  pd.isInsideAccount = m.usertype() == 1;
}

void NetSystem::SetGuideData(const pb_cs_account::RepPushFinishStatus& m) {
  auto g = std::make_shared<GuideData>();
  const uint32_t states[10] = {m.finishstatusone(),   m.finishstatustwo(),   m.finishstatusthree(), m.finishstatusfour(),
                               m.finishstatusfive(),  m.finishstatussix(),   m.finishstatusseven(), m.finishstatuseight(),
                               m.finishstatusnine(),  m.finishstatusten()};
  int32_t* fields[10] = {&g->firstEnterGameGuide, &g->employeeSystemGuide,  &g->advertisingSystemGuide,
                         &g->welfareSystemGuide,  &g->ambienceSystemGuide,  &g->quickSpotSystemGuide,
                         &g->stallSystemGuide,    &g->cultivateSystemGuide, &g->mapSystemGuide,
                         &g->hospitalitySystemGuide};
  for (int i = 0; i < 10; ++i) {
    const int32_t v = I32(states[i]);
    // 0 or less is "not unlocked"; above 3 there is no state.
    *fields[i] = v <= 0 ? 1 : Clamp(v, 1, 3, "tutorial state");
  }
  GuideSystem::Instance().OnReceiveGuideData(std::move(g));
}

void NetSystem::SetLikedData(const pb_cs_account::RepPushLikeList& m) {
  auto& list = RankingSystem::Instance().likedSidList;
  for (const auto& u : m.likeuserlist()) list.push_back(I32(u.sid()));
}

void NetSystem::SetVoiceData(const pb_cs_setting::RepVoiceSettingInfo& m) {
  auto s = std::make_shared<SettingData>();
  s->musicStatus = I32(m.voice());
  s->soundStatus = I32(m.soundeffects());
  Player().settingData = std::move(s);
}

void NetSystem::SetMissionData(const pb_cs_task_daily::RepTaskInfo& m) {
  auto d = std::make_shared<MissionData>();
  d->isFinish = false;
  d->currentID = m.taskid();
  MissionSystem& missions = MissionSystem::Instance();
  if (const config::MissionConfigData* row = missions.GetMissionRow(m.taskid())) {
    d->name = row->name;
    d->type = row->type;
    d->rewardID = row->rewardID;
    d->rewardNum = row->rewardNum;
    d->targetNum = row->targetNum;
    d->targetMapIndex = row->targetMapIndex;
    d->targetIndex = row->targetIndex;
    d->finishedNum = I32(m.completedquantity());
    missions.ReSetMissionName(*d);
  } else {
    eng::Log::Warning("net: mission " + m.taskid() + " has no table row: only its id is kept");
  }
  Player().missionData = std::move(d);
}

void NetSystem::SetMapAndGateData(const pb_cs_bag::RepMapDataInfo& m) {
  const MapSystem& mapSystem = MapSystem::Instance();
  const GateSystem& gates = GateSystem::Instance();
  std::vector<std::shared_ptr<MapData>> list;
  for (const auto& entry : m.maplist()) {
    const int32_t mapIndex = I32(entry.mapindex());
    const config::MapConfigData* row = mapSystem.GetMapConfigByIndex(mapIndex);
    if (!row) {
      eng::Log::Warning("net: map " + std::to_string(mapIndex) + " has no table row: dropped");
      continue;
    }
    auto map = std::make_shared<MapData>();
    map->mapIndex = mapIndex;
    map->name = row->SceneName;
    map->unlockScore = row->unlockScore;
    map->isUnlock = entry.isunlock() == 1 || mapIndex == 1;
    map->isCurrentMap = entry.iscurrentmap() == 1;
    for (const auto& g : entry.gatedatalist()) {
      const int32_t position = I32(g.positionindex());
      if (position < 1 || position > gates.GateCount()) {
        eng::Log::Warning("net: map " + std::to_string(mapIndex) + " gate position " + std::to_string(position) +
                          " out of range: dropped");
        continue;
      }
      auto gate = gates.CreateGateData(mapIndex, position);
      gate->status = I32(g.gatestatus());
      gate->level = I32(g.level());
      map->gateDatas.push_back(std::move(gate));
    }
    list.push_back(std::move(map));
  }
  // Repeated or missing maps and gates, levels beyond the devices and the bought marks.
  mapSystem.CheckMapList(list);
  // The facilities of a map are not part of this message; a map that stays keeps them until
  // their own messages replace them.
  for (auto& map : list)
    if (const int p = MapPosition(map->mapIndex); p >= 0) {
      const MapData& old = *Player().mapDatas[static_cast<size_t>(p)];
      map->employeeDatas = old.employeeDatas;
      map->advertisingDatas = old.advertisingDatas;
      map->ambienceDatas = old.ambienceDatas;
      map->stallDatas = old.stallDatas;
      map->hospitalityDatas = old.hospitalityDatas;
    }
  Player().mapDatas = std::move(list);
}

void NetSystem::SetUpdateTouristData(const pb_cs_bag::RepTouristInfo& m) {
  const auto& table = RequireTable(ConfigService::Instance().touristConfig, "TouristConfig");
  std::vector<std::shared_ptr<TourisData>> list;
  for (const auto& t : m.touristlist()) {
    const config::TouristConfigData* row = table.GetDataByID(t.touristid());
    if (!row || row->crossTime.empty()) {
      eng::Log::Warning("net: tourist " + t.touristid() + " has no table row: dropped");
      continue;
    }
    auto d = std::make_shared<TourisData>();
    d->id = t.touristid();
    d->level = Clamp(I32(t.touristlevel()), 0, static_cast<int32_t>(row->crossTime.size()) - 1,
                     "tourist " + t.touristid() + " level");
    d->typeIndex = row->type;
    d->skin = row->skin;
    d->notShowList = row->notShowInList;
    d->crossEarning = row->crossEarning;
    d->lvelUpNeedDiamond = row->upgradePrice;
    d->crossTime = row->crossTime[static_cast<size_t>(d->level)];
    list.push_back(std::move(d));
  }
  Player().tourisDatas = std::move(list);
}

void NetSystem::SetAchieveData(const pb_cs_bag::RepAchieveInfo& m) {
  PlayerData& pd = Player();
  if (m.achievelist().empty()) {
    pd.achievementDatas = AchievementSystem::Instance().CreateOriAchievementDataAll();
    pd.offlineMaxTime = 0;
    pd.offlineStartTime = NowText();
    return;
  }
  const auto& table = RequireTable(ConfigService::Instance().achievementConfig, "AchievementConfig");
  std::vector<std::shared_ptr<AchievementData>> list;
  for (const auto& a : m.achievelist()) {
    auto d = std::make_shared<AchievementData>();
    d->currentID = a.achieveid();
    if (a.achieveid() == "10000") {
      d->isFinish = true;
      d->type = 0;
    } else if (const config::AchievementConfigData* row = table.GetDataByID(a.achieveid())) {
      d->type = row->type;
      d->rewardTime = row->rewardTime;
      d->targetNum = row->targetNum;
    } else {
      eng::Log::Warning("net: achievement " + a.achieveid() + " has no table row: dropped");
      continue;
    }
    list.push_back(std::move(d));
  }
  pd.achievementDatas = std::move(list);
  pd.offlineMaxTime = I32(m.offlinemaxduration());
  pd.offlineStartTime = m.offlinestarttime();
}

void NetSystem::SetAwardData(const pb_cs_bag::RepReceivePrizeInfo& m) {
  auto d = std::make_shared<AwardPopupData>();
  d->receiveCount = I32(m.receivenumber());
  d->currentStatus = I32(m.currentstatus());
  d->startTime = m.timingstarttime().empty() ? NowText() : m.timingstarttime();
  d->firstRewardReceiveStatus = I32(m.rewardstatusone());
  d->secondRewardReceiveStatus = I32(m.rewardstatustwo());
  d->thirdRewardReceiveStatus = I32(m.rewardstatusthree());
  Player().awardPopupData = std::move(d);
}

void NetSystem::SetWelfareData(const pb_cs_bag::RepWelfareInfo& m) {
  auto d = std::make_shared<WelfarePopupData>();
  d->incomeDoubleSecond = I32(m.accumulateddoublingsecond());
  d->gateAccelerateSecond = I32(m.accumulatedaccelerationsecond());
  d->adsRewardCount = I32(m.accumulatedadvtimes());
  d->firstRewardReceiveStatus = I32(m.rewardstatusone());
  d->secondRewardReceiveStatus = I32(m.rewardstatustwo());
  d->thirdRewardReceiveStatus = I32(m.rewardstatusthree());
  Player().welfarePopupData = std::move(d);
}

void NetSystem::SetdiamondGainPopupData(const pb_cs_bag::RepDiamondAdvInfo& m) {
  auto d = std::make_shared<DiamondGainPopupData>();
  d->currentNum = I32(m.accumulatedadvtimes());
  d->maxNum = 20;
  d->GetNum = 20;
  Player().diamondGainPopupData = std::move(d);
}

void NetSystem::SetSuperviseData(const pb_cs_bag::RepSuperviseInfo& m) {
  auto d = std::make_shared<SupervisionPopupData>();
  d->coolingStartTime = m.coolingstarttime();
  d->accelerationSecond = I32(m.accelerationsecond());
  Player().supervisionPopupData = std::move(d);
}

void NetSystem::SetEmployeeData(const pb_cs_bag::RepStaffList& m) {
  const EmployeeSystem& employees = EmployeeSystem::Instance();
  std::vector<std::vector<std::shared_ptr<EmployeeData>>> lists(Player().mapDatas.size());
  for (const auto& s : m.stafflist()) {
    const config::EmployeeConfigData* row = employees.GetDataByID(s.staffid());
    if (!row || row->crossSpeedGain.empty()) {
      eng::Log::Warning("net: employee " + s.staffid() + " has no table row: dropped");
      continue;
    }
    const int p = MapPosition(row->mapIndex);
    if (p < 0) {
      eng::Log::Warning("net: employee " + s.staffid() + " belongs to no map of the player: dropped");
      continue;
    }
    auto d = std::make_shared<EmployeeData>();
    d->id = s.staffid();
    d->mapIndex = row->mapIndex;
    d->passagewayIndex = row->passagewayIndex;
    d->isUnlock = s.unlockstatus() != 0;
    d->level = Clamp(I32(s.stafflevel()), 1, static_cast<int32_t>(row->crossSpeedGain.size()),
                     "employee " + s.staffid() + " level");
    d->crossSpeedGain = row->crossSpeedGain[static_cast<size_t>(d->level - 1)];
    d->cultivateStatus = I32(s.trainingstatus());
    for (const auto& e : s.mountentrieslist()) d->entryList.push_back({e.entryid(), I32(e.entrylevel())});
    lists[static_cast<size_t>(p)].push_back(std::move(d));
  }
  StorePerMap(lists, &MapData::employeeDatas);
}

void NetSystem::SetSponsorData(const pb_cs_bag::RepSponsorInfo& m) {
  PlayerData& pd = Player();
  if (!pd.sponsorData) pd.sponsorData = DataManager::CreateSponsorData();
  const std::string start =
      m.coolingstarttime().empty() ? std::to_string(SponsorSystem::GetTimestamp()) : m.coolingstarttime();
  pd.sponsorData->coolingStartTime = start;
  SponsorSystem::Instance().HandleData(start);
}

void NetSystem::SetTotalAdsNumData(const pb_cs_bag::RepSignInfo& m) { Player().totalAdNum = I32(m.signnumber()); }

void NetSystem::SetAdvertisingData(const pb_cs_bag::RepAdvInvestment& m) {
  const AdvertisingSystem& boards = AdvertisingSystem::Instance();
  const AdvertisingContractSystem& contracts = AdvertisingContractSystem::Instance();
  struct Contract {
    std::string id;
    std::string image = AdvertisingData::kDefaultImage;
    int32_t countdown = 0;
  };
  std::map<int32_t, Contract> byMap;
  for (const auto& entry : m.maplist()) {
    Contract c;
    c.countdown = I32(entry.countdowntime());
    if (c.countdown != 0 && !entry.advid().empty()) {
      if (auto row = contracts.GetAdvertisingContractDataById(entry.advid())) {
        c.id = entry.advid();
        if (!row->sceneSpriteImage.empty()) c.image = row->sceneSpriteImage;
      } else {
        eng::Log::Warning("net: advertising contract " + entry.advid() + " has no table row: dropped");
        c.countdown = 0;
      }
    } else {
      c.countdown = 0;
    }
    byMap.emplace(I32(entry.mapindex()), c);
  }
  auto lists = BuildPerMap<AdvertisingData>(
      "advertising", m.maplist(),
      [&](const pb_cs_bag::AdvInvestmentData& entry, const pb_cs_bag::AdvInvestmentSingle& item,
          int32_t) -> std::shared_ptr<AdvertisingData> {
        const config::AdvertisingConfigData* row = boards.GetAdvertisingConfigDataById(item.dataid());
        if (!row) {
          eng::Log::Warning("net: advertising board " + item.dataid() + " has no table row: dropped");
          return nullptr;
        }
        const Contract& c = byMap[I32(entry.mapindex())];
        auto d = std::make_shared<AdvertisingData>();
        d->id = item.dataid();
        d->mapIndex = I32(entry.mapindex());
        d->positionIndex = row->positionIndex;
        d->unlockScore = row->unlockScore;
        d->disableBgImage = row->disableBgImage;
        d->availableBgImage = row->availableBgImage;
        d->status = I32(item.status());
        d->contractId = c.id;
        d->IsContract = !c.id.empty();
        d->contractImage = c.image;
        return d;
      },
      [&](int32_t mapIndex) { return boards.CreateAdvertisingDataList(mapIndex); });
  auto& pages = AdvertisingContractSystem::Instance().pageData;
  auto& countdowns = AdvertisingPopupData::Instance();
  for (const auto& map : Player().mapDatas) {
    if (!map) continue;
    pages[map->mapIndex] = {};
    auto it = byMap.find(map->mapIndex);
    countdowns.Set(map->mapIndex, it == byMap.end() ? 0 : it->second.countdown);
  }
  StorePerMap(lists, &MapData::advertisingDatas);
}

void NetSystem::SetAmbienceData(const pb_cs_bag::RepEnvModule& m) {
  const AmbienceSystem& ambience = AmbienceSystem::Instance();
  auto lists = BuildPerMap<AmbienceData>(
      "ambience", m.maplist(),
      [&](const pb_cs_bag::ModuleMapData& entry, const pb_cs_bag::SingleMapInfo& item,
          int32_t) -> std::shared_ptr<AmbienceData> {
        const config::AmbienceConfigData* row = ambience.GetDataByID(item.dataid());
        if (!row) {
          eng::Log::Error("ID=" + item.dataid() + "对应环境配置为空");
          return nullptr;
        }
        auto d = std::make_shared<AmbienceData>();
        d->id = item.dataid();
        d->mapIndex = I32(entry.mapindex());
        d->name = row->name;
        d->positionIndex = row->positionIndex;
        d->spriteImage = row->spriteImage;
        d->spriteBigImage = row->spriteBigImage;
        d->level = I32(item.level());
        d->status = I32(item.status());
        d->isUnlock = d->status == 2;
        return d;
      },
      [&](int32_t mapIndex) { return ambience.CreateAmbienceDataList(mapIndex); });
  StorePerMap(lists, &MapData::ambienceDatas);
}

void NetSystem::SetStallData(const pb_cs_bag::RepBoothModule& m) {
  const StallSystem& stalls = StallSystem::Instance();
  auto lists = BuildPerMap<StallData>(
      "stall", m.maplist(),
      [&](const pb_cs_bag::ModuleMapData& entry, const pb_cs_bag::SingleMapInfo& item,
          int32_t position) -> std::shared_ptr<StallData> {
        const config::StallConfigData* row = stalls.GetDataByID(item.dataid());
        if (!row) {
          eng::Log::Error("ID=" + item.dataid() + "对应摊位配置为空");
          return nullptr;
        }
        auto d = std::make_shared<StallData>();
        d->id = item.dataid();
        d->mapIndex = I32(entry.mapindex());
        d->positionIndex = position;
        d->name = row->name;
        d->level = I32(item.level());
        d->status = I32(item.status());
        d->isUnlock = d->status == 2;
        d->bubbleStatus = 0;
        return d;
      },
      [&](int32_t mapIndex) { return stalls.CreateStallDataList(mapIndex); });
  StorePerMap(lists, &MapData::stallDatas);
}

void NetSystem::SetHospitalityData(const pb_cs_bag::RepWelcomeGuestsModule& m) {
  const HospitalitySystem& posts = HospitalitySystem::Instance();
  const config::HospitalityConfig& table = posts.Table();
  auto lists = BuildPerMap<HospitalityData>(
      "hospitality", m.maplist(),
      [&](const pb_cs_bag::WelcomeGuestsData& entry, const pb_cs_bag::WelcomeGuestsSingle& item,
          int32_t position) -> std::shared_ptr<HospitalityData> {
        const config::HospitalityConfigData* row = table.GetDataByID(item.dataid());
        if (!row) {
          eng::Log::Error("ID=" + item.dataid() + "对应迎宾配置为空");
          return nullptr;
        }
        auto d = std::make_shared<HospitalityData>();
        d->id = item.dataid();
        d->mapIndex = I32(entry.mapindex());
        d->positionIndex = position;
        d->name = row->name;
        d->unlockScore = row->unlockScore;
        d->arrangeTimes = row->arrangeTimes;
        d->accelerate = row->accelerate;
        d->adReduceTime = row->adReduceTime;
        d->spriteImage = row->spriteImage;
        d->status = I32(item.status());
        d->countdown = I32(item.countdowntime());
        // A post that was set up (arranging, ready or completed) keeps its crossing bonus.
        d->isUnlock = d->status >= 2 && d->status <= 4;
        return d;
      },
      [&](int32_t mapIndex) { return posts.CreateHospitalityDataList(mapIndex); });
  StorePerMap(lists, &MapData::hospitalityDatas);
}

void NetSystem::SetLevelData(const pb_cs_level::RepLevelInfo& m) {
  const auto& levels = RequireTable(ConfigService::Instance().quickspotConfig, "QuickspotConfig");
  const auto& props = RequireTable(ConfigService::Instance().quickspotPropConfig, "QuickspotPropConfig");
  std::vector<std::shared_ptr<QuickSpotLevelData>> list;
  for (const auto& l : m.levellist()) {
    const config::QuickspotConfigData* row = levels.GetDataByID(l.levelid());
    if (!row) {
      eng::Log::Warning("net: mini-game level " + l.levelid() + " has no table row: dropped");
      continue;
    }
    auto d = std::make_shared<QuickSpotLevelData>();
    d->id = l.levelid();
    d->name = row->LevelsName;
    d->stateNum = I32(l.levelstatus());
    for (const auto& p : l.propbaglist()) {
      const config::QuickspotPropConfigData* prow = props.GetDataByID(p.propbagid());
      if (!prow) {
        eng::Log::Warning("net: mini-game prop " + p.propbagid() + " has no table row: dropped");
        continue;
      }
      auto pd = std::make_shared<QuickSpotPropData>();
      pd->id = p.propbagid();
      pd->isCollected = true;
      pd->propName = prow->propName;
      pd->imagePath = prow->imagePath;
      pd->propTip = prow->propTip;
      d->quickSpotPropDatas.push_back(std::move(pd));
    }
    list.push_back(std::move(d));
  }
  Player().quickSpotLevelDatas = std::move(list);
}

}  // namespace game
