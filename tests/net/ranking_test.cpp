// The ranking, the likes, the version check and the ranking screen against the loopback web
// server, in a started game on the simulated clock. The game starts in local mode and then acts
// as a server-mode client (the server login does not enter the game yet).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "economy/ad_system.h"
#include "economy/notice_system.h"
#include "engine/clock.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "loopback/http_server.h"
#include "net/handle_manager.h"
#include "net/http_service.h"
#include "net/net_setting.h"
#include "net/net_system.h"
#include "net/ranking_popup.h"
#include "net/ranking_system.h"
#include "net/update_system.h"
#include "net_test_util.h"
#include "park/popup_fixture.h"
#include "pb_cs_account.pb.h"
#include "ui/main_panel.h"
#include "ui/main_panel_red_dots.h"

using game::RankingSystem;
using loopback::HttpFault;
using loopback::HttpPlayer;

namespace {

// The player's own id. The expected query strings spell it out as sid=77, so changing it here
// means changing those texts as well.
constexpr int32_t kSelf = 77;

using nettest::LogText;
// 2027-03-10 12:00:00 UTC, with the local zone at UTC.
constexpr int64_t kNoon = 1804680000000;

// Gives each test its own loopback web server and gathers what the game does with the replies.
// SetUp leaves the game unstarted: a test calls Start for local mode or StartAsClient for server
// mode, then moves time with Step, AdvanceTo and Drain. Stepping through these helpers matters,
// because Step also moves the server's clock and collects the notices.
class RankingTest : public popup_test::PopupTest {
 protected:
  // The settings are static and have to be in place before a test starts the game. The zone offset
  // of 0 makes kNoon noon in local time too, which the midnight cases count from.
  void SetUp() override {
    PopupTest::SetUp();
    loopback::HttpServerOptions o;
    o.certPem = nettest::Cert().certPem;
    o.keyPem = nettest::Cert().keyPem;
    // Server and client begin with the same key, so signed queries are accepted. The signature
    // test changes the client's setting later and relies on the server still holding this one.
    o.signKey = game::GameSetting::versionSignKey;
    server = std::make_unique<loopback::HttpLoopbackServer>(o);
    game::GameSetting::socketEnvironment = game::SocketEnvironment::testingEnvironment;
    // The origin can be asked for only once the server exists, so this follows its construction.
    game::GameSetting::httpTestHost = server->origin();
    game::GameSetting::openGuide = false;
    game::NetSetting::socketCaFile = nettest::CaFile();
    eng::Clock::SetUtcOffsetMinutes(0);
    eng::Clock::SetUtcNowMs(kNoon);
  }
  // The server is destroyed last, so it is still there while the base fixture takes the game down.
  void TearDown() override {
    eng::Clock::Reset();
    PopupTest::TearDown();
    server.reset();
  }

  // Starts the game, then turns it into a device-id client of the loopback web server.
  void StartAsClient() {
    Start();
    game::GameSetting::loginType = game::LoginType::deviceUID;
    game::NetSystem::Instance().connectedFlag = true;  // the server has answered the login
    game::HttpService::Instance().OnInit();
    // The sink takes the place of the game server's socket: uploads end here. Command 222, the
    // like, is decoded and kept in sending order; other commands are dropped.
    game::NetSystem::Instance().sender.sink = [this](int32_t cmd, std::span<const uint8_t> body) {
      if (cmd != 222) return;
      pb_cs_account::ReqUpdateLikeInfo m;
      ASSERT_TRUE(m.ParseFromArray(body.data(), static_cast<int>(body.size())));
      likesSent.push_back(static_cast<int32_t>(m.likesid()));
    };
    auto& bus = game::EventService::Instance();
    // Counts each raising of the event. Tests compare differences of scoreEvents, since the count
    // runs on through the whole test.
    subs.push_back(bus.Subscribe(game::Events::onRankingScoreChange, this, "test", [this] { ++scoreEvents; }));
  }

  // One frame; the server's clock follows game time.
  void Step(float dt) {
    eng::Application::Get().Step(dt);
    // Set after the frame, so that the server reads the same game time the client has just
    // reached.
    server->SetClock(eng::Time::time());
    // The notices go into a set, so a repeated text is kept once. Noticed can tell that a text
    // appeared at some time, not how often or when.
    for (const auto& n : game::NoticeSystem::Instance().contentList) notices.insert(n);
  }
  // Quarter-second frames can overshoot t by up to 0.25 s, hence the tolerance of 0.26 in the time
  // checks. A t already passed runs no frame.
  void AdvanceTo(double t) {
    while (eng::Time::time() < t) Step(0.25f);
  }
  // Runs short frames until every request has been answered and handled, and no frame after that
  // starts another (an avatar download follows its row's art load).
  void Drain() {
    // Frames of 1 ms let real time pass for the network while game time hardly moves, so neither
    // the polls nor the 15 s reply limit come closer by much. The five extra frames give a handled
    // reply the chance to start a follow-up request, and the loop then waits for that one too. A
    // failed assertion here leaves Drain, not the calling test.
    auto& client = game::HttpService::Instance().client();
    do {
      ASSERT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [&] { return client.pending() == 0; }));
      for (int i = 0; i < 5; ++i) Step(0.001f);
    } while (client.pending() != 0);
  }
  // Path and query of the requests the server has recorded. Comparing the whole list also proves
  // that nothing else was asked.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (auto& r : server->Requests()) out.push_back(r.target);
    return out;
  }
  static RankingSystem& Rs() { return RankingSystem::Instance(); }
  static int32_t Banknotes() { return Res().bankNoteNum; }
  // Every notice queued so far (the banner scrolls them off as frames pass).
  const std::set<std::string>& Notices() const { return notices; }
  bool Noticed(const std::string& text) const { return notices.count(text) > 0; }

  std::unique_ptr<loopback::HttpLoopbackServer> server;
  std::vector<int32_t> likesSent;
  std::vector<eng::Subscription> subs;
  int scoreEvents = 0;
  std::set<std::string> notices;
};

