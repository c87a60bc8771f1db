/*
 * Packs the player's records into protobuf messages and sends each under its command number
 * through NetSender::Send, which hands the bytes to sink or to the session's socket. Null records
 * in a list are left out. The per-map facility uploads share two helpers in a fixed order:
 * HasFirst must accept the list before MapBody, which reads the first record unchecked.
 */
#include "net/net_sender.h"

#include "engine/log.h"
#include "facilities/advertising_contract_system.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_login.pb.h"
#include "pb_cs_mining.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace game {

namespace {
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t B(bool v) { return v ? 1u : 0u; }
// Every per-map upload names one map; without a first record there is none to name.
template <class List>
bool HasFirst(const List& list, int32_t cmd) {
  // Only the first record is tested here; null ones further back are skipped by MapBody.
  if (!list.empty() && list.front()) return true;
  eng::Log::Warning("net: upload " + std::to_string(cmd) + " of an empty map list: not sent");
  return false;
}
// The per-map uploads share one layout: one map entry, named by the first record's map, with an
// item per record; fill sets what the kind's items carry beside the id and status.
template <class Msg, class List, class Fill>
Msg MapBody(const List& list, Fill fill) {
  // Needs a list that HasFirst accepted. The map is read from the first record only, so the list
  // must belong to one map: three records whose first is on map 2 give one entry for map 2 with
  // three items, wherever the other two belong.
  Msg m;
  auto* e = m.add_maplist();
  e->set_mapindex(U(list.front()->mapIndex));
  for (const auto& d : list) {
    if (!d) continue;
    auto* s = e->add_singledata();
    s->set_dataid(d->id);
    s->set_status(U(d->status));
    fill(*s, *d);
  }
  return m;
}
// The prize and welfare uploads carry the same three reward states.
template <class Msg, class Data>
void SetRewardStatuses(Msg& m, const Data& d) {
  m.set_rewardstatusone(U(d.firstRewardReceiveStatus));
  m.set_rewardstatustwo(U(d.secondRewardReceiveStatus));
  m.set_rewardstatusthree(U(d.thirdRewardReceiveStatus));
}
}  // namespace

// The bytes are a view into body, which the callers pass as a temporary, so they are valid only
// until this call returns: a sink that keeps them must copy. With sink set the socket gets
// nothing; with neither, the request is dropped without a log line.
void NetSender::Send(int32_t cmd, const std::string& body) {
  std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(body.data()), body.size()};
  if (sink) {
    sink(cmd, bytes);
    return;
  }
  if (auto& socket = NetSystem::Instance().socketBase) socket->Send(cmd, bytes);
}

// sdkid is the same constant for each login; the other values go out as given, empty strings
// included.
void NetSender::ReqLogin(const std::string& username, int32_t plantform, const std::string& code,
                         const std::string& anonymousCode, int32_t isReconnect) {
  pb_cs_login::ReqLogin m;
  m.set_sdkid(pb_cs_login::Test);
  m.set_user(username);
  m.set_platform(U(plantform));
  m.set_code(code);
  m.set_anonymouscode(anonymousCode);
  m.set_isreconnect(U(isReconnect));
  Send(100, m.SerializeAsString());
}

void NetSender::ReqUpdateUserInfo(const std::string& nickName, const std::string& avatarUrl) {
  pb_cs_account::ReqUpdatePlayerInfo m;
  m.set_username(nickName);
  m.set_avatarlink(avatarUrl);
  Send(203, m.SerializeAsString());
}

// The ten numbered fields are paired by hand with the guides, in the same order as in
// NetSystem::SetGuideData. Changing the pairing on one side alone would bring one guide's state
// back under another.
void NetSender::ReqFinishStatus(const GuideData& g) {
  pb_cs_account::ReqUpdateFinishStatus m;
  m.set_finishstatusone(U(g.firstEnterGameGuide));
  m.set_finishstatustwo(U(g.employeeSystemGuide));
  m.set_finishstatusthree(U(g.advertisingSystemGuide));
  m.set_finishstatusfour(U(g.welfareSystemGuide));
  m.set_finishstatusfive(U(g.ambienceSystemGuide));
  m.set_finishstatussix(U(g.quickSpotSystemGuide));
  m.set_finishstatusseven(U(g.stallSystemGuide));
  m.set_finishstatuseight(U(g.cultivateSystemGuide));
  m.set_finishstatusnine(U(g.mapSystemGuide));
  m.set_finishstatusten(U(g.hospitalitySystemGuide));
  Send(221, m.SerializeAsString());
}

void NetSender::ReqUpdateLikeInfo(int32_t targetSid) {
  pb_cs_account::ReqUpdateLikeInfo m;
  m.set_likesid(U(targetSid));
  Send(222, m.SerializeAsString());
}

