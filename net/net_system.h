#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "economy/account_records.h"
#include "economy/map_records.h"
#include "engine/subscription.h"
#include "net/net_sender.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace game {

class MySocketBase;

// The session around the game-server connection. In a server login mode start-up creates the
// connection (`socketBase`), which the frame loop drives.
class NetSystem : public Singleton<NetSystem> {
 public:
  NetSystem();
  ~NetSystem();
  // In a server login mode: starts the connection, clears the session flags and turns every
  // data-change event into its upload. Local mode connects to nothing and sends nothing.
  void InitSystem();
  void OnUpdate();
  // The re-send's per-frame work (OnUpdate runs it with the frame time).
  void AdvanceSendAll(float step);
  bool SendAllRunning() const { return sendAllStep_ >= 0; }

  // ---- the uploads of the data-change events. A guarded one is held back while its tutorial
  // runs (sent with tutorials off, with no tutorial record or once the tutorial is finished); a per-map one for a
  // map number outside the player's maps is dropped with a log line.
  void SendReqFinishStatus();
  void SendReqVoiceSetting();
  void SendReqMission();
  void SendBaseResources();
  void SendSingGateData(int32_t mapIndex);
  void SendTouristData();
  void SendAchieveInfo();
  void SendReceivePrizeInfo();
  void SendWelfareInfo();
  void SendDiamondAdvInfo();
  void SendSuperviseInfo();
  void SendEmployeeInfo(int32_t mapIndex);
  void SendSponsorInfo();
  void SendSignInfo();
  void SendAdvertisingInfo(int32_t mapIndex);
  void SendAmbienceInfo(int32_t mapIndex);
  void SendStallInfo(int32_t mapIndex);
  void SendHospitalityInfo(int32_t mapIndex);
  void SendLevelInfo();
  // A like (222) or the user record (203) given while no login holds (the line down, or up and
  // not logged in yet) is kept and sent once after the next login; a like held twice goes once.
  void SendReqUpdateLikeInfo(int32_t targetSid);
  // The ad begin and end reports (commands 320 and 321). The rewarded-ad service grants without
  // reporting to the server, so nothing in the game sends them.
  void SendADBegin(const std::string& randomID, int32_t adType);
  void SendADEnd(const std::string& randomID, int32_t adType, int32_t adStatus);
  // Sends the login (command 100) as the given user.
  void SendLogin(const std::string& user, uint32_t platform, const std::string& code,
                 const std::string& anonymousCode, uint32_t isReconnect);
  // Command 203: the name is the user id in decimal, the avatar the default one.
  void SendUpdateUserInfo();
  // GameSetting::defaultAvatarLink, else the default avatar on the configured web server.
  static std::string DefaultAvatarLink();

  // The download of a login has ended: the incident and wave lists are made anew, `loginFlag`
  // is set and the game is entered (every download, the first and any later one).
  void FinishReceiveData();
  // A re-login was answered: the whole local state goes to the server again, one step every
  // 0.5 s of game time (19 steps, the last 9.5 s after the start). A further start while one
  // runs starts it over, so two re-sends never interleave.
  void StartSendAll();
  static constexpr int kSendAllSteps = 19;
  static constexpr float kSendAllDelay = 0.5f;

  // ---- the setters of the server's records. Each builds its new record or lists completely
  // before storing them, so a refused record leaves the old state; items whose ids, levels or
  // map numbers lie outside their tables are dropped or clamped with a log line.
  // The message's unsigned counts; one above the balances' range is clamped to it (logged).
  void SetBaseResources(uint32_t bankNoteNum, uint32_t diamondNum, uint32_t scoreNum);
  void SetUserData(const pb_cs_account::RepUserInfo& m);
  void SetGuideData(const pb_cs_account::RepPushFinishStatus& m);
  void SetLikedData(const pb_cs_account::RepPushLikeList& m);
  void SetVoiceData(const pb_cs_setting::RepVoiceSettingInfo& m);
  void SetMissionData(const pb_cs_task_daily::RepTaskInfo& m);
  // Map records carry over the per-map lists of the map of the same number, so a later map
  // message alone keeps the facilities of the running game.
  void SetMapAndGateData(const pb_cs_bag::RepMapDataInfo& m);
  void SetUpdateTouristData(const pb_cs_bag::RepTouristInfo& m);
  void SetAchieveData(const pb_cs_bag::RepAchieveInfo& m);
  void SetAwardData(const pb_cs_bag::RepReceivePrizeInfo& m);
  void SetWelfareData(const pb_cs_bag::RepWelfareInfo& m);
  void SetdiamondGainPopupData(const pb_cs_bag::RepDiamondAdvInfo& m);
  void SetSuperviseData(const pb_cs_bag::RepSuperviseInfo& m);
  void SetEmployeeData(const pb_cs_bag::RepStaffList& m);
  void SetSponsorData(const pb_cs_bag::RepSponsorInfo& m);
  void SetTotalAdsNumData(const pb_cs_bag::RepSignInfo& m);
  void SetAdvertisingData(const pb_cs_bag::RepAdvInvestment& m);
  void SetAmbienceData(const pb_cs_bag::RepEnvModule& m);
  void SetStallData(const pb_cs_bag::RepBoothModule& m);
  void SetHospitalityData(const pb_cs_bag::RepWelcomeGuestsModule& m);
  void SetLevelData(const pb_cs_level::RepLevelInfo& m);

  bool initialised = false;
  // The first state download has ended.
  bool loginFlag = false;
  // The server has answered a login since the connection last dropped.
  bool connectedFlag = false;
  // Downloads ended and re-sends started so far.
  int32_t finishCount = 0;
  int32_t sendAllCount = 0;
  // Likes and user records waiting for the next login.
  size_t heldCount() const { return heldLikes_.size() + (heldUserInfo_ ? 1 : 0); }
  // Entering the game at the end of a download; unset: MainManager.EnterGame. Sessions without
  // a scene (unit tests) set their own.
  std::function<void()> onFinishReceiveData;
  std::unique_ptr<MySocketBase> socketBase;
  NetSender sender;

 private:
  // True when the upload may go: tutorials off, no tutorial record, that tutorial finished, or
  // given up in this run (guideType: its GuideType number).
  static bool GuideAllows(int32_t GuideData::*field, int guideType);
  // The map record of a per-map event, or null (logged).
  static MapData* EventMap(int32_t mapIndex, const char* what);
  void RunSendAllStep(int step);
  // Frames may go to the server: a test's sink, or an open connection with its login answered.
  bool LinkReady() const;
  // After a login: "reconnected" for a re-login, then what was held.
  void AfterLogin();

  std::vector<eng::Subscription> subscriptions_;
  int sendAllStep_ = -1;  // the next step, -1 when no re-send runs
  std::vector<int32_t> heldLikes_;
  // Held likes sent after this login: a download of this login may have been made before the server
  // took them, so its liked list keeps them.
  std::vector<int32_t> likesSentAfterLogin_;
  bool heldUserInfo_ = false;
  bool wasConnected_ = false;  // connectedFlag at the last frame
  float sendAllWait_ = 0;
};

}  // namespace game