// The likes are polled every 120 s (ranking_type=2) and the ranking every 300 s (ranking_type=1).
// Within this test that gives likes polls near 120 and 240 and one ranking poll near 300.
TEST_F(RankingTest, PollsComeAt120And300SecondsStampedBeforeTheQuery) {
  StartAsClient();
  server->SetPlayers({{kSelf, "我", "", 3, 500}, {5, "甲", "", 0, 900}});
  AdvanceTo(119.5);
  EXPECT_TRUE(server->Requests().empty());
  AdvanceTo(120.0);
  EXPECT_EQ(Rs().likedPolls, 1);
  // Checked before Drain, while the reply has not been waited for: the stamp belongs to the start
  // of the poll, not to its answer.
  EXPECT_NEAR(Rs().task2_lastHandleTime, 120.0, 0.26);
  Drain();
  // Before the 205 the id is 0.
  ASSERT_EQ(Targets(), std::vector<std::string>{"/user/rankingInfo?sid=0&ranking_type=2"});
  // The id is read anew for each query, so the next poll carries sid=77 without any restart.
  Player().userId = kSelf;
  // The interval counts from the stamp and not from a multiple of 120, because the frame that
  // polled may have come up to a quarter second late.
  AdvanceTo(Rs().task2_lastHandleTime + 119.5);
  EXPECT_EQ(Rs().likedPolls, 1);
  AdvanceTo(Rs().task2_lastHandleTime + 120.0);
  EXPECT_EQ(Rs().likedPolls, 2);
  // The query answers in real time: stepping on at once could run out its 15-s limit first.
  Drain();
  AdvanceTo(299.5);
  EXPECT_EQ(Rs().rankingPolls, 0);
  AdvanceTo(300.0);
  EXPECT_EQ(Rs().rankingPolls, 1);
  EXPECT_NEAR(Rs().task1_lastHandleTime, 300.0, 0.26);
  Drain();
  const std::vector<std::string> expected = {"/user/rankingInfo?sid=0&ranking_type=2",
                                             "/user/rankingInfo?sid=77&ranking_type=2",
                                             "/user/rankingInfo?sid=77&ranking_type=1"};
  ASSERT_EQ(Targets(), expected);
  // One event for each answered poll: two for the likes and one for the ranking.
  EXPECT_EQ(scoreEvents, 3);
  // The summary as the server has it: second by banknotes, 3 likes; the notice says the place.
  EXPECT_EQ(Player().rankingData->rank, 2);
  EXPECT_EQ(Player().rankingData->likeNum, 3);
  EXPECT_TRUE(Noticed("<color=#E7E7E7>当前排名</color><color=#67DA00>2</color>")) << testing::PrintToString(Notices());
}

// 310 s lies beyond both first poll times, 120 and 300, so a poll that ignored the login type
// would show up as a request.
TEST_F(RankingTest, LocalModeQueriesNothing) {
  Start();
  AdvanceTo(310);
  Step(0.25f);
  EXPECT_TRUE(server->Requests().empty());
}

// Each new like pays 10 banknotes. The test follows the total from +40 for four likes, through a
// midnight and a re-login that add nothing, to +50 after one more like.
TEST_F(RankingTest, NewLikesPayOnceWithTheirNotice) {
  StartAsClient();
  Player().userId = kSelf;
  server->SetPlayers({{kSelf, "我", "", 0, 500}, {11, "A", "", 0, 1}, {12, "B", "", 0, 1}, {13, "C", "", 0, 1},
                      {14, "D", "", 0, 1}});
  // The last argument is the day the server books the like under. Day 1 is used up for this pair
  // here, which is why the later like from 11 is given for day 2.
  for (int32_t liker : {11, 12, 13, 14}) ASSERT_TRUE(server->Like(liker, kSelf, 1));
  EXPECT_FALSE(server->Like(11, kSelf, 1));  // the server counts one like per day and pair
  const int32_t before = Banknotes();
  AdvanceTo(120);
  Drain();
  // Four likes at 10 each. The notice names the first three likers and then gives the number of
  // all four; with 500 banknotes against 1 for the others the place is 1.
  EXPECT_EQ(Banknotes(), before + 40);
  EXPECT_TRUE(Noticed("当前排名1，A，B，C，等4位玩家给你点赞，获得钞票40")) << testing::PrintToString(Notices());
  EXPECT_EQ(Player().rankingData->likeNum, 4);

  // Across midnight and through a re-login nothing pays again.
  eng::Clock::SetUtcNowMs(kNoon + 12 * 3600 * 1000 - 30 * 1000);
  // The clock was set to 30 s before midnight, so the 130 s from 120 to 250 run past it and take
  // in the likes poll near 240.
  AdvanceTo(250);
  Drain();
  game::HandleManager hm;
  hm.RegisterGameHandlers();
  // Message 104 with an empty body ends a download. It makes the client query the ranking at once,
  // without waiting for the 300 s poll.
  hm.OnReceiveMessage(104, {});
  Drain();
  EXPECT_EQ(Targets().back(), "/user/rankingInfo?sid=77&ranking_type=1");
  EXPECT_EQ(Banknotes(), before + 40);

  ASSERT_TRUE(server->Like(11, kSelf, 2));
  AdvanceTo(360);
  Drain();
  EXPECT_EQ(Banknotes(), before + 50);
  EXPECT_TRUE(Noticed("当前排名1，A给你点赞，获得钞票10"));
}