void NetSender::ReqVoiceSetting(int32_t musicStatus, int32_t soundStatus) {
  pb_cs_setting::ReqUpdateVoiceSetting m;
  m.set_voice(U(musicStatus));
  m.set_soundeffects(U(soundStatus));
  Send(311, m.SerializeAsString());
}

// The id and the progress are enough, as SetMissionData looks up the name, type, reward and target
// by the id.
void NetSender::ReqMission(const MissionData& d) {
  pb_cs_task_daily::ReqUpdateTaskInfo m;
  m.set_taskid(d.currentID);
  m.set_completedquantity(U(d.finishedNum));
  Send(810, m.SerializeAsString());
}

void NetSender::ReqBaseResources(int32_t bankNoteName, int32_t diamondNum, int32_t scoreNum) {
  pb_cs_bag::ReqUpdateBagInfo m;
  m.set_banknotenum(U(bankNoteName));
  m.set_diamondnum(U(diamondNum));
  m.set_scorenum(U(scoreNum));
  Send(1411, m.SerializeAsString());
}

// Sends one map per request although the message holds a list. A map without gates still goes out,
// with an empty gate list. The name and the unlock score stay behind because SetMapAndGateData
// takes them from the map table.
void NetSender::ReqMapData(const MapData& map) {
  pb_cs_bag::ReqUpdateMapDataInfo m;
  auto* e = m.add_maplist();
  e->set_mapindex(U(map.mapIndex));
  e->set_isunlock(B(map.isUnlock));
  e->set_iscurrentmap(B(map.isCurrentMap));
  for (const auto& gate : map.gateDatas) {
    if (!gate) continue;
    auto* g = e->add_gatedatalist();
    g->set_mapindex(U(gate->mapIndex));
    g->set_positionindex(U(gate->positionIndex));
    g->set_level(U(gate->level));
    g->set_gatestatus(U(gate->status));
  }
  Send(1412, m.SerializeAsString());
}

void NetSender::ReqTouristInfo(const std::vector<std::shared_ptr<TourisData>>& list) {
  if (list.empty()) return;
  pb_cs_bag::ReqUpdateTouristInfo m;
  for (const auto& t : list) {
    if (!t) continue;
    auto* e = m.add_touristlist();
    e->set_touristid(t->id);
    e->set_touristlevel(U(t->level));
  }
  Send(1413, m.SerializeAsString());
}

// An empty list is still sent, unlike in ReqTouristInfo, because the offline cap travels in the
// same message.
void NetSender::ReqAchieveInfo(int32_t offlineMaxTime, const std::vector<std::shared_ptr<AchievementData>>& list) {
  pb_cs_bag::ReqUpdateAchieveInfo m;
  m.set_offlinemaxduration(U(offlineMaxTime));
  for (const auto& a : list)
    if (a) m.add_achievelist()->set_achieveid(a->currentID);
  Send(1510, m.SerializeAsString());
}

void NetSender::ReqReceivePrizeInfo(const AwardPopupData& d) {
  pb_cs_bag::ReqUpdateReceivePrizeInfo m;
  m.set_receivenumber(U(d.receiveCount));
  m.set_currentstatus(U(d.currentStatus));
  m.set_timingstarttime(d.startTime);
  SetRewardStatuses(m, d);
  Send(1511, m.SerializeAsString());
}

void NetSender::ReqWelfareInfo(const WelfarePopupData& d) {
  pb_cs_bag::ReqUpdateWelfareInfo m;
  m.set_accumulateddoublingsecond(U(d.incomeDoubleSecond));
  m.set_accumulatedaccelerationsecond(U(d.gateAccelerateSecond));
  m.set_accumulatedadvtimes(U(d.adsRewardCount));
  SetRewardStatuses(m, d);
  Send(1512, m.SerializeAsString());
}

void NetSender::ReqDiamondAdvInfo(int32_t advTimes) {
  pb_cs_bag::ReqUpdateDiamondAdvInfo m;
  m.set_accumulatedadvtimes(U(advTimes));
  Send(1513, m.SerializeAsString());
}

void NetSender::ReqSuperviseInfo(const SupervisionPopupData& d) {
  pb_cs_bag::ReqUpdateSuperviseInfo m;
  m.set_coolingstarttime(d.coolingStartTime);
  m.set_accelerationsecond(U(d.accelerationSecond));
  Send(1514, m.SerializeAsString());
}

