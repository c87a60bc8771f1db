// The setters that turn the server's records into the player's. Every value that indexes a
// table or a list is checked first: a bad item is dropped (or its level clamped) with a log line,
// and each setter stores its new record or lists only once they are complete. The records of
// the facilities, the maps, the tourists and the levels go, checked, to the system that owns them,
// which stores them.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/config_service.h"
#include "economy/achievement_system.h"
#include "economy/award_system.h"
#include "economy/data_manager.h"
#include "economy/guide_record_hooks.h"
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
#include "minigame/quick_spot_system.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "park/gate_system.h"
#include "park/map_system.h"
#include "park/touris_system.h"

namespace game {

namespace {

// Local time as text, used where the server gives no start for the offline period or the timed
// prizes. The sponsor record uses a numeric timestamp instead.
std::string NowText() { return eng::Clock::Format(eng::Clock::LocalNow()); }
// An identifier (a user's sid) keeps its 32 bits: it is only compared and sent back.
int32_t Bits(uint32_t v) { return static_cast<int32_t>(v); }
// A number that only indexes or names (a map number, a gate position): above the signed range it
// reads as the largest value, which no table has, instead of turning negative.
int32_t Saturated(uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX)); }

// A number from the wire within lo..hi; one outside is logged under `what` and clamped, so a
// count never turns negative and a level above the top reads as the top.
int32_t InRange(uint32_t v, int32_t lo, int32_t hi, const std::string& what) {
  // Crossed bounds come from a short table row and are repaired here, since std::clamp is
  // undefined for them. A stall row without earnings gives lo 1 and hi 0: hi becomes 1 and the
  // level reads 1.
  if (hi < lo) hi = lo;
  // The comparison is made in 64 bits so that the unsigned wire value and the signed bounds both
  // keep their meaning. With bounds 0 and 2, 4294967295 is above the top and gives 2; cast to
  // int32_t first, it would be -1 and give 0.
  const int64_t wide = v;
  if (wide >= lo && wide <= hi) return static_cast<int32_t>(wide);
  const auto c = static_cast<int32_t>(std::clamp<int64_t>(wide, lo, hi));
  eng::Log::Warning("net: " + what + " " + std::to_string(v) + " out of range: clamped to " + std::to_string(c));
  return c;
}
// A count or a number of seconds: 0 up to the largest the records hold.
int32_t Count(uint32_t v, const std::string& what) { return InRange(v, 0, INT32_MAX, what); }
// A taken / not taken mark.
int32_t Mark(uint32_t v, const std::string& what) { return InRange(v, 0, 1, what); }
// The status of an item that is locked (0), offered (1) or unlocked (2).
int32_t ItemStatus(uint32_t v, const std::string& what) { return InRange(v, 0, 2, what + " status"); }

// The list position of map number `mapIndex` among the player's maps, or -1.
int MapPosition(int32_t mapIndex) {
  // Skips null entries and returns the first match. It reads the maps as they are now, so the
  // player's maps must be in place before a per-map message or the employee list is handled: with
  // no maps each lookup gives -1 and the item is dropped.
  const auto& maps = Player()->mapDatas;
  for (size_t i = 0; i < maps.size(); ++i)
    if (maps[i] && maps[i]->mapIndex == mapIndex) return static_cast<int>(i);
  return -1;
}

// The shared scheme of the per-map messages: each entry's items go to the map its MapIndex
// names (an entry for no map of the player's, or a repeated one, is dropped with a log line); a
// map without an entry is left without a list, for its system's default. Nothing is stored here.
template <class Item, class Entry, class Make>
facility::MapRecordLists<Item> BuildPerMap(const char* what, const google::protobuf::RepeatedPtrField<Entry>& list,
                                           Make make) {
  // The result has one optional list for each map, in the order of mapDatas. With maps 1, 2 and 3
  // held and entries for 2, 2 and 9, the first entry fills position 1, the second is dropped as a
  // repeat and the third as unknown; positions 0 and 2 stay without a list.
  const auto& maps = Player()->mapDatas;
  facility::MapRecordLists<Item> out(maps.size());
  for (const Entry& entry : list) {
    const int32_t mapIndex = Saturated(entry.mapindex());
    const int p = MapPosition(mapIndex);
    if (p < 0 || out[static_cast<size_t>(p)]) {
      eng::Log::Warning(std::string("net: ") + what + " entry for map " + std::to_string(mapIndex) +
                        (p < 0 ? " names no map of the player: dropped" : " repeats: dropped"));
      continue;
    }
    // The list is created before its items are read. An entry whose items are all dropped thus
    // leaves an empty list, not a missing one, and a later entry for the same map counts as a
    // repeat.
    auto& items = out[static_cast<size_t>(p)].emplace();
    int32_t position = 0;
    for (const auto& item : entry.singledata()) {
      // Counted before make runs, so a dropped item keeps its place: if the second of three is
      // unknown, the third still gets position 3. Stalls and hospitality posts take this number as
      // their positionIndex.
      ++position;
      if (auto rec = make(entry, item, position)) items.push_back(std::move(rec));
    }
  }
  return out;
}

}  // namespace

