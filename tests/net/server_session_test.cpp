// A new player against the loopback game server, the whole way: the login by device from the
// login screen, a fresh download, uploads as the game's events fire (held back while the
// first-entry tutorial runs), a dropped connection with its re-login and 19-step re-send, and a
// later run of the game on the same device getting back exactly what was uploaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/player_prefs.h"
#include "engine/log.h"
#include "net/login_panel.h"
#include "net/my_socket_base.h"
#include "net/net_setting.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "net_test_util.h"
#include "park/gate_system.h"
#include "park/park_scene_fixture.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_login.pb.h"

using game::PanelType;
using parktest::kStep;

namespace {

using nettest::LogText;

// Every upload the state re-send makes, by command, in the order sent.
using Snapshot = std::map<int32_t, std::vector<std::string>>;

class ServerSessionTest : public parktest::ParkSceneTest {
 protected:
  void SetUp() override {
    ParkSceneTest::SetUp();
    loopback::ServerOptions o = nettest::Options();
    o.gameState = true;
    server = std::make_unique<loopback::LoopbackServer>(o);
    savePath = std::filesystem::temp_directory_path() /
               ("idlepark-server-session-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(savePath);
  }
  void TearDown() override {
    game::ResetGameForTests();
    game::NetSetting::Reset();
    server.reset();
    std::filesystem::remove(savePath);
    ParkSceneTest::TearDown();
  }
  // The game's settings of a run in server mode; ResetGameForTests clears them.
  void ServerMode() {
    game::GameSetting::loginType = game::LoginType::deviceUID;
    game::GameSetting::openGuide = true;  // the first-entry tutorial holds its uploads back
    game::GameSetting::socketEnvironment = game::SocketEnvironment::testingEnvironment;
    game::GameSetting::socketTestIP = server->url();
    // No web server here: the ranking queries go to a loopback port that nothing serves.
    game::GameSetting::httpTestHost = "https://127.0.0.1:1";
    game::GameSetting::savePath = savePath.string();
    game::NetSetting::socketCaFile = nettest::CaFile();
  }
  // One frame of game time, in step with the server: its clock reads the frame's game time, and
  // the frames sent in it have reached it before the next frame (the network's real time stops
  // the game's).
  void Frame() {
    if (server) server->SetClock(gameTime);
    Steps(1);
    gameTime += kStep;
    auto& socket = game::NetSystem::Instance().socketBase;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    const int64_t sent = socket ? socket->sentFrames : 0;
    const size_t fresh = static_cast<size_t>(std::max<int64_t>(0, sent - sentBefore));
    while (std::chrono::steady_clock::now() < end) {
      if (socket && socket->socket) socket->socket->Poll();
      if (!(socket && socket->SendsPending()) && (!server || server->Frames().size() >= received + fresh)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    received = server ? server->Frames().size() : 0;  // a server gone and back counts afresh
    sentBefore = socket ? socket->sentFrames : 0;
    if (server) server->SetClock(gameTime);  // what the test sends before the next frame goes at that frame's time
  }
  bool FramesUntil(const std::function<bool()>& cond, double maxSeconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < static_cast<int>(maxSeconds / kStep); ++i) {
      if (cond()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
    }
    return cond();
  }
  void RunFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) Frame();
  }
  // A new run of the game, its log cleared, once the last one's connection is gone.
  void FreshRun() {
    game::ResetGameForTests();
    eng::Log::Clear();
    ASSERT_TRUE(FramesUntil([&] { return server->OpenConnections() == 0; }, 1));
    sentBefore = 0;
  }
  // How many log lines hold the text.
  static int LogLines(const std::string& text) {
    int n = 0;
    for (const auto& e : eng::Log::Entries()) n += e.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Start-up, the login screen once the connection is open, the start button.
  void PressStart() {
    ServerMode();
    ASSERT_TRUE(StartGame());
    auto& net = game::NetSystem::Instance();
    ASSERT_TRUE(net.socketBase);
    ASSERT_TRUE(FramesUntil([&] { return net.socketBase->isConnected; }));
    dynamic_cast<game::LoginPanel*>(game::UISystem::Instance().GetDicPanel(PanelType::LoginPanel))
        ->startGameButton->Press();
  }
  // PressStart, then the download.
  void LogIn() {
    ASSERT_NO_FATAL_FAILURE(PressStart());
    const int entries = MM().EnterGameCount();  // the download is handled only at the next poll
    auto& net = game::NetSystem::Instance();
    // The download in real time: stepped on, game time could reach the login mask's retry first.
    ASSERT_TRUE(nettest::WaitFor([&] { net.socketBase->Update(0); }, [&] { return net.loginFlag; }));
    ASSERT_TRUE(FramesUntil([&] { return net.loginFlag && MM().EnterGameCount() > entries && MapOrNull(); }));
    Quiet();  // no tourists: the only uploads are the ones the test causes
  }
  // The frames from `from` on with one of these commands.
  std::vector<loopback::FrameRecord> FramesOf(const std::vector<int32_t>& cmds, size_t from = 0) const {
    std::vector<loopback::FrameRecord> out;
    auto all = server->Frames();
    for (size_t i = from; i < all.size(); ++i)
      if (std::find(cmds.begin(), cmds.end(), all[i].cmd) != cmds.end()) out.push_back(all[i]);
    return out;
  }
  bool Arrived(int32_t cmd, size_t from) {
    return FramesUntil([&] { return !FramesOf({cmd}, from).empty(); }, 2);
  }
  // The client's state as its uploads: one whole re-send into a sink.
  static Snapshot ClientState() {
    auto& net = game::NetSystem::Instance();
    Snapshot s;
    net.sender.sink = [&s](int32_t cmd, std::span<const uint8_t> body) { s[cmd].emplace_back(body.begin(), body.end()); };
    net.StartSendAll();
    while (net.SendAllRunning()) net.AdvanceSendAll(game::NetSystem::kSendAllDelay);
    net.sender.sink = nullptr;
    return s;
  }
  // A per-map upload of one stored item: field 1 (MapList), length-delimited.
  static std::string PerMapUpload(const std::string& item) {
    std::string out = "\x0a";
    for (size_t n = item.size(); ; n >>= 7) {
      out += static_cast<char>((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
      if (n < 0x80) break;
    }
    return out + item;
  }
  // A scripted answer to the login: these messages in order, each a command and its body.
  static std::vector<std::vector<uint8_t>> Answer(const std::vector<std::pair<int32_t, std::string>>& messages) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& [cmd, body] : messages) out.push_back(loopback::Frame(cmd, body));
    return out;
  }
  // The login reply for user 77, a download with empty records but the ones given, and its end.
  static std::vector<std::pair<int32_t, std::string>> FullDownload(const std::map<int32_t, std::string>& records) {
    pb_cs_account::RepUserInfo user;
    user.set_sid(77);
    std::vector<std::pair<int32_t, std::string>> out = {{205, user.SerializeAsString()}};
    for (int32_t cmd : {220, 223, 310, 800, 1401, 1402, 1403, 1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1520,
                        1521, 1522, 1523, 1600})
      out.emplace_back(cmd, records.count(cmd) ? records.at(cmd) : std::string());
    out.emplace_back(104, "");
    return out;
  }
  static pb_cs_bag::ReqUpdateBagInfo Bag(const loopback::FrameRecord& f) {
    pb_cs_bag::ReqUpdateBagInfo m;
    m.ParseFromArray(f.body.data(), static_cast<int>(f.body.size()));
    return m;
  }

  std::unique_ptr<loopback::LoopbackServer> server;
  std::filesystem::path savePath;
  double gameTime = 0;
  size_t received = 0;     // server frames seen after the last frame
  int64_t sentBefore = 0;  // the client's count then
};

TEST_F(ServerSessionTest, ANewPlayerPlaysDropsReconnectsAndGetsTheStateBack) {
  // ---- a new device logs in and gets a fresh state
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const std::string device = game::PlayerPrefs::Instance().DeviceIdentifier();
  auto logins = FramesOf({100});
  ASSERT_EQ(logins.size(), 1u);
  pb_cs_login::ReqLogin login;
  ASSERT_TRUE(login.ParseFromArray(logins[0].body.data(), static_cast<int>(logins[0].body.size())));
  EXPECT_EQ(login.user(), device);
  EXPECT_EQ(login.isreconnect(), 0u);
  auto account = server->AccountOf(device);
  ASSERT_TRUE(account);
  EXPECT_NE(account->sid, 0u);
  EXPECT_EQ(static_cast<uint32_t>(Player().userId), account->sid);
  EXPECT_EQ(Banknotes(), 600) << "a fresh state";
  EXPECT_EQ(Player().guideData->firstEnterGameGuide, 2) << "the first-entry tutorial runs";
  ASSERT_TRUE(Arrived(203, 0));
  EXPECT_EQ(FramesOf({203})[0].decoded.find("UserName: \"" + std::to_string(account->sid) + "\"") != std::string::npos,
            true)
      << FramesOf({203})[0].decoded;
  ASSERT_TRUE(Arrived(221, 0)) << "the tutorial's start is uploaded";
  EXPECT_TRUE(FramesOf({810, 1411, 1412, 1413}).empty()) << "the first-entry tutorial holds these back";

  // ---- play: held back while the tutorial runs, sent as the events fire once it has ended
  size_t mark = server->Frames().size();
  double firedAt = gameTime;
  MM().AddBankNoteNum(500);
  game::EventService::Instance().CallEvent(game::Events::onStallInfoChange, 1);
  ASSERT_TRUE(Arrived(1532, mark)) << "stalls have no tutorial guard";
  EXPECT_EQ(FramesOf({1532}, mark)[0].time, firedAt) << "sent as the event fires";
  EXPECT_TRUE(FramesOf({1411}, mark).empty());

  Player().guideData->firstEnterGameGuide = 3;  // the tutorial's last step
  game::EventService::Instance().CallEvent(game::Events::CallGuideUpdate);
  ASSERT_TRUE(Arrived(221, mark));
  mark = server->Frames().size();
  firedAt = gameTime;
  MM().AddBankNoteNum(1);
  ASSERT_TRUE(Arrived(1411, mark));
  EXPECT_EQ(FramesOf({1411}, mark)[0].time, firedAt);
  EXPECT_EQ(Bag(FramesOf({1411}, mark)[0]).banknotenum(), 1101u) << "the whole current count";
  auto& device2 = *MapData(1).gateDatas.at(0)->deviceItemDatas.at(1);
  mark = server->Frames().size();
  ASSERT_TRUE(game::GateSystem::Instance().PurchaseDevice(device2));
  ASSERT_TRUE(Arrived(1412, mark));
  ASSERT_TRUE(Arrived(1411, mark));
  const int32_t banknotes = Banknotes(), score = Player().ResouceData->scoreNum;
  EXPECT_EQ(Bag(FramesOf({1411}, mark).back()).banknotenum(), static_cast<uint32_t>(banknotes));

  // ---- a like (here of the player's own entry) is counted once; the list pushed mid-game arrives
  const auto sid = static_cast<int32_t>(account->sid);
  game::NetSystem::Instance().SendReqUpdateLikeInfo(sid);
  game::NetSystem::Instance().SendReqUpdateLikeInfo(sid);
  RunFor(0.1);
  EXPECT_EQ(server->AccountOf(device)->likeNumber, 1u);
  server->PushLikeList(device);
  EXPECT_TRUE(FramesUntil([&] { return game::RankingSystem::Instance().likedSidList == std::vector<int32_t>{sid}; }, 2));
  // ---- the connection drops; the rebuilt one logs in again and the whole state goes out
  auto& net = game::NetSystem::Instance();
  mark = server->Frames().size();
  server->DropAll();
  ASSERT_TRUE(FramesUntil([&] { return !net.connectedFlag; }, 2));
  ASSERT_TRUE(FramesUntil([&] { return net.sendAllCount == 1 && !net.SendAllRunning(); }, 20));
  const auto relogins = FramesOf({100}, mark);
  ASSERT_EQ(relogins.size(), 1u);
  ASSERT_TRUE(login.ParseFromArray(relogins[0].body.data(), static_cast<int>(relogins[0].body.size())));
  EXPECT_EQ(login.user(), device);
  EXPECT_EQ(login.isreconnect(), 1u);
  EXPECT_EQ(net.finishCount, 1) << "a reconnect gets no second download";
  RunFor(0.25);  // the last step's frame reaches the server
  const int maps = static_cast<int>(Player().mapDatas.size());
  // The re-send's steps with the tutorials still running held back (advertising 1530/1517,
  // welfare 1512, employees 1515, ambience 1531). Step k goes k * 0.5 s after the re-login.
  const std::vector<std::pair<int, int32_t>> steps = {
      {1, 221},   {2, 311},   {3, 810},   {4, 1411},  {5, 1412},  {6, 1413},  {8, 1510},
      {9, 1511},  {11, 1513}, {12, 1514}, {14, 1516}, {17, 1533}, {18, 1532}, {19, 1610}};
  std::vector<loopback::FrameRecord> resent;
  for (auto& f : server->Frames())
    if (f.time > relogins[0].time - 1e-9 && f.cmd != 100) resent.push_back(f);
  std::string seen;
  for (auto& f : resent) seen += std::to_string(f.cmd) + "@" + std::to_string(f.time - relogins[0].time) + " ";
  SCOPED_TRACE(seen);
  size_t at = 0;
  for (const auto& [step, cmd] : steps) {
    SCOPED_TRACE(cmd);
    const int copies = cmd == 1412 || cmd == 1533 || cmd == 1532 ? maps : 1;
    for (int k = 0; k < copies; ++k, ++at) {
      ASSERT_LT(at, resent.size());
      EXPECT_EQ(resent[at].cmd, cmd);
      EXPECT_NEAR(resent[at].time - relogins[0].time, 0.5 * step, kStep);
    }
  }
  EXPECT_EQ(at, resent.size()) << "nothing else was sent";

  // ---- the state the server holds is the client's, upload by upload
  const Snapshot before = ClientState();
  account = server->AccountOf(device);
  ASSERT_TRUE(account);
  for (const auto& [step, cmd] : steps) EXPECT_TRUE(before.count(cmd)) << cmd;
  for (const auto& [cmd, bodies] : before) {
    SCOPED_TRACE(cmd);
    if (account->perMap.count(cmd)) {
      // One upload per map: a MapList (field 1) of that map's item.
      std::vector<std::string> stored;
      for (const auto& [index, item] : account->perMap.at(cmd)) stored.push_back(PerMapUpload(item));
      EXPECT_EQ(stored, bodies);
    } else {
      ASSERT_TRUE(account->records.count(cmd));
      EXPECT_EQ(account->records.at(cmd), bodies.back());
    }
  }

  // ---- later: the game starts again on the same device and gets back what was uploaded
  game::ResetGameForTests();
  ASSERT_TRUE(FramesUntil([&] { return server->OpenConnections() == 0; }, 1));
  ServerMode();
  ASSERT_NO_FATAL_FAILURE(LogIn());
  EXPECT_EQ(game::PlayerPrefs::Instance().DeviceIdentifier(), device);
  EXPECT_EQ(static_cast<uint32_t>(Player().userId), account->sid);
  EXPECT_EQ(Banknotes(), banknotes);
  EXPECT_EQ(Player().ResouceData->scoreNum, score);
  EXPECT_EQ(MapData(1).gateDatas.at(0)->Level(), 2);
  const Snapshot after = ClientState();
  for (const auto& [cmd, bodies] : before) {
    SCOPED_TRACE(cmd);
    ASSERT_TRUE(after.count(cmd));
    EXPECT_EQ(after.at(cmd), bodies);
  }
  EXPECT_EQ(after.size(), before.size());
}

// A download that names no usable current map, or counts beyond the signed range, still opens a
// park on one map with counts that are never negative; each repair is one log line.
TEST_F(ServerSessionTest, ADownloadWithoutOneUsableCurrentMapOrWithHugeCountsOpensAPark) {
  struct MapEntry {
    uint32_t index, unlock, current;
  };
  struct Case {
    const char* what;
    std::vector<MapEntry> maps;
    uint32_t banknotes, diamonds, score;
    int32_t map;          // the map in front
    std::string line;     // the repair of the current map
  };
  const std::vector<Case> cases = {
      {"none flagged, huge counts", {{1, 1, 0}, {2, 1, 0}}, 2147483648u, 4294967295u, 2147483648u, 1,
       "map list: no map flagged current; map 1 made current"},
      {"only a map that is dropped", {{99, 1, 1}}, 100, 5, 0, 1, "map list: no map flagged current; map 1 made current"},
      {"a locked map flagged", {{1, 1, 0}, {2, 0, 1}}, 100, 5, 0, 1,
       "map list: flagged current: map 2 (locked); map 1 made current"},
      {"two flagged", {{1, 1, 1}, {2, 1, 1}}, 100, 5, 0, 1, "map list: flagged current: map 1, 2; map 1 made current"},
      {"map 1 missing, map 2 unlocked", {{2, 1, 0}}, 100, 5, 0, 2,
       "map list: no map flagged current; map 2 made current"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    pb_cs_bag::RepMapDataInfo maps;
    for (const MapEntry& m : c.maps) {
      auto* e = maps.add_maplist();
      e->set_mapindex(m.index);
      e->set_isunlock(m.unlock);
      e->set_iscurrentmap(m.current);
    }
    pb_cs_bag::RepBagInfo bag;
    bag.set_banknotenum(c.banknotes);
    bag.set_diamondnum(c.diamonds);
    bag.set_scorenum(c.score);
    server->Script(100, Answer(FullDownload({{1401, bag.SerializeAsString()}, {1402, maps.SerializeAsString()}})));
    const size_t mark = server->Frames().size();
    ASSERT_NO_FATAL_FAILURE(LogIn());

    EXPECT_EQ(MM().currentMapIndex, c.map);
    ASSERT_TRUE(game::MapController::Instance().currentMapData);
    EXPECT_EQ(game::MapController::Instance().currentMapData->mapIndex, c.map);
    int current = 0;
    for (const auto& m : Player().mapDatas) current += m->isCurrentMap ? 1 : 0;
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(MapData(c.map).isUnlock);
    EXPECT_EQ(LogLines(c.line), 1) << c.line;
    // Never negative; beyond the signed range the top (the park may have paid a little since).
    const auto& r = *Player().ResouceData;
    for (auto [have, sent] : {std::pair{r.bankNoteNum, c.banknotes}, {r.diamondNum, c.diamonds}, {r.scoreNum, c.score}}) {
      EXPECT_GE(have, 0);
      if (sent > INT32_MAX) {
        EXPECT_EQ(have, INT32_MAX);
      }
    }
    EXPECT_EQ(eng::Log::Contains("net: banknotes 2147483648 out of range: clamped to 2147483647"),
              c.banknotes > INT32_MAX);
    ASSERT_TRUE(Arrived(203, mark));
    EXPECT_NE(FramesOf({203}, mark)[0].decoded.find("UserName: \"77\""), std::string::npos);
  }
}

// A login whose download comes before the login reply, or never ends: nothing is entered, no
// user is named, and once the login masks give up one line says what came and what did not.
TEST_F(ServerSessionTest, ADownloadBeforeTheLoginReplyOrWithoutItsEndIsReportedWhenTheMasksGiveUp) {
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(5);
  pb_cs_account::RepUserInfo user;
  user.set_sid(77);
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, std::string>> answer;
    std::string line;     // when the masks give up
    std::string dropped;  // on the way
  };
  const std::vector<Case> cases = {
      {"records and the end before the reply",
       {{1401, bag.SerializeAsString()}, {1402, ""}, {104, ""}},
       "login: no game after the login masks: no login reply (205) came; 3 messages before it were dropped",
       "net: message 104 before the login reply: dropped"},
      {"no end",
       {{205, user.SerializeAsString()}, {1401, bag.SerializeAsString()}, {1402, ""}},
       "login: no game after the login masks: received 205, 1401, 1402; missing 220, 223, 310, 800, 1403, 1500, "
       "1501, 1502, 1503, 1504, 1505, 1506, 1507, 1520, 1521, 1522, 1523, 1600, 104",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    server->Script(100, Answer(c.answer));
    const size_t mark = server->Frames().size();
    ASSERT_NO_FATAL_FAILURE(PressStart());
    auto& net = game::NetSystem::Instance();
    // The answer in real time; the mask's retry later gets none.
    const std::string prefix = "login: no game after the login masks: ";
    ASSERT_TRUE(nettest::WaitFor([&] { net.socketBase->Update(0); },
                                 [&] { return prefix + net.socketBase->handleManager->DownloadReport() == c.line; }));
    server->Script(100, {});
    auto& ui = game::UISystem::Instance();
    ASSERT_TRUE(FramesUntil([&] { return ui.CachedShown(PanelType::ExitMaskPopup) != nullptr; }, 10));
    EXPECT_FALSE(net.loginFlag);
    EXPECT_EQ(MM().EnterGameCount(), 0);
    EXPECT_FALSE(FramesOf({100}, mark).empty());
    EXPECT_TRUE(FramesOf({203}, mark).empty()) << "no user to name";
    EXPECT_EQ(LogLines(c.line), 1) << c.line;
    if (!c.dropped.empty()) {
      EXPECT_TRUE(eng::Log::Contains(c.dropped));
    }
  }
}

TEST_F(ServerSessionTest, ASilentServerIsNoticedAndTheReloginsResendCoversWhatWentNowhere) {
  game::NetSetting::socketIdleTimeoutSeconds = 0.5;
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Player().guideData->firstEnterGameGuide = 3;  // no tutorial holds the bank upload back
  const std::string device = game::PlayerPrefs::Instance().DeviceIdentifier();
  auto& net = game::NetSystem::Instance();
  ASSERT_TRUE(FramesUntil([&] { return server->OpenConnections() == 1; }, 1));
  EXPECT_EQ(net.socketBase->connectCount, 1) << "an answering server's link held through the start-up";
  eng::Log::Clear();

  // The server holds the connection open and answers nothing: the upload goes nowhere.
  server->Silence();
  const size_t mark = server->Frames().size();
  MM().AddBankNoteNum(77);
  RunFor(0.1);
  EXPECT_TRUE(FramesOf({1411}, mark).empty());
  // Found in real time: frames a millisecond apart until then.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (net.connectedFlag && std::chrono::steady_clock::now() < end) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(net.connectedFlag);
  EXPECT_TRUE(eng::Log::Contains("failed at read: no frame or pong within 0.5 s")) << LogText();

  // Rebuilt as after any drop: the re-login, then the re-send carries the banknotes.
  const int resends = net.sendAllCount;
  ASSERT_TRUE(FramesUntil([&] { return net.sendAllCount == resends + 1 && !net.SendAllRunning(); }, 20))
      << LogText() << net.sendAllCount;
  RunFor(0.25);
  EXPECT_EQ(server->Connections(), 2);
  EXPECT_TRUE(eng::Log::Contains("reconnected to " + server->url() + ": logged in again (connection 2)")) << LogText();
  const auto bags = FramesOf({1411}, mark);
  ASSERT_FALSE(bags.empty());
  EXPECT_EQ(Bag(bags.back()).banknotenum(), static_cast<uint32_t>(Banknotes()));
  const auto account = server->AccountOf(device);
  ASSERT_TRUE(account && account->records.count(1411));
  EXPECT_EQ(account->records.at(1411), std::string(bags.back().body.begin(), bags.back().body.end()));
}

TEST_F(ServerSessionTest, ALikeAndTheUserRecordGivenDuringAnOutageReachTheRestartedServerOnce) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  auto& net = game::NetSystem::Instance();
  const uint16_t port = server->port();
  const auto sid = static_cast<int32_t>(server->AccountOf(game::PlayerPrefs::Instance().DeviceIdentifier())->sid);

  // The server goes away; what is given meanwhile is held, the like given twice held once.
  server.reset();
  ASSERT_TRUE(FramesUntil([&] { return !net.connectedFlag; }, 2));
  game::RankingSystem::Instance().likedSidList.push_back(sid);  // as the row does when it is liked
  net.SendReqUpdateLikeInfo(sid);
  net.SendReqUpdateLikeInfo(sid);
  net.SendUpdateUserInfo();
  EXPECT_EQ(net.heldCount(), 2u);
  RunFor(3);

  // Back on the same port, empty: the re-login creates the account again, then the held two go.
  loopback::ServerOptions o = nettest::Options();
  o.gameState = true;
  o.port = port;
  server = std::make_unique<loopback::LoopbackServer>(o);
  ASSERT_TRUE(FramesUntil([&] { return net.connectedFlag; }, 10));
  ASSERT_TRUE(FramesUntil([&] { return !FramesOf({222}).empty() && !FramesOf({203}).empty(); }, 2));
  RunFor(1);
  const auto frames = server->Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].cmd, 100);
  const auto likes = FramesOf({222}), users = FramesOf({203});
  ASSERT_EQ(likes.size(), 1u);
  EXPECT_EQ(likes[0].decoded, "LikeSid: " + std::to_string(sid));
  ASSERT_EQ(users.size(), 1u);
  EXPECT_NE(users[0].decoded.find("UserName: \"" + std::to_string(sid) + "\""), std::string::npos) << users[0].decoded;
  EXPECT_EQ(net.heldCount(), 0u);
  EXPECT_EQ(server->AccountOf(game::PlayerPrefs::Instance().DeviceIdentifier())->likeNumber, 1u);
  // The restarted server's liked list came before it took the like: the like still shows as given.
  const auto& liked = game::RankingSystem::Instance().likedSidList;
  EXPECT_NE(std::find(liked.begin(), liked.end(), sid), liked.end());
}

}  // namespace