// The employees go out as one flat list without their map, which SetEmployeeData finds in the
// table by the id. Locked ones are included, with unlockstatus 0. entryList holds its entries by
// value, so they need no null test.
void NetSender::ReqEmployeeInfo(const std::vector<std::shared_ptr<EmployeeData>>& list) {
  pb_cs_bag::ReqUpdateStaffList m;
  for (const auto& d : list) {
    if (!d) continue;
    auto* s = m.add_stafflist();
    s->set_staffid(d->id);
    s->set_unlockstatus(B(d->isUnlock));
    s->set_stafflevel(U(d->level));
    s->set_trainingstatus(U(d->cultivateStatus));
    for (const auto& e : d->entryList) {
      auto* me = s->add_mountentrieslist();
      me->set_entryid(e.id);
      me->set_entrylevel(U(e.entryLevel));
    }
  }
  Send(1515, m.SerializeAsString());
}

void NetSender::ReqSponsorInfo(const SponsorData& d) {
  // SetSponsorData replaces an empty start by the current time, so an unset start is held back
  // here.
  if (d.coolingStartTime.empty()) return;
  pb_cs_bag::ReqUpdateSponsorInfo m;
  m.set_coolingstarttime(d.coolingStartTime);
  Send(1516, m.SerializeAsString());
}

void NetSender::ReqSignInfo(int32_t signNum) {
  pb_cs_bag::ReqUpdateSignInfo m;
  m.set_signnumber(U(signNum));
  Send(1517, m.SerializeAsString());
}

void NetSender::ReqAdvertisingInfo(const std::vector<std::shared_ptr<AdvertisingData>>& list) {
  if (!HasFirst(list, 1530)) return;
  auto m = MapBody<pb_cs_bag::ReqUpdateAdvInvestment>(list, [](auto&, const AdvertisingData&) {});
  // The contract belongs to the map and not to a single board: its id is taken from the first
  // record, and the countdown from AdvertisingPopupData under that record's map. Entry 0 exists
  // because MapBody adds exactly one.
  auto* e = m.mutable_maplist(0);
  const AdvertisingData& first = *list.front();
  e->set_advid(first.contractId);
  e->set_countdowntime(U(AdvertisingPopupData::Instance().Get(first.mapIndex)));
  Send(1530, m.SerializeAsString());
}

namespace {
// The environment and booth items carry their level.
constexpr auto WithLevel = [](auto& item, const auto& d) { item.set_level(U(d.level)); };
}  // namespace

void NetSender::ReqAmbienceInfo(const std::vector<std::shared_ptr<AmbienceData>>& list) {
  if (!HasFirst(list, 1531)) return;
  Send(1531, MapBody<pb_cs_bag::RepEnvModule>(list, WithLevel).SerializeAsString());
}

void NetSender::ReqStallInfo(const std::vector<std::shared_ptr<StallData>>& list) {
  if (!HasFirst(list, 1532)) return;
  Send(1532, MapBody<pb_cs_bag::ReqUpdateBoothModule>(list, WithLevel).SerializeAsString());
}

// The countdown goes on each item here, while the advertising upload has one for the whole map.
void NetSender::ReqHospitalityInfo(const std::vector<std::shared_ptr<HospitalityData>>& list) {
  if (!HasFirst(list, 1533)) return;
  auto m = MapBody<pb_cs_bag::RepWelcomeGuestsModule>(
      list, [](auto& item, const HospitalityData& d) { item.set_countdowntime(U(d.countdown)); });
  Send(1533, m.SerializeAsString());
}

// A level's props are sent by id alone, without a look at isCollected, and SetLevelData marks each
// prop it receives as collected. Being in quickSpotPropDatas is therefore what counts as collected
// in this exchange.
void NetSender::ReqLevelInfo(const std::vector<std::shared_ptr<QuickSpotLevelData>>& list) {
  pb_cs_level::ReqUpdateLevelInfo m;
  for (const auto& l : list) {
    if (!l) continue;
    auto* e = m.add_levellist();
    e->set_levelid(l->id);
    e->set_levelstatus(U(l->stateNum));
    for (const auto& p : l->quickSpotPropDatas)
      if (p) e->add_propbaglist()->set_propbagid(p->id);
  }
  Send(1610, m.SerializeAsString());
}

void NetSender::ReqAdBegin(const std::string& randomID, int32_t adType) {
  pb_cs_mining::ReqAdBegin m;
  m.set_adid(randomID);
  m.set_adtype(U(adType));
  Send(320, m.SerializeAsString());
}

// Nothing is kept between ReqAdBegin and this call, so the caller must hold on to randomID and
// adType if the two messages are to name the same ad.
void NetSender::ReqAdEnd(const std::string& randomID, int32_t adType, int32_t adStatus) {
  pb_cs_mining::ReqAdEnd m;
  m.set_adid(randomID);
  m.set_adtype(U(adType));
  m.set_adstatus(U(adStatus));
  Send(321, m.SerializeAsString());
}

}  // namespace game