// The query at the end of a download is the same as that of the 300 s poll, but its outcome goes
// to the main screen and brings no notice. The cases run on one open panel, so each starts from
// the text the case before left behind.
TEST_F(RankingTest, TheEndOfADownloadShowsThePlaceOnTheMainScreenOnceTheQueryIsIn) {
  StartAsClient();
  Player().userId = kSelf;
  server->SetPlayers({{kSelf, "我", "", 0, 500}, {5, "甲", "", 0, 900}, {6, "乙", "", 0, 100}});
  auto* main = Open<game::MainPanel>(game::PanelType::MainPanel, nullptr, 0.5f);
  ASSERT_TRUE(main && main->rankingText);
  struct Case {
    HttpFault fault;
    int events;          // onRankingScoreChange once the query is in
    const char* shown;   // the main screen's place; null: as it was
  };
  // A reply that does not fit tells the screen nothing; every other outcome does.
  for (const Case c : {Case{HttpFault::BadJson, 0, nullptr}, Case{HttpFault::Status500, 1, "9999"},
                       Case{HttpFault::None, 1, "2"}}) {
    SCOPED_TRACE(c.events);
    // Read before the query so that a null expectation can be checked as "unchanged", whatever the
    // text was.
    const std::string before = main->rankingText->text;
    server->SetFault(c.fault);
    const int events = scoreEvents;
    game::HandleManager hm;
    hm.RegisterGameHandlers();
    hm.OnReceiveMessage(104, {});
    Drain();
    EXPECT_EQ(Targets().back(), "/user/rankingInfo?sid=77&ranking_type=1");
    // A failed request still raises the event, and the screen then shows 9999. A reply that cannot
    // be read raises none. A good one gives place 2, as 500 lies between 900 and 100.
    EXPECT_EQ(scoreEvents - events, c.events);
    EXPECT_EQ(main->rankingText->text, c.shown ? c.shown : before);
  }
  EXPECT_EQ(Noticed("<color=#E7E7E7>当前排名</color><color=#67DA00>2</color>"), false) << "no notice";
}

TEST(RankingNotices, TextsByKind) {
  struct Rank {
    int32_t status, rank, score;
    std::string text;
  };
  // status picks the wording: 0 is the place alone, 1 adds a rise and 2 a fall, with score as the
  // number of places moved. Any other value, here 5, gives an empty text.
  const std::vector<Rank> ranks = {
      {0, 7, 0, "<color=#E7E7E7>当前排名</color><color=#67DA00>7</color>"},
      {1, 7, 2,
       "<color=#E7E7E7>当前排名</color><color=#67DA00>7</color><color=#E7E7E7>，上升</color><color=#67DA00>2</color>"
       "<color=#E7E7E7>名</color>"},
      {2, 12, 3,
       "<color=#E7E7E7>当前排名</color><color=#67DA00>12</color><color=#E7E7E7>，下降</color><color=#EF4D34>3</color>"
       "<color=#E7E7E7>名</color>"},
      {5, 12, 3, ""},
  };
  for (const auto& r : ranks) {
    game::RankingData d;
    d.status = r.status;
    d.rank = r.rank;
    d.score = r.score;
    EXPECT_EQ(RankingSystem::RankNotice(d), r.text) << r.status;
  }
  // Makes likers from names alone; every entry gets the same id, as the notice uses the names.
  auto likers = [](std::vector<std::string> names) {
    std::vector<game::LikedData> out;
    for (auto& n : names) out.push_back({1, n, ""});
    return out;
  };
  EXPECT_EQ(RankingSystem::LikedNotice(3, likers({"A"}), 10), "当前排名3，A给你点赞，获得钞票10");
  EXPECT_EQ(RankingSystem::LikedNotice(3, likers({"A", "B"}), 20), "当前排名3，A，B给你点赞，获得钞票20");
  // Up to two likers are just listed. From three on the count follows the names.
  EXPECT_EQ(RankingSystem::LikedNotice(3, likers({"A", "B", "C"}), 30), "当前排名3，A，B，C，等3位玩家给你点赞，获得钞票30");
}