// A fresh record replaces the old one whole, so a holder of the earlier shared_ptr keeps seeing
// the old balances. A balance of 3000000000 is logged and stored as 2147483647.
void NetSystem::SetBaseResources(uint32_t bankNoteNum, uint32_t diamondNum, uint32_t scoreNum) {
  // The balances are signed 32-bit and never negative (MainManager saturates at INT32_MAX).
  auto r = std::make_shared<BaseResourceData>();
  r->bankNoteNum = Count(bankNoteNum, "banknotes");
  r->diamondNum = Count(diamondNum, "diamonds");
  r->scoreNum = Count(scoreNum, "score");
  Player()->ResouceData = std::move(r);
}

// Written straight into the existing PlayerData, since no value here is rejected. Only user type 1
// counts as an inside account.
void NetSystem::SetUserData(const pb_cs_account::RepUserInfo& m) {
  PlayerData& pd = *Player();
  pd.userId = Bits(m.sid());
  pd.userName = m.username();
  pd.avatarUrl = m.avatarlink();
  pd.isInsideAccount = m.usertype() == 1;
}

void NetSystem::SetGuideData(const pb_cs_account::RepPushFinishStatus& m) {
  auto g = std::make_shared<GuideData>();
  // states and fields are paired by position, so both must keep the same order, which is also that
  // of NetSender::ReqFinishStatus.
  const uint32_t states[10] = {m.finishstatusone(),   m.finishstatustwo(),   m.finishstatusthree(), m.finishstatusfour(),
                               m.finishstatusfive(),  m.finishstatussix(),   m.finishstatusseven(), m.finishstatuseight(),
                               m.finishstatusnine(),  m.finishstatusten()};
  int32_t* fields[10] = {&g->firstEnterGameGuide, &g->employeeSystemGuide,  &g->advertisingSystemGuide,
                         &g->welfareSystemGuide,  &g->ambienceSystemGuide,  &g->quickSpotSystemGuide,
                         &g->stallSystemGuide,    &g->cultivateSystemGuide, &g->mapSystemGuide,
                         &g->hospitalitySystemGuide};
  // The signed test comes first because InRange sees an unsigned number: it would clamp 4294967295
  // to 3, whereas read as signed this is -1 and gives 1. Likewise 0 gives 1 without a log line, 2
  // stays 2, and 7 is logged and gives 3.
  for (int i = 0; i < 10; ++i) {
    // 0 (or, read as signed, less) is "not unlocked"; above 3 there is no state.
    const int32_t v = Bits(states[i]);
    *fields[i] = v <= 0 ? 1 : InRange(states[i], 1, 3, "tutorial state");
  }
  GuideRecordHooks::Receive(std::move(g));
}

void NetSystem::SetLikedData(const pb_cs_account::RepPushLikeList& m) {
  // The server's list is today's whole list: it replaces the one held, each player once.
  std::vector<int32_t> list;
  // With 5, 5 and 7 from the server and 7 and 9 given here, the result is 5, 7, 9: the server's
  // order first, then the local likes it lacks.
  for (const auto& u : m.likeuserlist())
    if (std::find(list.begin(), list.end(), Bits(u.sid())) == list.end()) list.push_back(Bits(u.sid()));
  // Likes given here that the server may not have taken yet stay given.
  for (const auto* own : {&heldLikes_, &likesSentAfterLogin_})
    for (int32_t sid : *own)
      if (std::find(list.begin(), list.end(), sid) == list.end()) list.push_back(sid);
  RankingSystem::Instance().likedSidList = std::move(list);
}

