#pragma once
// Routes each decoded incoming message by its command id to its one handler. A record handler
// parses the body and hands it to the network system's setter; an empty body stands for "no
// record" and creates the local default of that record instead.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/task.h"
#include "engine/repeated_warning.h"

#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace game {

class HandleManager {
 public:
  using Handler = std::function<void(std::span<const uint8_t> body)>;

  // Registers the game's handler of every incoming command (the connection does this when it
  // creates its dispatch; without it every command is dropped).
  void RegisterGameHandlers();

  // The commands the server sends; every other id is logged and dropped.
  static bool IsIncomingCommand(int32_t cmd);

  // Replaces the handler of one command (tools and tests).
  void SetHandler(int32_t cmd, Handler handler) { handlers_[cmd] = std::move(handler); }
  // A body that does not parse is logged and dropped; nothing changes. A message other than the
  // login reply (205) that comes before the server has answered a login on this connection
  // (NetSystem.connectedFlag) is dropped with a log line while `loginFirst` is set.
  void OnReceiveMessage(int32_t cmd, std::span<const uint8_t> body);
  // Cleared for records that come from no connection (a stored player state for local play).
  bool loginFirst = true;

  // What the download of the last login has brought, for the log when it never ends:
  // "received 205, 1401, 1402; missing 220, ..., 104".
  std::string DownloadReport() const;

  // The last message of each kind that parsed.
  std::optional<pb_cs_account::RepUserInfo> repUserInfo;
  std::optional<pb_cs_account::RepPushFinishStatus> repPushFinishStatus;
  std::optional<pb_cs_account::RepPushLikeList> repPushLikeList;
  std::optional<pb_cs_setting::RepVoiceSettingInfo> repVoiceSettingInfo;
  std::optional<pb_cs_task_daily::RepTaskInfo> repTaskInfo;
  std::optional<pb_cs_bag::RepBagInfo> repBagInfo;
  std::optional<pb_cs_bag::RepMapDataInfo> repMapDataInfo;
  std::optional<pb_cs_bag::RepTouristInfo> repTouristInfo;
  std::optional<pb_cs_bag::RepAchieveInfo> repAchieveInfo;
  std::optional<pb_cs_bag::RepReceivePrizeInfo> repReceivePrizeInfo;
  std::optional<pb_cs_bag::RepWelfareInfo> repWelfareInfo;
  std::optional<pb_cs_bag::RepDiamondAdvInfo> repDiamondAdvInfo;
  std::optional<pb_cs_bag::RepSuperviseInfo> repSuperviseInfo;
  std::optional<pb_cs_bag::RepStaffList> repStaffList;
  std::optional<pb_cs_bag::RepSponsorInfo> repSponsorInfo;
  std::optional<pb_cs_bag::RepSignInfo> repSignInfo;
  std::optional<pb_cs_bag::RepAdvInvestment> repAdvInvestment;
  std::optional<pb_cs_bag::RepEnvModule> repEnvModule;
  std::optional<pb_cs_bag::RepBoothModule> repBoothModule;
  std::optional<pb_cs_bag::RepWelcomeGuestsModule> repWelcomeGuestsModule;
  std::optional<pb_cs_level::RepLevelInfo> repLevelInfo;

 private:
  // The server has answered a login on this connection (NetSystem.connectedFlag).
  bool LoginAnswered() const;
  // The end of a download: the game is entered, the place is asked for, the name and avatar sent.
  void OnReceiveFinish();
  // The place without a notice; once it is in, the main screen is told (onRankingScoreChange).
  static eng::Task<void> HandleRankingData();
  static void HandleUpdateUserInfo();
  void OnReceivUserInfo(std::span<const uint8_t> body);
  // A record handler: the empty-body default, else parse into `slot` and pass it to `set`.
  template <class Msg, class Set>
  void Record(int32_t cmd, std::optional<Msg> HandleManager::*slot, std::function<void()> onEmpty, Set set);

  std::map<int32_t, Handler> handlers_;
  bool loginReplied_ = false;
  std::vector<int32_t> downloaded_;  // commands since the last 205, each once, in order of arrival
  int32_t droppedBeforeLogin_ = 0;
  eng::RepeatedWarning unknownCommands_;
};

}  // namespace game