// Each case lets both polls and a list query run into the same fault, then checks that the
// summary, the banknotes and the list kept from before are untouched.
TEST_F(RankingTest, EachFaultIsSurvivedWithALogLine) {
  StartAsClient();
  Player().userId = kSelf;
  server->SetPlayers({{kSelf, "我", "", 0, 500}, {5, "甲", "", 0, 900}});
  // A good list has to be in place first, or the later checks could not show that a failed query
  // keeps it.
  auto list = Rs().HttpRankingListData();
  Drain();
  ASSERT_TRUE(Rs().rankingUserList);
  ASSERT_EQ(Rs().rankingUserList->size(), 2u);
  struct Case {
    HttpFault fault;
    std::string log;
    bool events;  // the poll still raises its events
  };
  const std::vector<Case> cases = {
      {HttpFault::Status500, "发送数据错误[HTTP 500]", true},
      {HttpFault::Status404, "发送数据错误[HTTP 404]", true},
      {HttpFault::Status400, std::string("接收数据异常[") + loopback::HttpLoopbackServer::kFaultMessage + "]", true},
      {HttpFault::NoData, "数据为空", true},
      {HttpFault::BadJson, "ranking: the ranking reply does not fit", false},
      {HttpFault::Hang, "发送数据错误[timeout: no reply within 15 s]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    server->SetFault(c.fault);
    eng::Log::Clear();
    const auto summary = Player().rankingData;
    const int events = scoreEvents;
    const int32_t banknotes = Banknotes();
    // Both polls fall due in the next frame.
    Rs().task1_lastHandleTime = static_cast<float>(eng::Time::time()) - 400;
    // 400 s back is more than either interval, 120 or 300.
    Rs().task2_lastHandleTime = static_cast<float>(eng::Time::time()) - 400;
    auto listQuery = Rs().HttpRankingListData();
    Step(0.25f);
    if (c.fault == HttpFault::Hang) {
      ASSERT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [this] { return server->Requests().size() >= 3; }));
      // 70 frames of 0.25 s are 17.5 s of game time, enough to run out the 15 s reply limit
      // without waiting that long in real time.
      for (int i = 0; i < 70; ++i) Step(0.25f);
    }
    Drain();
    EXPECT_TRUE(eng::Log::Contains(c.log)) << LogText();
    EXPECT_EQ(Player().rankingData, summary);
    EXPECT_EQ(Banknotes(), banknotes);
    EXPECT_EQ(Rs().rankingUserList->size(), 2u);
    // One event from each of the two polls; the list query adds none. With a reply that does not
    // fit both stay silent.
    EXPECT_EQ(scoreEvents - events, c.events ? 2 : 0);
  }
  // An empty list keeps the last one.
  server->SetFault(HttpFault::None);
  server->SetPlayers({});
  auto empty = Rs().HttpRankingListData();
  Drain();
  EXPECT_EQ(Rs().rankingUserList->size(), 2u);
}

// The cases must stay in this order: whether the list was already emptied today carries over from
// one to the next, which is what the third case tests.
TEST_F(RankingTest, TheLikedListEmptiesOncePerDayAtMidnight) {
  StartAsClient();
  struct Case {
    int64_t at;  // ms after noon
    bool clears;
  };
  const int64_t minute = 60 * 1000, hour = 60 * minute;
  const std::vector<Case> cases = {
      {11 * hour + 59 * minute, false},          // 23:59
      {12 * hour + 10 * 1000, true},             // 00:00:10 of the next day
      {12 * hour + 40 * 1000, false},            // later in that minute: once only
      {12 * hour + minute + 1000, false},        // 00:01
      {36 * hour + 5 * 1000, true},              // 00:00 a day later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // Filled again for each case, so that an empty list can come only from the step below.
    Rs().likedSidList = {5};
    eng::Clock::SetUtcNowMs(kNoon + c.at);
    // A single 1 ms frame keeps the clock within the minute just set.
    Step(0.001f);
    EXPECT_EQ(Rs().likedSidList.empty(), c.clears);
  }
}

// The server is asked in the two platform logins only, and only the answer 1 switches openLevel
// off. The local and device logins get the same 1 set at the server and keep openLevel on, because
// they never ask.
TEST_F(RankingTest, VersionCheckInThePlatformLoginsSwitchesTheMiniGameOff) {
  Start();
  struct Case {
    game::LoginType type;
    int isUpdate;
    bool asks, levelAfter;
  };
  const std::vector<Case> cases = {
      {game::LoginType::local, 1, false, true},  {game::LoginType::deviceUID, 1, false, true},
      {game::LoginType::douYin, 0, true, true},  {game::LoginType::weiXin, 2, true, true},
      {game::LoginType::douYin, 1, true, false}, {game::LoginType::weiXin, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    game::GameSetting::loginType = c.type;
    // Set back each time, as an earlier case may have switched it off.
    game::GameSetting::openLevel = true;
    server->SetUpdate(c.isUpdate);
    const size_t before = server->Requests().size();
    auto check = game::UpdateSystem::Instance().InitSystem();
    ASSERT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [&] { return check.IsDone(); }));
    EXPECT_EQ(server->Requests().size(), before + (c.asks ? 1 : 0));
    EXPECT_EQ(game::GameSetting::openLevel, c.levelAfter);
  }
  EXPECT_TRUE(server->Refused().empty()) << testing::PrintToString(server->Refused());
}