void NetSystem::SetVoiceData(const pb_cs_setting::RepVoiceSettingInfo& m) {
  auto s = std::make_shared<SettingData>();
  s->musicStatus = InRange(m.voice(), 0, 2, "music setting");
  s->soundStatus = InRange(m.soundeffects(), 0, 2, "sound setting");
  Player()->settingData = std::move(s);
}

void NetSystem::SetMissionData(const pb_cs_task_daily::RepTaskInfo& m) {
  auto d = std::make_shared<MissionData>();
  d->isFinish = false;
  d->currentID = m.taskid();
  MissionSystem& missions = MissionSystem::Instance();
  // The row supplies all but the id and the progress. Without a row the record is still installed
  // with its other fields at their defaults, and the received progress is not taken over.
  if (const config::MissionConfigData* row = missions.GetMissionRow(m.taskid())) {
    d->name = row->name;
    d->type = row->type;
    d->rewardID = row->rewardID;
    d->rewardNum = row->rewardNum;
    d->targetNum = row->targetNum;
    d->targetMapIndex = row->targetMapIndex;
    d->targetIndex = row->targetIndex;
    d->finishedNum = Count(m.completedquantity(), "mission progress");
    missions.ReSetMissionName(*d);
  } else {
    eng::Log::Warning("net: mission " + m.taskid() + " has no table row: only its id is kept");
  }
  Player()->missionData = std::move(d);
}

// Builds the maps and their gates in a local list, has MapSystem check it and only then hands it
// over. The per-map setters and SetEmployeeData look up their places among the player's maps, so
// the maps must be stored before those messages are handled.
void NetSystem::SetMapAndGateData(const pb_cs_bag::RepMapDataInfo& m) {
  const MapSystem& mapSystem = MapSystem::Instance();
  const GateSystem& gates = GateSystem::Instance();
  std::vector<std::shared_ptr<MapData>> list;
  for (const auto& entry : m.maplist()) {
    const int32_t mapIndex = Saturated(entry.mapindex());
    const config::MapConfigData* row = mapSystem.GetMapConfigByIndex(mapIndex);
    if (!row) {
      eng::Log::Warning("net: map " + std::to_string(mapIndex) + " has no table row: dropped");
      continue;
    }
    auto map = std::make_shared<MapData>();
    map->mapIndex = mapIndex;
    map->name = row->SceneName;
    map->unlockScore = row->unlockScore;
    // Map 1 is open whatever the server says; for the other maps only the value 1 unlocks.
    map->isUnlock = entry.isunlock() == 1 || mapIndex == 1;
    map->isCurrentMap = entry.iscurrentmap() == 1;
    for (const auto& g : entry.gatedatalist()) {
      const int32_t position = Saturated(g.positionindex());
      if (position < 1 || position > gates.GateCount()) {
        eng::Log::Warning("net: map " + std::to_string(mapIndex) + " gate position " + std::to_string(position) +
                          " out of range: dropped");
        continue;
      }
      // CreateGateData gives the gate its starting values for this map and position; the server's
      // status and level then overwrite two of them.
      auto gate = gates.CreateGateData(mapIndex, position);
      // The gate list check below clamps the level to the devices and reads any status but 0 as opened.
      gate->status = Saturated(g.gatestatus());
      gate->level = Saturated(g.level());
      map->gateDatas.push_back(std::move(gate));
    }
    list.push_back(std::move(map));
  }
  // Repeated or missing maps and gates, levels beyond the devices and the bought marks.
  mapSystem.CheckMapList(list);
  mapSystem.ApplyRecords(std::move(list));
}

void NetSystem::SetUpdateTouristData(const pb_cs_bag::RepTouristInfo& m) {
  const auto& table = RequireTable(ConfigService::Instance().touristConfig, "TouristConfig");
  std::vector<std::shared_ptr<TourisData>> list;
  for (const auto& t : m.touristlist()) {
    const config::TouristConfigData* row = table.GetDataByID(t.touristid());
    // A row without crossing times is treated like a missing one: the level indexes crossTime, and
    // an empty list has no valid index.
    if (!row || row->crossTime.empty()) {
      eng::Log::Warning("net: tourist " + t.touristid() + " has no table row: dropped");
      continue;
    }
    auto d = std::make_shared<TourisData>();
    d->id = t.touristid();
    // Levels count from 0 here. With three crossing times the range is 0 to 2, so a received 5
    // becomes 2 and reads crossTime[2] below.
    d->level = InRange(t.touristlevel(), 0, static_cast<int32_t>(row->crossTime.size()) - 1,
                     "tourist " + t.touristid() + " level");
    d->typeIndex = row->type;
    d->skin = row->skin;
    d->notShowList = row->notShowInList;
    d->crossEarning = row->crossEarning;
    d->lvelUpNeedDiamond = row->upgradePrice;
    d->crossTime = row->crossTime[static_cast<size_t>(d->level)];
    list.push_back(std::move(d));
  }
  TourisSystem::Instance().ApplyRecords(std::move(list));
}

