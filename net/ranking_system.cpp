/*
 * Polls the web server for the player's rank and likes and turns the replies into player data,
 * notices and banknotes. OnUpdate runs two timers, and a timer that is due starts Poll, which
 * awaits one query and then raises the score and red-dot events. Each query passes its reply
 * through Received, for the transfer and the record, and Usable, for the status and the data,
 * before it touches stored state. Both polled queries replace the same rankingData, so the later
 * reply wins.
 */
#include "net/ranking_system.h"

#include <algorithm>
#include <climits>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/notice_system.h"
#include "economy/prop_item_system.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/time.h"
#include "net/http_service.h"

namespace game {

namespace {
bool ServerMode() { return GameSetting::loginType != LoginType::local; }
constexpr const char* kGray = "<color=#E7E7E7>";
constexpr const char* kGreen = "<color=#67DA00>";
constexpr const char* kRed = "<color=#EF4D34>";
constexpr const char* kEnd = "</color>";

// Builds a new summary for each reply instead of changing the old one, so a holder of the earlier
// pointer keeps its values. liftingType becomes the status RankNotice switches on, liftingNumber
// the count of places it prints.
std::shared_ptr<RankingData> FromReply(const RankingResponseData& d) {
  auto r = std::make_shared<RankingData>();
  r->status = d.liftingType;
  r->rank = d.rankingIndex;
  r->score = d.liftingNumber;
  r->likeNum = d.likeNumber;
  return r;
}

// The reply's envelope: the data to use, or none after logging why.
template <class Data>
const Data* Usable(const WebResponse<Data>& r) {
  // The pointer returned points into r, so it is good only while the caller's response lives. A
  // status other than 200 or 400 gives null without a log line.
  if (r.status == 200) {
    if (r.data) return &*r.data;
    eng::Log::Error(RankingSystem::kNoData);
  } else if (r.status == 400) {
    eng::Log::Error("接收数据异常[" + r.msg + "]");
  }
  return nullptr;
}

// The reply read into its record; false (logged) when the transfer failed or the text does not fit.
template <class Response>
bool Received(const eng::HttpsReply& reply, Response& out, bool& fits, const char* what) {
  // Set before the transfer check, so a failed transfer returns false with fits still true and
  // only an unreadable reply turns it off. The queries co_return this flag, which is how Poll
  // tells the two apart.
  fits = true;
  if (!reply.ok) {
    eng::Log::Error("发送数据错误[" + reply.error + "]");
    return false;
  }
  std::string why;
  if (!ReadWebResponse(reply.body, out, why)) {
    eng::Log::Error(std::string("ranking: the ") + what + " reply does not fit: " + why);
    fits = false;
    return false;
  }
  return true;
}
}  // namespace

RankingSystem::RankingSystem() : task1_intervalTime(300.0f), task2_intervalTime(120.0f) {}

std::shared_ptr<RankingData> RankingSystem::CreateRankingData() { return DataManager::CreateLocalRankingData(); }

void RankingSystem::InitSystem() {
  initialised = true;
  if (PlayerData* pd = Player(); pd && !pd->rankingData) pd->rankingData = CreateRankingData();
  likedSidList.clear();
  if (ServerMode()) HttpService::Instance().OnInit();
  PreloadAssetsData();
}

void RankingSystem::PreloadAssetsData() {
  auto& assets = AssetService::Instance();
  if (!assets.loader()) return;
  eng::FireAndForget(assets.GetAsset<eng::Template>(kItemPrefab), "RankingSystem preload");
  for (const char* file : {"DefaultHead.png", "NormaFrame.png"})
    eng::FireAndForget(assets.GetAsset<eng::Sprite>(ArtPath(file)), "RankingSystem preload");
  for (int n = 1; n <= 3; ++n)
    for (const char* part : {"BG.png", "Icon.png", "Frame.png"})
      eng::FireAndForget(assets.GetAsset<eng::Sprite>(ArtPath("No" + std::to_string(n) + part)),
                         "RankingSystem preload");
}

void RankingSystem::OnUpdate() {
  if (!ServerMode()) return;
  ClearLikedData();
  ShowRankingData();
  ShowLikedData();
}

void RankingSystem::ClearLikedData() {
  const eng::DateTime now = eng::Clock::LocalNow();
  if (now.hour == 0 && now.minute == 0) {
    // Once per day: a clear in every frame of the minute would let each like pay again.
    const int32_t day = now.year * 10000 + now.month * 100 + now.day;
    // The date packs into one number with two digits each for month and day, so two dates never
    // share a value, and the starting 0 matches none.
    if (day != clearedDay_) {
      clearedDay_ = day;
      likedSidList.clear();
    }
  }
  EventService::Instance().CallEvent(Events::CallRankingRedDotUpdate);
}

void RankingSystem::ShowRankingData() {
  const float now = static_cast<float>(eng::Time::time());
  // The last time starts at 0, so with an interval of 300 the first poll comes once the clock
  // reaches 300, not at start-up.
  if (now - task1_lastHandleTime < task1_intervalTime) return;
  // Set before the request starts, so the next frame does not send another while this one waits.
  task1_lastHandleTime = now;
  ++rankingPolls;
  eng::FireAndForget(Poll(false), "RankingSystem.ShowRankingData");
}

void RankingSystem::ShowLikedData() {
  const float now = static_cast<float>(eng::Time::time());
  if (now - task2_lastHandleTime < task2_intervalTime) return;
  task2_lastHandleTime = now;
  ++likedPolls;
  eng::FireAndForget(Poll(true), "RankingSystem.ShowLikedData");
}

eng::Task<void> RankingSystem::Poll(bool liked) {
  bool fits = false;
  if (liked) fits = co_await Instance().HttpRankingLikedData();
  else fits = co_await Instance().HttpRankingData(true);
  // A failed transfer or a refused status still raises the events; only a reply that does not fit
  // its record stops here.
  if (!fits) co_return;
  auto& bus = EventService::Instance();
  bus.CallEvent(Events::onRankingScoreChange);
  bus.CallEvent(Events::CallRankingRedDotUpdate);
}

std::string RankingSystem::Url(const char* pathAndQuery) {
  // The id goes at the very end, so pathAndQuery must finish with "sid=" and the caller appends
  // any further parameters. Without a player the id is 0; a stored -1 is sent as 4294967295.
  const PlayerData* pd = Player();
  // The id travels as the unsigned 32 bits the server gave.
  return HttpService::Instance().httpHost + pathAndQuery + std::to_string(static_cast<uint32_t>(pd ? pd->userId : 0));
}

std::string RankingSystem::RankNotice(const RankingData& d) {
  const std::string head = std::string(kGray) + "当前排名" + kEnd + kGreen + std::to_string(d.rank) + kEnd;
  // Status 1 with rank 5 and score 2 reads as place 5, up 2 places. A status other than 0, 1 or 2
  // gives an empty text, which HttpRankingData takes as no notice.
  switch (d.status) {
    case 0: return head;
    case 1:
      return head + kGray + "，上升" + kEnd + kGreen + std::to_string(d.score) + kEnd + kGray + "名" + kEnd;
    case 2:
      return head + kGray + "，下降" + kEnd + kRed + std::to_string(d.score) + kEnd + kGray + "名" + kEnd;
    default: return {};
  }
}

std::string RankingSystem::LikedNotice(int32_t rank, const std::vector<LikedData>& likers, int32_t reward) {
  std::string s = "当前排名" + std::to_string(rank);
  const size_t k = likers.size();
  // At most three names are printed, and the total follows from three likers on: two likers give
  // two names and no total, five give three names and the total 5.
  for (size_t i = 0; i < k && i < 3; ++i) s += "，" + likers[i].userName;
  if (k >= 3) s += "，等" + std::to_string(k) + "位玩家";
  return s + "给你点赞，获得钞票" + std::to_string(reward);
}

eng::Task<bool> RankingSystem::HttpRankingData(bool isShowNotice) {
  const eng::HttpsReply reply = co_await HttpService::Instance().Get(Url("/user/rankingInfo?sid=") + "&ranking_type=1");
  RankingResponse r;
  bool fits = true;
  if (!Received(reply, r, fits, "ranking")) co_return fits;
  const RankingResponseData* d = Usable(r);
  // Looked up after the wait, since the player may have changed while the request ran.
  PlayerData* pd = Player();
  if (!d || !pd) co_return true;
  pd->rankingData = FromReply(*d);
  if (isShowNotice)
    if (std::string notice = RankNotice(*pd->rankingData); !notice.empty()) NoticeSystem::Instance().AddContent(notice);
  co_return true;
}

eng::Task<bool> RankingSystem::HttpRankingLikedData() {
  const eng::HttpsReply reply = co_await HttpService::Instance().Get(Url("/user/rankingInfo?sid=") + "&ranking_type=2");
  RankingResponse r;
  bool fits = true;
  if (!Received(reply, r, fits, "likes")) co_return fits;
  const RankingResponseData* d = Usable(r);
  PlayerData* pd = Player();
  if (!d || !pd) co_return true;
  pd->rankingData = FromReply(*d);
  // The number of likers sets the reward: three pay 30. It is capped at 214748364 before the
  // product, so the largest reward is 2147483640 and still fits.
  const size_t k = d->likeUserList.size();
  if (k == 0) co_return true;
  // A reply cannot name more likers than would overflow the reward: the body is bounded.
  const int32_t reward = static_cast<int32_t>(std::min<size_t>(k, INT32_MAX / kRewardPerLike)) * kRewardPerLike;
  NoticeSystem::Instance().AddContent(LikedNotice(pd->rankingData->rank, d->likeUserList, reward));
  MainManager::Instance().AddBankNoteNum(reward);
  // Only the animation needs a camera; without one the banknotes have still been added. It starts
  // from the middle of the view, on the near clip plane.
  if (eng::Camera* cam = eng::Camera::main()) {
    const eng::Vec3 centre = cam->ViewportToWorldPoint({0.5f, 0.5f, cam->nearClipPlane});
    PropItemSystem::Instance().PlayFlyAnimation(centre, PropItemType::Paper, 3);
  }
  co_return true;
}

eng::Task<bool> RankingSystem::HttpRankingListData() {
  const eng::HttpsReply reply = co_await HttpService::Instance().Get(Url("/user/rankingList?sid="));
  RankingListResponse r;
  bool fits = true;
  if (!Received(reply, r, fits, "ranking list")) co_return fits;
  const RankingListData* d = Usable(r);
  // An absent or empty list leaves the previous one in place.
  if (d && d->rankingUserList && !d->rankingUserList->empty()) rankingUserList = *d->rankingUserList;
  co_return true;
}

}  // namespace game