TEST_F(RankingTest, VersionSignaturesCheckOutAtTheServerWithEveryNonceNew) {
  Start();
  game::GameSetting::loginType = game::LoginType::douYin;
  std::set<std::string> nonces;
  bool escapedSign = false;
  // A signature holds 21 freely varying Base64 characters, so about half of all signatures have no
  // "+" or "/". Over 40 rounds with new nonces it is practically certain that at least one has to
  // be escaped.
  for (int i = 0; i < 40; ++i) {
    auto check = game::UpdateSystem::Instance().HttpCheckVersionData();
    ASSERT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [&] { return check.IsDone(); }));
    const std::string t = server->Requests().back().target;
    ASSERT_EQ(t.rfind("/common/getVersionInfo?clientType=1&platform=1&version=V1.1.0&uuid=", 0), 0u) << t;
    // 11 is the length of "&nonce_str="; the value runs to the next "&".
    const size_t n = t.find("&nonce_str=") + 11;
    nonces.insert(t.substr(n, t.find('&', n) - n));
    // 6 is the length of "&sign=". The text taken runs to the end of the target, so it includes
    // any parameter that follows.
    const std::string sign = t.substr(t.find("&sign=") + 6);
    escapedSign |= sign.find("%2B") != std::string::npos || sign.find("%2F") != std::string::npos;
    // A raw "+" in a query is commonly read as a space, which would change the signature on its
    // way.
    EXPECT_EQ(sign.find('+'), std::string::npos) << sign;
    EXPECT_NE(t.find("&app_platform=1"), std::string::npos);
  }
  EXPECT_EQ(nonces.size(), 40u);
  EXPECT_TRUE(escapedSign);  // some signature had a "+" or "/", and it was accepted
  EXPECT_TRUE(server->Refused().empty()) << testing::PrintToString(server->Refused());

  // A signature by another key is refused by the server, and the client logs the refusal.
  game::GameSetting::versionSignKey = "00000000000000000000000000000000";
  // Cleared so that the refusal found below must come from this one query.
  eng::Log::Clear();
  auto bad = game::UpdateSystem::Instance().HttpCheckVersionData();
  ASSERT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [&] { return bad.IsDone(); }));
  EXPECT_TRUE(eng::Log::Contains(std::string("接收数据异常[") + loopback::HttpLoopbackServer::kSignatureRefused + "]"));
}