void NetSystem::SetAchieveData(const pb_cs_bag::RepAchieveInfo& m) {
  PlayerData& pd = *Player();
  // An empty list is treated as a fresh start: the default achievements are created, the offline
  // cap is 0 and the offline period begins now. The offline values in the message are not read in
  // this case.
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
    // This id is accepted before the table is asked, as a finished achievement of type 0, so it
    // needs no row. Its reward time and target keep their defaults.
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
  pd.offlineMaxTime = Count(m.offlinemaxduration(), "offline cap");
  pd.offlineStartTime = m.offlinestarttime();
}

void NetSystem::SetAwardData(const pb_cs_bag::RepReceivePrizeInfo& m) {
  auto d = std::make_shared<AwardPopupData>();
  // Rungs taken run from none to every row of the prize table.
  d->receiveCount = InRange(m.receivenumber(), 0, AwardSystem::Instance().RowCount(), "timed prizes taken");
  d->currentStatus = Mark(m.currentstatus(), "timed prize status");
  // Without a start from the server the timing begins now. The marks around it accept 0 and 1, so
  // a milestone of 2 is logged and stored as 1.
  d->startTime = m.timingstarttime().empty() ? NowText() : m.timingstarttime();
  d->firstRewardReceiveStatus = Mark(m.rewardstatusone(), "timed prize milestone 1");
  d->secondRewardReceiveStatus = Mark(m.rewardstatustwo(), "timed prize milestone 2");
  d->thirdRewardReceiveStatus = Mark(m.rewardstatusthree(), "timed prize milestone 3");
  Player()->awardPopupData = std::move(d);
}

void NetSystem::SetWelfareData(const pb_cs_bag::RepWelfareInfo& m) {
  auto d = std::make_shared<WelfarePopupData>();
  d->incomeDoubleSecond = Count(m.accumulateddoublingsecond(), "welfare income seconds");
  d->gateAccelerateSecond = Count(m.accumulatedaccelerationsecond(), "welfare gate seconds");
  d->adsRewardCount = Count(m.accumulatedadvtimes(), "welfare ads");
  d->firstRewardReceiveStatus = Mark(m.rewardstatusone(), "welfare milestone 1");
  d->secondRewardReceiveStatus = Mark(m.rewardstatustwo(), "welfare milestone 2");
  d->thirdRewardReceiveStatus = Mark(m.rewardstatusthree(), "welfare milestone 3");
  Player()->welfarePopupData = std::move(d);
}

void NetSystem::SetdiamondGainPopupData(const pb_cs_bag::RepDiamondAdvInfo& m) {
  auto d = std::make_shared<DiamondGainPopupData>();
  // The limit is set before the count because the count is clamped to it: 25 ads today are stored
  // as 20. It is fixed here and not read from the message.
  d->maxNum = 20;
  d->currentNum = InRange(m.accumulatedadvtimes(), 0, d->maxNum, "diamond ads today");
  d->GetNum = 20;
  Player()->diamondGainPopupData = std::move(d);
}

void NetSystem::SetSuperviseData(const pb_cs_bag::RepSuperviseInfo& m) {
  auto d = std::make_shared<SupervisionPopupData>();
  d->coolingStartTime = m.coolingstarttime();
  d->accelerationSecond = Count(m.accelerationsecond(), "supervision seconds");
  Player()->supervisionPopupData = std::move(d);
}

