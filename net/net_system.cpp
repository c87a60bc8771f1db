/*
 * Uploads the player's data to the game server and keeps the socket and login state that this
 * depends on. InitSystem opens the socket and subscribes to change events; an event then leads to
 * a Send method, which reads the current player record and passes it to sender. OnUpdate must run
 * every frame: it drives the socket, notices a new login and paces the full upload begun by
 * StartSendAll. Likes and the user record asked for while the link is down are held and go out
 * after the next login.
 */
#include "net/net_system.h"

#include <algorithm>

#include "app/event_service.h"
#include "app/events.h"
#include "app/game_hooks.h"
#include "app/game_setting.h"
#include "engine/countdown.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/log.h"
#include "facilities/game_event_system.h"
#include "facilities/game_gain_event_system.h"
#include "engine/time.h"
#include "net/http_service.h"
#include "net/my_socket_base.h"
#include "pb_cs_login.pb.h"

namespace game {

NetSystem::NetSystem() = default;
NetSystem::~NetSystem() = default;

namespace {
}  // namespace

// The upload state is cleared before the login type is looked at, so it starts empty in local mode
// too. Local mode then stops early: no socket is made and no event is subscribed, so changes to
// the player's data cause no upload.
void NetSystem::InitSystem() {
  initialised = true;
  subscriptions_.clear();
  sendAllStep_ = -1;
  heldLikes_.clear();
  likesSentAfterLogin_.clear();
  heldUserInfo_ = false;
  wasConnected_ = false;
  if (GameSetting::loginType == LoginType::local) return;
  // The connection starts here, before the login screen: a login pressed while it still
  // connects is dropped, and the login mask's retry sends it again.
  socketBase = std::make_unique<MySocketBase>();
  socketBase->OnInit();
  loginFlag = false;
  connectedFlag = false;
  auto& bus = EventService::Instance();
  // Handlers with an int32_t parameter receive the number of the map that changed and upload that
  // map's part; the others upload a record of the whole player.
  auto on = [&](const char* event, auto fn) { subscriptions_.push_back(bus.Subscribe(event, this, event, fn)); };
  on(Events::onBaseResourceBankNoteNumChange, [this] { SendBaseResources(); });
  on(Events::onBaseResourceDiamondNumChange, [this] { SendBaseResources(); });
  on(Events::onBaseResourceScoreNumChange, [this] { SendBaseResources(); });
  on(Events::onGateChangeToNet, [this](int32_t map) { SendSingGateData(map); });
  on(Events::onTouristDataChange, [this] { SendTouristData(); });
  on(Events::onAchieveInfoChange, [this] { SendAchieveInfo(); });
  on(Events::onReceivePrizeInfoChange, [this] { SendReceivePrizeInfo(); });
  on(Events::onWelfareInfoChange, [this] { SendWelfareInfo(); });
  on(Events::CallDiamondAdvInfoUpdate, [this] { SendDiamondAdvInfo(); });
  on(Events::onSuperviseInfoChange, [this] { SendSuperviseInfo(); });
  on(Events::onEmployeeInfoChange, [this](int32_t map) { SendEmployeeInfo(map); });
  on(Events::onAdvertisingInfoChange, [this](int32_t map) { SendAdvertisingInfo(map); });
  on(Events::onAmbienceInfoChange, [this](int32_t map) { SendAmbienceInfo(map); });
  on(Events::onStallInfoChange, [this](int32_t map) { SendStallInfo(map); });
  on(Events::onHospitalityInfoChange, [this](int32_t map) { SendHospitalityInfo(map); });
  on(Events::onLevelInfoChange, [this] { SendLevelInfo(); });
  on(Events::CallGuideUpdate, [this] { SendReqFinishStatus(); });
  on(Events::CallSettingUpdate, [this] { SendReqVoiceSetting(); });
  on(Events::onCurrentMissionChange, [this] { SendReqMission(); });
  on(Events::onSponsorInfoChange, [this] { SendSponsorInfo(); });
  on(Events::onTotalAdNumChange, [this] { SendSignInfo(); });
}

void NetSystem::OnUpdate() {
  if (GameSetting::loginType == LoginType::local) return;
  const float dt = eng::Time::deltaTime();
  // The socket runs before the flag is compared, so a login completed during this call is acted on
  // in the same frame.
  if (socketBase) socketBase->Update(dt);
  // AfterLogin runs on the change from false to true, once per login and not once per frame. A
  // drop and a new login that both fell between two of these checks would not be seen as a change.
  if (connectedFlag && !wasConnected_) AfterLogin();
  if (!connectedFlag) likesSentAfterLogin_.clear();
  wasConnected_ = connectedFlag;
  AdvanceSendAll(dt);
}

// A sink on the sender counts as a ready link by itself, without any socket. Otherwise both the
// login flag and an open socket are needed, because the flag alone does not show that the socket
// is still open.
bool NetSystem::LinkReady() const {
  if (sender.sink) return true;
  return connectedFlag && socketBase && socketBase->socket && socketBase->socket->state() == eng::WebSocketState::Open;
}

void NetSystem::AfterLogin() {
  if (socketBase && socketBase->loginCount >= 2)
    eng::Log::Warning(NetLogHead() + "reconnected to " + socketBase->wsUrl + ": logged in again (connection " +
                      std::to_string(socketBase->connectCount) + ")");
  // When the link is not ready the held items stay where they are and wait for the next login.
  if (!LinkReady()) return;
  std::vector<int32_t> likes;
  // The swap empties the held list before sending, so a like held again during the loop lands in
  // the fresh list and is not lost or sent twice.
  likes.swap(heldLikes_);
  for (int32_t sid : likes) sender.ReqUpdateLikeInfo(sid);
  likesSentAfterLogin_ = likes;
  if (heldUserInfo_) {
    // Cleared before the call, because SendUpdateUserInfo sets it again if the link has closed
    // meanwhile; clearing it afterwards would drop that request.
    heldUserInfo_ = false;
    SendUpdateUserInfo();
  }
  if (!likes.empty()) eng::Log::Info(NetLogHead() + std::to_string(likes.size()) + " held like(s) sent after the login");
}

// Tells whether an upload may go out given the state of the tutorial that covers it. State 3 lets
// it through, and any other state does so just when GuideSetAside agrees. The field and guideType
// must name the same tutorial, as the callers pair them.
bool NetSystem::GuideAllows(int32_t GuideData::*field, int guideType) {
  // With tutorials off none ever runs, so none covers an upload: the new player's record keeps its
  // pending states for good and would hold these uploads back for ever.
  if (!GameSetting::openGuide) return true;
  const PlayerData* pd = Player();
  // Missing player or guide data also gives true; the Send methods check for the data they need
  // themselves.
  if (!pd || !pd->guideData || (*pd->guideData).*field == 3) return true;
  // A tutorial given up stays pending until the next start; what is played meanwhile is kept.
  return GameHooks::GuideSetAside(guideType);
}

// Map numbers start at 1, so map 1 is slot 0 and with three maps 0 and 4 are both refused. An
// empty slot is refused as well. The returned pointer still belongs to the player's record, so use
// it at once and do not keep it.
MapData* NetSystem::EventMap(int32_t mapIndex, const char* what) {
  PlayerData* pd = Player();
  if (pd && mapIndex >= 1 && mapIndex <= static_cast<int32_t>(pd->mapDatas.size()) &&
      pd->mapDatas[static_cast<size_t>(mapIndex - 1)])
    return pd->mapDatas[static_cast<size_t>(mapIndex - 1)].get();
  eng::Log::Warning(std::string("net: ") + what + " upload for map " + std::to_string(mapIndex) +
                    ", which the player does not have: not sent");
  return nullptr;
}

// The Send methods from here on read the player record at the moment of the call and quietly send
// nothing when the part they need is missing, so an event may fire before the data has arrived.
void NetSystem::SendReqFinishStatus() {
  if (auto* pd = Player(); pd && pd->guideData) sender.ReqFinishStatus(*pd->guideData);
}
void NetSystem::SendReqVoiceSetting() {
  if (auto* pd = Player(); pd && pd->settingData)
    sender.ReqVoiceSetting(pd->settingData->musicStatus, pd->settingData->soundStatus);
}
void NetSystem::SendReqMission() {
  if (!GuideAllows(&GuideData::firstEnterGameGuide, 1)) return;
  if (auto* pd = Player(); pd && pd->missionData) sender.ReqMission(*pd->missionData);
}
// Three change events share this upload, and it carries all three amounts each time, so a change
// of one also refreshes the others.
void NetSystem::SendBaseResources() {
  if (!GuideAllows(&GuideData::firstEnterGameGuide, 1)) return;
  if (auto* pd = Player(); pd && pd->ResouceData)
    sender.ReqBaseResources(pd->ResouceData->bankNoteNum, pd->ResouceData->diamondNum, pd->ResouceData->scoreNum);
}
void NetSystem::SendSingGateData(int32_t mapIndex) {
  if (!GuideAllows(&GuideData::firstEnterGameGuide, 1)) return;
  if (MapData* map = EventMap(mapIndex, "gate")) sender.ReqMapData(*map);
}
void NetSystem::SendTouristData() {
  if (!GuideAllows(&GuideData::firstEnterGameGuide, 1)) return;
  if (auto* pd = Player()) sender.ReqTouristInfo(pd->tourisDatas);
}
void NetSystem::SendAchieveInfo() {
  if (auto* pd = Player()) sender.ReqAchieveInfo(pd->offlineMaxTime, pd->achievementDatas);
}
void NetSystem::SendReceivePrizeInfo() {
  if (auto* pd = Player(); pd && pd->awardPopupData) sender.ReqReceivePrizeInfo(*pd->awardPopupData);
}
void NetSystem::SendWelfareInfo() {
  if (!GuideAllows(&GuideData::welfareSystemGuide, 4)) return;
  if (auto* pd = Player(); pd && pd->welfarePopupData) sender.ReqWelfareInfo(*pd->welfarePopupData);
}
void NetSystem::SendDiamondAdvInfo() {
  if (auto* pd = Player(); pd && pd->diamondGainPopupData) sender.ReqDiamondAdvInfo(pd->diamondGainPopupData->currentNum);
}
void NetSystem::SendSuperviseInfo() {
  if (auto* pd = Player(); pd && pd->supervisionPopupData) sender.ReqSuperviseInfo(*pd->supervisionPopupData);
}
void NetSystem::SendEmployeeInfo(int32_t mapIndex) {
  // The tutorial is checked before the map, so an upload held back by it logs no warning about a
  // missing map.
  if (!GuideAllows(&GuideData::employeeSystemGuide, 2)) return;
  if (MapData* map = EventMap(mapIndex, "employee")) sender.ReqEmployeeInfo(map->employeeDatas);
}
void NetSystem::SendSponsorInfo() {
  if (auto* pd = Player(); pd && pd->sponsorData) sender.ReqSponsorInfo(*pd->sponsorData);
}
void NetSystem::SendSignInfo() {
  if (!GuideAllows(&GuideData::advertisingSystemGuide, 3)) return;
  if (auto* pd = Player()) sender.ReqSignInfo(pd->totalAdNum);
}
void NetSystem::SendAdvertisingInfo(int32_t mapIndex) {
  if (!GuideAllows(&GuideData::advertisingSystemGuide, 3)) return;
  if (MapData* map = EventMap(mapIndex, "advertising")) sender.ReqAdvertisingInfo(map->advertisingDatas);
}
void NetSystem::SendAmbienceInfo(int32_t mapIndex) {
  if (!GuideAllows(&GuideData::ambienceSystemGuide, 5)) return;
  if (MapData* map = EventMap(mapIndex, "ambience")) sender.ReqAmbienceInfo(map->ambienceDatas);
}
// Stall and hospitality uploads have no tutorial check and go out whatever state the guides are
// in.
void NetSystem::SendStallInfo(int32_t mapIndex) {
  if (MapData* map = EventMap(mapIndex, "stall")) sender.ReqStallInfo(map->stallDatas);
}
void NetSystem::SendHospitalityInfo(int32_t mapIndex) {
  if (MapData* map = EventMap(mapIndex, "hospitality")) sender.ReqHospitalityInfo(map->hospitalityDatas);
}
void NetSystem::SendLevelInfo() {
  if (auto* pd = Player()) sender.ReqLevelInfo(pd->quickSpotLevelDatas);
}
void NetSystem::SendReqUpdateLikeInfo(int32_t targetSid) {
  if (LinkReady()) {
    sender.ReqUpdateLikeInfo(targetSid);
    return;
  }
  // A target is held once: liking 7 twice while the link is down sends one request after the
  // login. Likes sent over a ready link are not compared with earlier ones.
  if (std::find(heldLikes_.begin(), heldLikes_.end(), targetSid) == heldLikes_.end()) heldLikes_.push_back(targetSid);
  eng::Log::Warning(NetLogHead() + "like for " + std::to_string(targetSid) + " held until the next login");
}
void NetSystem::SendADBegin(const std::string& randomID, int32_t adType) { sender.ReqAdBegin(randomID, adType); }
void NetSystem::SendADEnd(const std::string& randomID, int32_t adType, int32_t adStatus) {
  sender.ReqAdEnd(randomID, adType, adStatus);
}

// One step uploads one kind of data, through the same methods as the change events, so the
// tutorial and null checks apply here too. A new step needs its case here and a matching
// kSendAllSteps, or AdvanceSendAll will not reach it.
void NetSystem::RunSendAllStep(int step) {
  // Passes on the map's own mapIndex, not its slot. EventMap looks that number up again by
  // position, so the two must agree.
  auto perMap = [](auto send) {
    if (auto* pd = Player())
      for (const auto& map : pd->mapDatas)
        if (map) send(map->mapIndex);
  };
  switch (step) {
    case 0: SendReqFinishStatus(); break;
    case 1: SendReqVoiceSetting(); break;
    case 2: SendReqMission(); break;
    case 3: SendBaseResources(); break;
    case 4: perMap([this](int32_t m) { SendSingGateData(m); }); break;
    case 5: SendTouristData(); break;
    case 6: perMap([this](int32_t m) { SendAdvertisingInfo(m); }); break;
    case 7: SendAchieveInfo(); break;
    case 8: SendReceivePrizeInfo(); break;
    case 9: SendWelfareInfo(); break;
    case 10: SendDiamondAdvInfo(); break;
    case 11: SendSuperviseInfo(); break;
    case 12: perMap([this](int32_t m) { SendEmployeeInfo(m); }); break;
    case 13: SendSponsorInfo(); break;
    case 14: SendSignInfo(); break;
    case 15: perMap([this](int32_t m) { SendAmbienceInfo(m); }); break;
    case 16: perMap([this](int32_t m) { SendHospitalityInfo(m); }); break;
    case 17: perMap([this](int32_t m) { SendStallInfo(m); }); break;
    case 18: SendLevelInfo(); break;
    default: break;
  }
}

// Sends at most one step per call, however long the frame was. A sendAllStep_ of -1 means that no
// full upload is running.
void NetSystem::AdvanceSendAll(float step) {
  if (sendAllStep_ < 0) return;
  if (!eng::Countdown::Down(sendAllWait_, step)) return;
  const int current = sendAllStep_;
  // The delay is added to what Down left in the wait instead of replacing it, so any remainder
  // counts towards the next step.
  sendAllWait_ += kSendAllDelay;
  // The next index is stored before the step runs, so a StartSendAll called from within the step
  // is not overwritten. After the last step it becomes -1.
  sendAllStep_ = current + 1 < kSendAllSteps ? current + 1 : -1;
  RunSendAllStep(current);
}

void NetSystem::SendLogin(const std::string& user, uint32_t platform, const std::string& code,
                          const std::string& anonymousCode, uint32_t isReconnect) {
  sender.ReqLogin(user, static_cast<int32_t>(platform), code, anonymousCode, static_cast<int32_t>(isReconnect));
}

std::string NetSystem::DefaultAvatarLink() {
  if (!GameSetting::defaultAvatarLink.empty()) return GameSetting::defaultAvatarLink;
  return HttpService::ConfiguredOrigin() + "/cdn/quillongrove/files/DefaultAvatar.png";
}

void NetSystem::SendUpdateUserInfo() {
  // One flag is enough because the record is built when it is sent: repeated requests merge into
  // one, and the warning is logged for the first of them.
  if (!LinkReady()) {
    if (!heldUserInfo_) eng::Log::Warning(NetLogHead() + "user record held until the next login");
    heldUserInfo_ = true;
    return;
  }
  // Without a player the id goes out as "0"; a stored -1 would go out as "4294967295".
  const auto& pd = DataManager::Instance().playerData;
  // The user id travels as its unsigned 32 bits, the way the server gave it.
  sender.ReqUpdateUserInfo(std::to_string(static_cast<uint32_t>(pd ? pd->userId : 0)), DefaultAvatarLink());
}

void NetSystem::FinishReceiveData() {
  // The incidents and waves are never stored on the server: every download starts them afresh.
  if (PlayerData* pd = Player()) {
    pd->gameEventDatas = GameEventSystem::Instance().CreateOriGameEventData();
    pd->gameGainEventDatas = GameGainEventSystem::Instance().CreateOriGameGainEventData();
  }
  // Set after the fresh event data and before the callback, so whatever runs next finds the player
  // complete and the login marked as done. A set callback takes the place of EnterGame.
  loginFlag = true;
  ++finishCount;
  if (onFinishReceiveData) {
    onFinishReceiveData();
    return;
  }
  MainManager::Instance().EnterGame();
}

// Calling this during a running upload starts it again from step 0. The first step also waits one
// full delay.
void NetSystem::StartSendAll() {
  ++sendAllCount;
  sendAllStep_ = 0;
  sendAllWait_ = kSendAllDelay;
}

}  // namespace game