// Whatever goes wrong, the check has to finish, since InitSystem is waited for, and the mini game
// has to stay on.
TEST_F(RankingTest, VersionCheckFailuresAreLogLinesAndTheCheckEnds) {
  Start();
  game::GameSetting::loginType = game::LoginType::weiXin;
  // With 1 a readable answer would switch openLevel off, so its staying true shows that a failed
  // check changes nothing.
  server->SetUpdate(1);
  struct Case {
    HttpFault fault;
    std::string log;
  };
  const std::vector<Case> cases = {
      {HttpFault::Status500, "发送数据错误[HTTP 500]"},
      {HttpFault::Status400, std::string("接收数据异常[") + loopback::HttpLoopbackServer::kFaultMessage + "]"},
      {HttpFault::NoData, "数据为空"},
      {HttpFault::BadJson, "version check: the reply does not fit"},
      {HttpFault::Hang, "发送数据错误[timeout: no reply within 15 s]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    server->SetFault(c.fault);
    eng::Log::Clear();
    auto check = game::UpdateSystem::Instance().InitSystem();
    // Longer frames than elsewhere: the unanswered case needs 15 s of game time, which is 300
    // frames at 0.05 s.
    ASSERT_TRUE(nettest::WaitFor([this] { Step(0.05f); }, [&] { return check.IsDone(); }));
    EXPECT_TRUE(eng::Log::Contains(c.log)) << LogText();
    EXPECT_TRUE(game::GameSetting::openLevel);
  }
}

TEST(VersionQuery, ValuesArePercentEncoded) {
  // Letters, digits and "-", "_", ".", "~" pass unchanged; every other byte becomes "%" and two
  // capital hex digits. A character of three UTF-8 bytes therefore turns into three such groups.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"V1.1.0", "V1.1.0"},
      {"ab+c/d==", "ab%2Bc%2Fd%3D%3D"},
      {"a b&c", "a%20b%26c"},
      {"中", "%E4%B8%AD"},
      {"0123-4567_89~", "0123-4567_89~"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(game::UpdateSystem::Escape(in), out) << in;
  // An MD5 digest has 16 bytes, and Base64 writes those as 24 characters with padding.
  EXPECT_EQ(game::UpdateSystem::GenerateMD5Signature("11V1.1.0uuidnonce", "key").size(), 24u);
}

// ------------------------------------------------------------------ the ranking screen

class RankingPopupTest : public RankingTest {
 protected:
  static constexpr const char* kPopup = "GameController/Canvas/RankingPopup";
  // The four players sit on the edges of the display rules: 10000 likes against 9999, an empty
  // name, and avatar links to the server itself, to a foreign host, none at all and over plain
  // http. The own user name is left empty so that the own row has to fall back to the id.
  void SetUpClient() {
    StartAsClient();
    Player().userId = kSelf;
    Player().userName = "";
    server->SetPlayers({{21, "冠军", server->AvatarUrl("a21"), 10000, 12345},
                        {22, "", "https://elsewhere.example/a22.png", 41, 9000},
                        {kSelf, "我", "", 2, 5000},
                        {24, "丁", "http://127.0.0.1/a24.png", 9999, 100}});
  }
  // Opens the screen and returns once its list has been filled and the avatars are in, or null if
  // it did not open. A panel shown before keeps its count of fills, so waiting for more than that
  // count tells the new fill from the old one.
  game::RankingPopup* OpenRanking() {
    // Counted before the opening: a quick reply may finish the fill while the screen settles.
    auto* before = Panel<game::RankingPopup>(game::PanelType::RankingPopup);
    const int fills = before ? before->fills : 0;
    auto* popup = Open<game::RankingPopup>(game::PanelType::RankingPopup, nullptr, 0.1f);
    if (!popup) return nullptr;
    EXPECT_TRUE(nettest::WaitFor([this] { Step(0.001f); }, [&] { return popup->fills > fills; }));
    Drain();
    return popup;
  }
  static std::vector<game::RankingItem*> Rows(game::RankingPopup* p) {
    return eng::ComponentsOfChildren<game::RankingItem>(p->dataContent);
  }
  // The like button of the row at a position, as a path from the scene root.
  static std::string LikePath(game::RankingPopup* p, int row) {
    // Rows can share one object name, so the path needs an index among the siblings of that name:
    // with two equal names, the second row gets [1]. The row must exist, as the position is not
    // checked.
    const auto rows = Rows(p);
    const std::string name = rows[static_cast<size_t>(row)]->gameObject()->name();
    int index = 0;
    for (int i = 0; i < row; ++i)
      if (rows[static_cast<size_t>(i)]->gameObject()->name() == name) ++index;
    return std::string(kPopup) + "/ScrollView/Viewport/Content/" + name + "[" + std::to_string(index) +
           "]/LikeObject/EnableAnimation";
  }
};

// Covers both halves of the screen: the rows from the server's list, and the own row from
// Player().rankingData and the banknotes. The summary is filled by hand here because no poll has
// run.
TEST_F(RankingPopupTest, ListsThePlayersByPlaceWithTheOwnRow) {
  SetUpClient();
  // Makes player 24 one already liked today. The own row is not in this list and still must not
  // offer the button.
  Rs().likedSidList = {24};
  Player().rankingData->rank = 1000;
  Player().rankingData->likeNum = 10000;
  Res().bankNoteNum = 12345;
  auto* popup = OpenRanking();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(game::AdSystem::Instance().adFlag);
  const auto targets = Targets();
  EXPECT_NE(std::find(targets.begin(), targets.end(), "/user/rankingList?sid=77"), targets.end());
  const auto rows = Rows(popup);
  ASSERT_EQ(rows.size(), 4u);
  struct Row {
    int32_t sid;
    std::string background, name, paper, likes;
    bool placeArt;     // place icon and frame instead of the place text
    bool likeOffered;  // the like button instead of the liked graphic
  };
  const std::string art = RankingSystem::kArtFolder;
  // The first three places get numbered art and the rest a common frame with the place as text.
  // Likes are written out up to 9999 and become "9999+" beyond, as the rows with 9999 and 10000
  // show.
  const std::vector<Row> expected = {
      {21, art + "No1BG.png", "冠军", "1.00万", "9999+", true, true},
      {22, art + "No2BG.png", "22", "9000", "41", true, true},
      {kSelf, art + "No3BG.png", "我", "5000", "2", true, false},
      {24, art + "NormaFrame.png", "丁", "100", "9999", false, false},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const game::RankingItem& r = *rows[i];
    const Row& e = expected[i];
    EXPECT_EQ(r.sid, e.sid);
    EXPECT_EQ(r.background->spritePath(), e.background);
    EXPECT_EQ(r.nickName->text, e.name);
    EXPECT_EQ(r.paperText->text, e.paper);
    EXPECT_EQ(r.likeText->text, e.likes);
    EXPECT_EQ(Active(r.rankImage), e.placeArt);
    EXPECT_EQ(Active(r.headFrame), e.placeArt);
    EXPECT_EQ(Active(r.rankText), !e.placeArt);
    if (e.placeArt) {
      EXPECT_EQ(r.rankImage->spritePath(), art + "No" + std::to_string(i + 1) + "Icon.png");
      EXPECT_EQ(r.headFrame->spritePath(), art + "No" + std::to_string(i + 1) + "Frame.png");
    } else {
      EXPECT_EQ(r.rankText->text, std::to_string(i + 1));
    }
    EXPECT_EQ(Active(r.enableAnimation), e.likeOffered);
    EXPECT_EQ(Active(r.disableAnimation), !e.likeOffered);
  }
  // Avatars: the configured host's image; a foreign host and plain http keep the default.
  EXPECT_EQ(rows[0]->headImage->spritePath(), server->AvatarUrl("a21"));
  EXPECT_EQ(rows[1]->headImage->spritePath(), art + "DefaultHead.png");
  EXPECT_EQ(rows[3]->headImage->spritePath(), art + "DefaultHead.png");
  EXPECT_TRUE(eng::Log::Contains("avatar link refused"));
  // The own row: the rank with "+" from 1000 on, the id for an empty name, banknotes and likes.
  EXPECT_EQ(popup->rankText->text, "1000+");
  EXPECT_FALSE(Active(popup->rankImage));
  EXPECT_EQ(popup->nameText->text, "77");
  EXPECT_EQ(popup->paperText->text, "1.00万");
  EXPECT_EQ(popup->likeText->text, "9999+");
  EXPECT_EQ(popup->headImage->texturePath, art + "DefaultHead.png");

  struct Own {
    int32_t rank;
    bool icon;
    std::string text;
  };
  // 999 is the last rank written without "+", 2 has art in place of a number, and 5 is plain text
  // again after the art, so a reused panel has to hide the icon once more.
  for (const Own& o : std::vector<Own>{{999, false, "999"}, {2, true, ""}, {5, false, "5"}}) {
    SCOPED_TRACE(o.rank);
    popup->OnCloseButtonBeClick();
    EXPECT_FALSE(game::AdSystem::Instance().adFlag);
    // Changed while the screen is closed, because the own row is written anew at the next opening.
    Player().rankingData->rank = o.rank;
    popup = OpenRanking();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Active(popup->rankImage), o.icon);
    EXPECT_EQ(Active(popup->headFrame), o.icon);
    EXPECT_EQ(Active(popup->rankText), !o.icon);
    if (o.icon) EXPECT_EQ(popup->rankImage->spritePath(), art + "No2Icon.png");
    else EXPECT_EQ(popup->rankText->text, o.text);
    EXPECT_EQ(Rows(popup).size(), 4u);  // rows are returned to the pool and drawn again
  }
}

// A like pays at the tap, and only if the player is not yet in likedSidList. The count in the row
// rises at once on the client; the server's own count comes with the next opening.
TEST_F(RankingPopupTest, ALikeIsSentPaysOnceAndTheCountRises) {
  SetUpClient();
  auto* popup = OpenRanking();
  ASSERT_NE(popup, nullptr);
  const int32_t banknotes = Banknotes();
  // The tap goes through the event system by path, so it also proves that nothing covers the
  // button.
  auto tap = eng::EventSystem::TapPath(LikePath(popup, 1));
  ASSERT_TRUE(tap.pressed) << tap.error << " " << tap.receiverPath;
  EXPECT_EQ(likesSent, std::vector<int32_t>{22});
  EXPECT_EQ(Banknotes(), banknotes + 10);
  EXPECT_EQ(Rs().likedSidList, std::vector<int32_t>{22});
  EXPECT_EQ(Rows(popup)[1]->likeText->text, "42");
  EXPECT_TRUE(Active(Rows(popup)[1]->playAnimation));
  // A second of game time lets the like animation play out, after which the liked graphic takes
  // over.
  Seconds(1.0f);
  EXPECT_FALSE(Active(Rows(popup)[1]->playAnimation));
  EXPECT_TRUE(Active(Rows(popup)[1]->disableAnimation));

  // Liked meanwhile through the server's push (today's whole list, the like just sent in it):
  // the tap still sends, and pays nothing.
  pb_cs_account::RepPushLikeList push;
  push.add_likeuserlist()->set_sid(22);
  push.add_likeuserlist()->set_sid(21);
  const std::string body = push.SerializeAsString();
  game::HandleManager hm;
  hm.RegisterGameHandlers();
  hm.OnReceiveMessage(223, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  // The row was drawn before the push and still shows its button, so it can be tapped although 21
  // is by now in the liked list.
  ASSERT_TRUE(eng::EventSystem::TapPath(LikePath(popup, 0)).pressed);
  EXPECT_EQ(likesSent, (std::vector<int32_t>{22, 21}));
  EXPECT_EQ(Banknotes(), banknotes + 10);
  // 10000 has risen to 10001, which is still shown as "9999+".
  EXPECT_EQ(Rows(popup)[0]->likeText->text, "9999+");

  // The game server hands each like on to the web server: the next showing has the new count
  // and the row marked as liked.
  for (int32_t sid : likesSent) server->Like(kSelf, sid, 1);
  popup->OnCloseButtonBeClick();
  popup = OpenRanking();
  ASSERT_NE(popup, nullptr);
  // 41 from the seeded list plus the one like handed on. The client's own increment is not added
  // on top of the fresh count.
  EXPECT_EQ(Rows(popup)[1]->likeText->text, "42");
  EXPECT_FALSE(Active(Rows(popup)[1]->enableAnimation));
  EXPECT_EQ(Banknotes(), banknotes + 10);
}

// The dot shows while liked < size - 1, since the own entry cannot be liked: with 4 in the list, 2
// likes show it and 3 do not. For an empty list the limit is -1, so the comparison has to be
// signed.
TEST(RankingRedDot, ShownWhileFewerThanAllButOneWereLiked) {
  // These tests have no fixture to clean up for them, so the singletons are reset before and
  // after.
  game::SingletonRegistry::ResetAll();
  struct Case {
    int listSize;  // -1: no list yet
    int liked;
    bool shown;
  };
  const std::vector<Case> cases = {{-1, 0, false}, {0, 0, false}, {1, 0, false}, {2, 0, true},
                                   {4, 2, true},   {4, 3, false}, {4, 5, false}};
  game::PlayerData pd;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.listSize << " " << c.liked);
    auto& rs = RankingSystem::Instance();
    rs.rankingUserList.reset();
    if (c.listSize >= 0) rs.rankingUserList = std::vector<game::RankingList>(static_cast<size_t>(c.listSize));
    // The same id is repeated: only the length of the list decides, not who is in it.
    rs.likedSidList.assign(static_cast<size_t>(c.liked), 9);
    EXPECT_EQ(game::red_dot::Ranking(pd), c.shown);
  }
  game::SingletonRegistry::ResetAll();
}

}  // namespace