void NetSystem::SetEmployeeData(const pb_cs_bag::RepStaffList& m) {
  const EmployeeSystem& employees = EmployeeSystem::Instance();
  // The message holds every employee: a map it names none for has none.
  facility::MapRecordLists<EmployeeData> lists(Player()->mapDatas.size(), std::vector<std::shared_ptr<EmployeeData>>{});
  for (const auto& s : m.stafflist()) {
    const config::EmployeeConfigData* row = employees.GetDataByID(s.staffid());
    if (!row || row->crossSpeedGain.empty()) {
      eng::Log::Warning("net: employee " + s.staffid() + " has no table row: dropped");
      continue;
    }
    // The map comes from the table row and not from the message. An employee whose map the player
    // lacks has no list to go into.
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
    // Levels count from 1 here, hence the level - 1 below. With five gains, a received 0 becomes 1
    // and reads crossSpeedGain[0], and 9 becomes 5 and reads crossSpeedGain[4]. The row test above
    // ensures that there is at least one gain.
    d->level = InRange(s.stafflevel(), 1, static_cast<int32_t>(row->crossSpeedGain.size()),
                     "employee " + s.staffid() + " level");
    d->crossSpeedGain = row->crossSpeedGain[static_cast<size_t>(d->level - 1)];
    d->cultivateStatus = InRange(s.trainingstatus(), 0, 2, "employee " + s.staffid() + " training");
    for (const auto& e : s.mountentrieslist()) {
      const config::EntryConfigData* entry = employees.EntryTable().GetDataByID(e.entryid());
      // A bad trait is dropped alone and the employee stays. Grades count from 0, unlike the
      // employee's level, so three gains allow 0 to 2.
      if (!entry || entry->EntryGain.empty()) {
        eng::Log::Warning("net: employee " + s.staffid() + " trait " + e.entryid() + " has no table row: dropped");
        continue;
      }
      // The grade indexes the trait's gains (B, A, S).
      d->entryList.push_back({e.entryid(), InRange(e.entrylevel(), 0, static_cast<int32_t>(entry->EntryGain.size()) - 1,
                                                   "employee " + s.staffid() + " trait " + e.entryid() + " grade")});
    }
    // The optional needs no test because each map was given an empty list at the start; a result
    // of BuildPerMap would need one.
    lists[static_cast<size_t>(p)]->push_back(std::move(d));
  }
  EmployeeSystem::Instance().ApplyRecords(std::move(lists));
}

// Changes the held record in place and creates one only when it is missing. An empty start becomes
// the present timestamp in digits, and the same text is both stored and passed to HandleData, so
// the two agree.
void NetSystem::SetSponsorData(const pb_cs_bag::RepSponsorInfo& m) {
  PlayerData& pd = *Player();
  if (!pd.sponsorData) pd.sponsorData = DataManager::CreateSponsorData();
  const std::string start =
      m.coolingstarttime().empty() ? std::to_string(SponsorSystem::GetTimestamp()) : m.coolingstarttime();
  pd.sponsorData->coolingStartTime = start;
  SponsorSystem::Instance().HandleData(start);
}

void NetSystem::SetTotalAdsNumData(const pb_cs_bag::RepSignInfo& m) { Player()->totalAdNum = Count(m.signnumber(), "contracts signed"); }

