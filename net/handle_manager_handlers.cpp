// The game's handlers of the incoming commands: each hands its record to the session's setter
// or, for an empty body, has the owning system create the local default.
#include "net/handle_manager.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "app/event_service.h"
#include "app/events.h"
#include "economy/achievement_system.h"
#include "economy/data_manager.h"
#include "economy/guide_record_hooks.h"
#include "economy/mission_system.h"
#include "engine/log.h"
#include "facilities/advertising_system.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "minigame/quick_spot_system.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "park/touris_system.h"

namespace game {

namespace {

// The per-map defaults fill the map records that only the map message creates; without them
// there is nothing to fill.
std::function<void()> NeedsMaps(int32_t cmd, std::function<void()> fn) {
  // The check sits inside the returned function so that it runs when the message arrives, not at
  // registration, when the maps may not exist yet. It covers the empty-body path only; a message
  // with a body goes straight to its setter.
  return [cmd, fn = std::move(fn)] {
    if (Player()->mapDatas.empty()) {
      eng::Log::Warning("net: message " + std::to_string(cmd) + " before the map records: dropped");
      return;
    }
    fn();
  };
}
}  // namespace

// The template is defined in this source file, which is enough while RegisterGameHandlers is its
// only user. A call from another source file would need the definition moved to the header or an
// explicit instantiation.
template <class Msg, class Set>
void HandleManager::Record(int32_t cmd, std::optional<Msg> HandleManager::*slot, std::function<void()> onEmpty,
                           Set set) {
  // The handler keeps a pointer to this manager and sits in the manager's own map. A copied or
  // moved manager would carry handlers that still write into the old object.
  handlers_[cmd] = [this, cmd, slot, onEmpty = std::move(onEmpty), set](std::span<const uint8_t> body) {
    // Tested before anything else because defaults such as those of 310 and 1507 write through
    // Player() without a check of their own.
    if (!Player()) {
      eng::Log::Error("net: message " + std::to_string(cmd) + " before the player record exists: dropped");
      return;
    }
    // Zero bytes can be a valid protobuf encoding of a message with no field set, so the parser
    // could not report a missing record. That case is split off first, and the slot keeps its
    // earlier message.
    if (body.empty()) {
      if (onEmpty) onEmpty();
      return;
    }
    // Parsing goes into a local because ParseFromArray clears its target first; a broken body
    // would otherwise wipe the last good message in the slot.
    Msg msg;
    if (!msg.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
      eng::Log::Error("net: message " + std::to_string(cmd) + " does not parse (" + std::to_string(body.size()) +
                      " bytes): dropped");
      return;
    }
    // The message is stored before the setter runs, so the setter reads the stored copy, and the
    // slot holds the new message even if the setter throws.
    this->*slot = std::move(msg);
    set(NetSystem::Instance(), *(this->*slot));
  };
}

// Handlers are assigned by command id, so a second call replaces these entries instead of adding
// to them, and it also overwrites a handler put in with SetHandler for one of these commands.
void HandleManager::RegisterGameHandlers() {
  handlers_[104] = [this](std::span<const uint8_t>) { OnReceiveFinish(); };
  handlers_[205] = [this](std::span<const uint8_t> body) { OnReceivUserInfo(body); };
  using NS = NetSystem;
  Record(220, &HandleManager::repPushFinishStatus, [] { GuideRecordHooks::CreateNew(); },
         [](NS& n, const auto& m) { n.SetGuideData(m); });
  // There is no local default for 223: with an empty body the handler returns and nothing changes.
  Record(223, &HandleManager::repPushLikeList, nullptr, [](NS& n, const auto& m) { n.SetLikedData(m); });
  Record(310, &HandleManager::repVoiceSettingInfo,
         [] { Player()->settingData = DataManager::CreateLocalSettingData(); },
         [](NS& n, const auto& m) { n.SetVoiceData(m); });
  Record(800, &HandleManager::repTaskInfo,
         [] { Player()->missionData = MissionSystem::Instance().CreateOriMissionData(); },
         [](NS& n, const auto& m) { n.SetMissionData(m); });
  Record(1401, &HandleManager::repBagInfo, [] { DataManager::Instance().CreateBaseResources(); },
         [](NS& n, const pb_cs_bag::RepBagInfo& m) {
           n.SetBaseResources(m.banknotenum(), m.diamondnum(), m.scorenum());
         });
  // 1402 has to be handled before an empty 1520, 1521, 1522 or 1523, since their defaults are
  // dropped while mapDatas is empty.
  Record(1402, &HandleManager::repMapDataInfo, [] { DataManager::Instance().CreateMapDataAndGateData(); },
         [](NS& n, const auto& m) { n.SetMapAndGateData(m); });
  Record(1403, &HandleManager::repTouristInfo,
         [] { TourisSystem::Instance().ApplyDefaultRecords(); },
         [](NS& n, const auto& m) { n.SetUpdateTouristData(m); });
  Record(1500, &HandleManager::repAchieveInfo,
         [] { Player()->achievementDatas = AchievementSystem::Instance().CreateOriAchievementDataAll(); },
         [](NS& n, const auto& m) { n.SetAchieveData(m); });
  Record(1501, &HandleManager::repReceivePrizeInfo,
         [] { Player()->awardPopupData = DataManager::CreateLocalAwardPopupData(); },
         [](NS& n, const auto& m) { n.SetAwardData(m); });
  Record(1502, &HandleManager::repWelfareInfo,
         [] { Player()->welfarePopupData = DataManager::CreateLocalWelfarePopupData(); },
         [](NS& n, const auto& m) { n.SetWelfareData(m); });
  Record(1503, &HandleManager::repDiamondAdvInfo,
         [] { Player()->diamondGainPopupData = DataManager::CreateLocalDiamondGainPopupData(); },
         [](NS& n, const auto& m) { n.SetdiamondGainPopupData(m); });
  Record(1504, &HandleManager::repSuperviseInfo,
         [] { Player()->supervisionPopupData = DataManager::CreateLocalSupervisionPopupData(); },
         [](NS& n, const auto& m) { n.SetSuperviseData(m); });
  Record(1505, &HandleManager::repStaffList,
         [] { EmployeeSystem::Instance().ApplyDefaultRecords(); },
         [](NS& n, const auto& m) { n.SetEmployeeData(m); });
  Record(1506, &HandleManager::repSponsorInfo, [] { Player()->sponsorData = DataManager::CreateSponsorData(); },
         [](NS& n, const auto& m) { n.SetSponsorData(m); });
  Record(1507, &HandleManager::repSignInfo, [] { Player()->totalAdNum = 0; },
         [](NS& n, const auto& m) { n.SetTotalAdsNumData(m); });
  Record(1520, &HandleManager::repAdvInvestment,
         NeedsMaps(1520, [] { AdvertisingSystem::Instance().ApplyDefaultRecords(); }),
         [](NS& n, const auto& m) { n.SetAdvertisingData(m); });
  Record(1521, &HandleManager::repEnvModule,
         NeedsMaps(1521, [] { AmbienceSystem::Instance().ApplyDefaultRecords(); }),
         [](NS& n, const auto& m) { n.SetAmbienceData(m); });
  Record(1522, &HandleManager::repBoothModule,
         NeedsMaps(1522, [] { StallSystem::Instance().ApplyDefaultRecords(); }),
         [](NS& n, const auto& m) { n.SetStallData(m); });
  Record(1523, &HandleManager::repWelcomeGuestsModule,
         NeedsMaps(1523, [] { HospitalitySystem::Instance().ApplyDefaultRecords(); }),
         [](NS& n, const auto& m) { n.SetHospitalityData(m); });
  Record(1600, &HandleManager::repLevelInfo,
         [] { QuickSpotSystem::Instance().ApplyDefaultRecords(); },
         [](NS& n, const auto& m) { n.SetLevelData(m); });
}

// The flag is set before the body is looked at, so a login reply with an empty or broken body
// still counts as an answer and lets later messages past the LoginAnswered check.
void HandleManager::OnReceivUserInfo(std::span<const uint8_t> body) {
  NetSystem& net = NetSystem::Instance();
  net.connectedFlag = true;
  if (net.socketBase) {
    ++net.socketBase->loginCount;
    // The first reply raises loginCount from 0 to 1 and sends nothing; from the second on the same
    // socket object, StartSendAll is called, before the new user data is read.
    if (net.socketBase->loginCount >= 2) net.StartSendAll();
  }
  // Unlike the record handlers, an empty body creates no default here; the user data stays as it
  // was.
  if (body.empty() || !Player()) return;
  pb_cs_account::RepUserInfo msg;
  if (!msg.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    eng::Log::Error("net: message 205 does not parse (" + std::to_string(body.size()) + " bytes): dropped");
    return;
  }
  repUserInfo = std::move(msg);
  net.SetUserData(*repUserInfo);
}

// The ranking query is started without being awaited, so the user info is sent while the reply may
// still be open. Both come after FinishReceiveData has returned.
void HandleManager::OnReceiveFinish() {
  NetSystem::Instance().FinishReceiveData();
  eng::FireAndForget(HandleRankingData(), "HandleManager.HandleRankingData");
  HandleUpdateUserInfo();
}

// Being static and using singletons only, the suspended task holds no pointer to this manager.
eng::Task<void> HandleManager::HandleRankingData() {
  // A reply that does not fit is logged by the query and tells the screen nothing.
  bool fits = false;
  fits = co_await RankingSystem::Instance().HttpRankingData(false);
  if (fits) EventService::Instance().CallEvent(Events::onRankingScoreChange);
}

void HandleManager::HandleUpdateUserInfo() { NetSystem::Instance().SendUpdateUserInfo(); }

// Asks the network system's flag rather than loginReplied_, which records only that this manager
// itself was handed a 205.
bool HandleManager::LoginAnswered() const { return NetSystem::Instance().connectedFlag; }

}  // namespace game