namespace {

TEST(AvatarLinks, OnlyHttpsFromTheConfiguredHosts) {
  game::GameSetting::Reset();
  // The list is separated by commas, and blanks around an entry do not count.
  game::GameSetting::avatarHosts = "cdn.example.cn, 127.0.0.1";
  // The whole host must equal an entry; the port plays no part. An address before "@" is user
  // information and not the host, and neither a longer name that begins with an entry nor the
  // parent domain of one matches.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://127.0.0.1:8443/cdn/a.png", true},
      {"https://cdn.example.cn/files/a.png", true},
      {"http://127.0.0.1/cdn/a.png", false},
      {"https://evil.example/a.png", false},
      {"https://127.0.0.1@evil.example/a.png", false},
      {"https://127.0.0.1.evil.example/a.png", false},
      {"https://example.cn/a.png", false},
      {"https:///a.png", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(game::HttpService::AvatarAllowed(url), ok) << url;
  game::GameSetting::Reset();
}

TEST(AvatarLinks, UnsetTheyFollowTheConfiguredWebServer) {
  game::GameSetting::Reset();
  const std::string tail = "/cdn/quillongrove/files/DefaultAvatar.png";
  // Production by default.
  EXPECT_EQ(game::NetSystem::DefaultAvatarLink(), "https://api.idlepark.cn" + tail);
  // With no host list set, the host of the web server in use is the one allowed. Changing the
  // environment therefore changes the answer, and the production host is refused below once the
  // test server is chosen.
  EXPECT_TRUE(game::HttpService::AvatarAllowed("https://api.idlepark.cn/cdn/a.png"));
  EXPECT_FALSE(game::HttpService::AvatarAllowed("https://127.0.0.1/cdn/a.png"));
  // A test web server named on the command line.
  game::GameSetting::socketEnvironment = game::SocketEnvironment::testingEnvironment;
  game::GameSetting::httpTestHost = "https://127.0.0.1:9444";
  EXPECT_EQ(game::NetSystem::DefaultAvatarLink(), "https://127.0.0.1:9444" + tail);
  EXPECT_TRUE(game::HttpService::AvatarAllowed("https://127.0.0.1:9444" + tail));
  EXPECT_FALSE(game::HttpService::AvatarAllowed("https://api.idlepark.cn/cdn/a.png"));
  // Set, they are what they say.
  game::GameSetting::defaultAvatarLink = "https://cdn.example.cn/me.png";
  // A list that is set replaces the web server's host instead of adding to it, so the test
  // server's own link is now refused.
  game::GameSetting::avatarHosts = "cdn.example.cn";
  EXPECT_EQ(game::NetSystem::DefaultAvatarLink(), "https://cdn.example.cn/me.png");
  EXPECT_TRUE(game::HttpService::AvatarAllowed("https://cdn.example.cn/me.png"));
  EXPECT_FALSE(game::HttpService::AvatarAllowed("https://127.0.0.1:9444" + tail));
  game::GameSetting::Reset();
}

}  // namespace

namespace {

TEST(WebReplies, MissingKeysReadAsZeroAndMisfitsFail) {
  game::RankingResponse r;
  std::string why;
  // An empty liker object is accepted with zero and empty values, and the unknown key "extra" is
  // passed over.
  ASSERT_TRUE(game::ReadWebResponse(R"({"status":200,"data":{"rankingIndex":4,"likeUserList":[{"sid":9},{}],"extra":[1]}})",
                                    r, why))
      << why;
  EXPECT_EQ(r.status, 200);
  ASSERT_TRUE(r.data);
  EXPECT_EQ(r.data->rankingIndex, 4);
  EXPECT_EQ(r.data->liftingType, 0);
  ASSERT_EQ(r.data->likeUserList.size(), 2u);
  EXPECT_EQ(r.data->likeUserList[0].sid, 9);
  EXPECT_EQ(r.data->likeUserList[1].userName, "");

  game::RankingListResponse list;
  ASSERT_TRUE(game::ReadWebResponse(R"({"status":200,"msg":null,"data":{}})", list, why)) << why;
  ASSERT_TRUE(list.data);
  // The difference lets a caller tell a reply without a list from one that says the list is empty.
  EXPECT_FALSE(list.data->rankingUserList);  // absent, not empty

  // Each text breaks one rule, and the reason names the field where there is one. The two numbers
  // lie just outside int32: 2147483648 is one above the top, -2147483649 one below the bottom.
  const std::vector<std::pair<std::string, std::string>> misfits = {
      {"", "empty"},
      {R"({"status":200,"data":{"likeNu)", "malformed JSON"},
      {R"([1,2])", "is not a JSON object"},
      {R"({"status":"200"})", "status is not an integer"},
      {R"({"status":200,"data":[]})", "data is not an object"},
      {R"({"status":200,"data":{"rankingUserList":{}}})", "rankingUserList is not a list"},
      {R"({"status":200,"data":{"rankingUserList":[{"bankNoteNum":2147483648}]}})", "bankNoteNum is outside"},
      {R"({"status":200,"data":{"rankingUserList":[{"sid":-2147483649}]}})", "sid is outside"},
      {R"({"status":200,"data":{"rankingUserList":[{"userName":5}]}})", "userName is not a string"},
      {R"({"status":200,"data":{"rankingUserList":[7]}})", "not an object"},
  };
  for (const auto& [text, reason] : misfits) {
    SCOPED_TRACE(text);
    game::RankingListResponse out;
    // A marker value: several of these texts carry a readable status of 200, which would replace
    // it if fields were written before the whole reply had been checked.
    out.status = 123;
    std::string whyNot;
    EXPECT_FALSE(game::ReadWebResponse(text, out, whyNot));
    EXPECT_NE(whyNot.find(reason), std::string::npos) << whyNot;
    EXPECT_EQ(out.status, 123);  // nothing of a misfit is kept
  }
  game::CheckVersionResponse v;
  // A refusal without data still fits the form. Reading succeeds, and judging the status is left
  // to the caller.
  ASSERT_TRUE(game::ReadWebResponse(R"({"status":400,"msg":"签名错误"})", v, why)) << why;
  EXPECT_EQ(v.msg, "签名错误");
  EXPECT_FALSE(v.data);
}

}  // namespace