// Goes over the map entries twice. A contract and its countdown belong to the map, so the first
// pass settles one Contract per map number, and the second builds the boards and copies their
// map's contract into each. The countdowns are passed to ApplyRecords beside the boards, not
// inside them.
void NetSystem::SetAdvertisingData(const pb_cs_bag::RepAdvInvestment& m) {
  const AdvertisingSystem& boards = AdvertisingSystem::Instance();
  const AdvertisingContractSystem& contracts = AdvertisingContractSystem::Instance();
  // The defaults describe a map without a contract: no id, the default picture and nothing to
  // count down.
  struct Contract {
    std::string id;
    std::string image = AdvertisingData::kDefaultImage;
    int32_t countdown = 0;
  };
  std::map<int32_t, Contract> byMap;
  for (const auto& entry : m.maplist()) {
    Contract c;
    c.countdown = Count(entry.countdowntime(), "contract countdown");
    // A contract needs both a countdown and an id with a table row. Otherwise the id stays empty
    // and the countdown is set to 0, so an id and a non-zero countdown occur together or not at
    // all: an entry with 600 and no id ends with 0 and no id.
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
    // emplace keeps the first contract when a map number repeats, matching BuildPerMap, which
    // keeps the first entry's boards. Boards and contract thus come from the same entry.
    byMap.emplace(Saturated(entry.mapindex()), c);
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
        // The first pass stored a contract for each entry under the same saturated number, so this
        // lookup finds one and inserts nothing.
        const Contract& c = byMap[Saturated(entry.mapindex())];
        auto d = std::make_shared<AdvertisingData>();
        d->id = item.dataid();
        d->mapIndex = Saturated(entry.mapindex());
        d->positionIndex = row->positionIndex;
        d->unlockScore = row->unlockScore;
        d->disableBgImage = row->disableBgImage;
        d->availableBgImage = row->availableBgImage;
        d->status = ItemStatus(item.status(), "advertising board " + item.dataid());
        d->contractId = c.id;
        d->IsContract = !c.id.empty();
        d->contractImage = c.image;
        return d;
      });
  std::map<int32_t, int32_t> countdowns;
  for (const auto& [mapIndex, c] : byMap) countdowns.emplace(mapIndex, c.countdown);
  AdvertisingSystem::Instance().ApplyRecords(std::move(lists), countdowns);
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
        d->mapIndex = Saturated(entry.mapindex());
        d->name = row->name;
        d->positionIndex = row->positionIndex;
        d->spriteImage = row->spriteImage;
        d->spriteBigImage = row->spriteBigImage;
        const std::string who = "environment item " + item.dataid();
        d->level = InRange(item.level(), 0, AmbienceSystem::kTopLevel, who + " level");
        d->status = ItemStatus(item.status(), who);
        // Derived from the clamped status: 1 is offered but not unlocked, while a received 7 has
        // become 2 and so counts as unlocked.
        d->isUnlock = d->status == 2;
        return d;
      });
  AmbienceSystem::Instance().ApplyRecords(std::move(lists));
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
        d->mapIndex = Saturated(entry.mapindex());
        // A stall's place is its place in the message, counted from 1, and not a table value as
        // for environment items.
        d->positionIndex = position;
        d->name = row->name;
        // A stall is at level 1 from the start; its top is the last level the row pays for.
        const std::string who = "stall " + item.dataid();
        // A row may hold fewer earnings than kTopLevel. With two earnings the level cannot exceed
        // 2, even if kTopLevel is higher.
        const auto top = static_cast<int32_t>(std::min<size_t>(StallSystem::kTopLevel, row->earnings.size()));
        d->level = InRange(item.level(), 1, top, who + " level");
        d->status = ItemStatus(item.status(), who);
        d->isUnlock = d->status == 2;
        d->bubbleStatus = 0;
        return d;
      });
  StallSystem::Instance().ApplyRecords(std::move(lists));
}

// Posts differ from boards, environment items and stalls: they have five statuses instead of
// three, a countdown of their own, and isUnlock set for statuses 2, 3 and 4. A received status of
// 6 is clamped to 4 and so counts as set up.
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
        d->mapIndex = Saturated(entry.mapindex());
        d->positionIndex = position;
        d->name = row->name;
        d->unlockScore = row->unlockScore;
        d->arrangeTimes = row->arrangeTimes;
        d->accelerate = row->accelerate;
        d->adReduceTime = row->adReduceTime;
        d->spriteImage = row->spriteImage;
        // Not offered (0), offered (1), arranging (2), ready (3), completed (4); the hours left
        // never exceed the set-up's own.
        const std::string who = "hospitality post " + item.dataid();
        d->status = InRange(item.status(), 0, 4, who + " status");
        d->countdown = InRange(item.countdowntime(), 0, HospitalitySystem::HoursToSeconds(row->arrangeTimes),
                               who + " countdown");
        // A post that was set up (arranging, ready or completed) keeps its crossing bonus.
        d->isUnlock = d->status >= 2 && d->status <= 4;
        return d;
      });
  HospitalitySystem::Instance().ApplyRecords(std::move(lists));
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
    d->stateNum = Mark(l.levelstatus(), "mini-game level " + l.levelid() + " status");
    // Unknown props are dropped one by one and the level is kept, so it can end up with fewer
    // props than were sent.
    for (const auto& p : l.propbaglist()) {
      const config::QuickspotPropConfigData* prow = props.GetDataByID(p.propbagid());
      if (!prow) {
        eng::Log::Warning("net: mini-game prop " + p.propbagid() + " has no table row: dropped");
        continue;
      }
      auto pd = std::make_shared<QuickSpotPropData>();
      pd->id = p.propbagid();
      // Being listed is enough: no flag is read from the message.
      pd->isCollected = true;
      pd->propName = prow->propName;
      pd->imagePath = prow->imagePath;
      pd->propTip = prow->propTip;
      d->quickSpotPropDatas.push_back(std::move(pd));
    }
    list.push_back(std::move(d));
  }
  QuickSpotSystem::Instance().ApplyRecords(std::move(list));
}

}  // namespace game
