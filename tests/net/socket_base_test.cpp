// MySocketBase against the loopback server: the endpoint, the rebuild timers and the login
// watchdog on game time. Frames are stepped by hand; real time only lets the network answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_setting.h"
#include "app/player_prefs.h"
#include "engine/crypto.h"
#include "engine/log.h"
#include "engine/time.h"
#include "host/startup/host_api.h"
#include "net/my_socket_base.h"
#include "net/net_setting.h"
#include "net/net_system.h"
#include "net_test_util.h"
#include "pb_cs_login.pb.h"

using nettest::WaitFor;

namespace {

constexpr float kStep = 1.0f / 16.0f;  // exact in binary, so 80 steps are exactly 5 s

// Each test gets its own loopback server, but the client socket lives in the NetSystem singleton,
// as do connectedFlag and loginFlag. SetUp and TearDown therefore have to bring global state back
// to a known start, or one test would leak into the next.
class SocketBaseTest : public ::testing::Test {
 protected:
  // The resets come first because they would wipe what follows: the test address and the CA file,
  // without which the server's self-signed certificate is refused.
  void SetUp() override {
    game::ResetGameForTests();
    game::NetSetting::Reset();
    eng::Log::StartCapture();
    server = std::make_unique<loopback::LoopbackServer>(nettest::Options());
    PointAt(server->url());
    game::NetSetting::socketCaFile = nettest::CaFile();
  }
  // The socket would outlive the fixture in its singleton, so it is dropped by hand, and before
  // the server it talks to.
  void TearDown() override {
    Sock().reset();
    server.reset();
    eng::Log::Clear();
    eng::Log::StopCapture();
    game::NetSetting::Reset();
    game::ResetGameForTests();
  }
  // Sets the environment along with the address, since socketTestIP counts only in the testing
  // environment. Call it before OnInit of the socket that is to use it.
  static void PointAt(const std::string& url) {
    game::GameSetting::socketEnvironment = game::SocketEnvironment::testingEnvironment;
    game::GameSetting::socketTestIP = url;
  }

  // Frames of zero game time until the condition holds.
  bool Settle(const std::function<bool()>& cond) {
    // Zero game time means that however long the network takes in real time, the rebuild and login
    // timers do not move, so the step counts measured afterwards stay exact.
    return WaitFor([&] { Sock()->Update(0); }, cond);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
  // wrap it in ASSERT_NO_FATAL_FAILURE.
  void Start() {
    Sock() = std::make_unique<game::MySocketBase>();
    Sock()->OnInit();
    ASSERT_TRUE(Settle([&] { return Sock()->isConnected; }));
  }
  // Steps game time until a rebuild; returns the steps taken (or -1 after `limit`).
  int StepsUntilRebuild(int limit = 400) {
    // A rebuild shows as a change of connectCount. The step that causes it is counted too, so 80
    // means the 80th Update rebuilt, after 80/16 = 5 s. The default limit is 25 s of game time.
    int before = Sock()->connectCount;
    for (int i = 1; i <= limit; ++i) {
      Sock()->Update(kStep);
      if (Sock()->connectCount != before) return i;
    }
    return -1;
  }
  // Picks the login requests, command 100, out of everything the server has received so far, in
  // order of arrival.
  std::vector<loopback::FrameRecord> Logins() {
    std::vector<loopback::FrameRecord> out;
    for (auto& f : server->Frames())
      if (f.cmd == 100) out.push_back(f);
    return out;
  }

  std::unique_ptr<loopback::LoopbackServer> server;
  // The session's own socket, so the logins it sends go out on it.
  static std::unique_ptr<game::MySocketBase>& Sock() { return game::NetSystem::Instance().socketBase; }
};

}  // namespace

TEST_F(SocketBaseTest, TakesTheEndpointOfTheEnvironment) {
  // Set to something other than the test address before Start, so mixing up the two settings would
  // show in wsUrl.
  game::GameSetting::socketProductionIP = "wss://127.0.0.1:1/websocket";
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Sock()->wsUrl, server->url());
  EXPECT_FLOAT_EQ(Sock()->pingTime, 5.0f);
  EXPECT_FLOAT_EQ(Sock()->awaitTime, 10.0f);
  EXPECT_EQ(server->Connections(), 1);

  game::GameSetting::socketEnvironment = game::SocketEnvironment::productionEnvironment;
  game::MySocketBase production;
  production.init();
  EXPECT_EQ(production.wsUrl, "wss://127.0.0.1:1/websocket");
}

TEST_F(SocketBaseTest, FramesGoOutAndComeInThroughTheHandleManager) {
  // The server answers command 221 with two frames: one for a command that gets a handler below
  // and one that nobody handles.
  server->Script(221, {loopback::Frame(205, "\x08\x05"), loopback::Frame(4242, "")});
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<std::string> got;
  Sock()->handleManager->SetHandler(205, [&](std::span<const uint8_t> b) { got.push_back("205/" + std::to_string(b.size())); });
  const uint8_t body[] = {0x08, 0x03};
  Sock()->Send(221, body);
  ASSERT_TRUE(Settle([&] { return !got.empty() && eng::Log::Contains("unknown command 4242"); }));
  EXPECT_EQ(got, std::vector<std::string>{"205/2"});
  ASSERT_EQ(server->Frames().size(), 1u);
  EXPECT_EQ(server->Frames()[0].cmd, 221);
  EXPECT_EQ(server->Frames()[0].body, (std::vector<uint8_t>{0x08, 0x03}));

  // Malformed frames from the server are dropped; the connection stays and the next one arrives.
  // A burst is written once a second of game time at most, the next line counting the rest.
  server->Push({0, 0, 0, 5});
  // With the 4-byte frame above, this makes three malformed frames in the same second: the first
  // is logged, the length fields 99 and 3 are only counted. Unknown commands are counted
  // separately: 4242 was logged earlier, so 4243 and 4244 are the two left out.
  server->Push(loopback::WithLengthField(loopback::Frame(205, "\x08\x09"), 99));
  server->Push(loopback::WithLengthField(loopback::Frame(205, "\x08\x09"), 3));
  server->Push(loopback::Frame(4243, ""));
  server->Push(loopback::Frame(4244, ""));
  // A valid frame at the end serves as a marker. Once its handler has run, the frames before it
  // have been dealt with, so the checks for absent log lines below are not merely early.
  server->Push(loopback::Frame(205, ""));
  ASSERT_TRUE(Settle([&] { return got.size() == 2; }));
  EXPECT_EQ(got[1], "205/0");
  EXPECT_TRUE(eng::Log::Contains("frame of 4 bytes is shorter"));
  EXPECT_FALSE(eng::Log::Contains("frame length field 99 promises more"));
  EXPECT_FALSE(eng::Log::Contains("unknown command 4243"));
  // Frames of zero time leave this clock alone, so the second that lets the next line of each kind
  // be written is added by hand. It also gives the t=1.0 in the expected texts.
  eng::Time::state().unscaledTime += 1.0;
  server->Push(loopback::WithLengthField(loopback::Frame(205, "\x08\x09"), 3));
  server->Push(loopback::Frame(4245, ""));
  server->Push(loopback::Frame(205, ""));
  ASSERT_TRUE(Settle([&] { return got.size() == 3; }));
  EXPECT_TRUE(eng::Log::Contains("net [t=1.0 s]: dropped a received frame: frame length field 3 is below the header size "
                                 "on a message of 20 bytes (command 205) (2 more like it left out since the last one)"));
  EXPECT_TRUE(eng::Log::Contains("net [t=1.0 s]: ignored message with unknown command 4245 (0 body bytes) (2 more like it "
                                 "left out since the last one)"));
  EXPECT_FALSE(Sock()->isClosed || Sock()->isError);
}

TEST_F(SocketBaseTest, ASilentServerIsFoundByPingsAndTheConnectionRebuilt) {
  game::NetSetting::socketIdleTimeoutSeconds = 0.4;
  ASSERT_NO_FATAL_FAILURE(Start());
  // The client can see the connection open before the server has it on its books, so wait for the
  // server's side before silencing it.
  ASSERT_TRUE(WaitFor([] {}, [&] { return server->OpenConnections() == 1; }));
  eng::Time::state().unscaledTime = 12.5;
  server->Silence();
  ASSERT_TRUE(Settle([&] { return Sock()->isClosed && Sock()->isError; }));
  EXPECT_TRUE(eng::Log::Contains("net [t=12.5 s]: game server connection to " + server->url() +
                                 " failed at read: no frame or pong within 0.4 s"));
  EXPECT_FALSE(game::NetSystem::Instance().connectedFlag);
  // The lost connection set both flags, so the timer runs double: 40 steps of 1/16 s count as 5 s.
  EXPECT_EQ(StepsUntilRebuild(), 40);  // 2.5 s, as after any lost connection
  ASSERT_TRUE(Settle([&] { return server->Connections() == 2 && Sock()->socket->state() == eng::WebSocketState::Open; }));
}

TEST_F(SocketBaseTest, RebuildsFiveSecondsAfterAClose) {
  ASSERT_NO_FATAL_FAILURE(Start());
  server->CloseAll();
  ASSERT_TRUE(Settle([&] { return Sock()->isClosed; }));
  EXPECT_FALSE(Sock()->isError);
  EXPECT_FALSE(game::NetSystem::Instance().connectedFlag);
  EXPECT_EQ(StepsUntilRebuild(), 80);  // 5.0 s
  // The rebuild clears the flag and the counter in the same step, before the new connection is
  // open; that is why the opening is waited for separately below.
  EXPECT_FALSE(Sock()->isClosed);
  EXPECT_FLOAT_EQ(Sock()->timeCounter, 0);
  ASSERT_TRUE(Settle([&] { return server->Connections() == 2 && Sock()->socket->state() == eng::WebSocketState::Open; }));
  EXPECT_EQ(Sock()->connectCount, 2);
}

TEST_F(SocketBaseTest, RebuildsTwoAndAHalfSecondsAfterARefusedAttempt) {
  PointAt("wss://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/websocket");
  Sock() = std::make_unique<game::MySocketBase>();
  Sock()->OnInit();
  // Two rounds show that a failed rebuild sets the flags again and waits the full time again, not
  // just the first attempt.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(Settle([&] { return Sock()->isClosed && Sock()->isError; }));
    EXPECT_EQ(StepsUntilRebuild(), 40) << attempt;  // 2.5 s
  }
  // The first attempt counts as well: one from OnInit and two rebuilds.
  EXPECT_EQ(Sock()->connectCount, 3);
  EXPECT_FALSE(Sock()->isConnected);
  EXPECT_TRUE(eng::Log::Contains("failed at connect: "));

  // A refused websocket handshake counts the same.
  loopback::Faults f;
  f.refuseHandshake = true;
  server->SetFaults(f);
  PointAt(server->url());
  Sock() = std::make_unique<game::MySocketBase>();
  Sock()->OnInit();
  ASSERT_TRUE(Settle([&] { return Sock()->isClosed && Sock()->isError; }));
  EXPECT_EQ(StepsUntilRebuild(), 40);
  EXPECT_TRUE(eng::Log::Contains("failed at handshake: "));
}

TEST_F(SocketBaseTest, TimerRunsAtDoubleSpeedOnceCloseAndErrorAreBothSet) {
  // Flags set by hand on a socket without a connection: the timer alone.
  PointAt("wss://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/websocket");
  struct Case {
    int errorAfterSteps;  // -1: never
    int expected;
  };
  // Close alone: 5 s; error in the same frame: 2.5 s; error 1 s later: 3 s.
  for (Case c : {Case{-1, 80}, Case{0, 40}, Case{16, 48}}) {
    SCOPED_TRACE(c.errorAfterSteps);
    game::MySocketBase s;
    s.isClosed = true;
    int steps = 0;
    // OnInit is never called, so connectCount starts at 0 and the first rebuild ends the loop. The
    // cap of 200 steps makes a missing rebuild fail instead of hang.
    while (s.connectCount == 0 && steps < 200) {
      if (steps == c.errorAfterSteps) s.isError = true;
      s.Update(kStep);
      ++steps;
    }
    EXPECT_EQ(steps, c.expected);
    EXPECT_EQ(s.connectCount, 1);  // exactly one rebuild
    EXPECT_FALSE(s.isClosed || s.isError);
  }
}

TEST_F(SocketBaseTest, ReopenSendsTheReloginOnlyAfterTheFirstDownloadInDeviceMode) {
  struct Case {
    game::LoginType type;
    bool loginFlag;
    bool expectLogin;
  };
  for (Case c : {Case{game::LoginType::deviceUID, false, false}, Case{game::LoginType::deviceUID, true, true},
                 Case{game::LoginType::douYin, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loginFlag);
    // A fresh server per case starts the connection count and the recorded frames from zero.
    server = std::make_unique<loopback::LoopbackServer>(nettest::Options());
    PointAt(server->url());
    game::GameSetting::loginType = c.type;
    game::NetSystem::Instance().loginFlag = c.loginFlag;
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(Logins().empty());  // the first open sends nothing
    server->CloseAll();
    ASSERT_TRUE(Settle([&] { return Sock()->isClosed; }));
    ASSERT_EQ(StepsUntilRebuild(), 80);
    ASSERT_TRUE(Settle([&] { return server->Connections() == 2 && !Sock()->isClosed && Sock()->isConnected &&
                                    Sock()->socket->state() == eng::WebSocketState::Open; }));
    if (c.expectLogin) {
      ASSERT_TRUE(Settle([&] { return Logins().size() == 1; }));
    }
    // Give a wrongly sent login time to arrive.
    WaitFor([&] { Sock()->Update(0); }, [] { return false; }, 100);
    auto logins = Logins();
    ASSERT_EQ(logins.size(), c.expectLogin ? 1u : 0u);
    if (c.expectLogin) {
      pb_cs_login::ReqLogin req;
      ASSERT_TRUE(req.ParseFromString(std::string(logins[0].body.begin(), logins[0].body.end())));
      EXPECT_EQ(req.sdkid(), pb_cs_login::Test);
      EXPECT_EQ(req.user(), game::PlayerPrefs::Instance().DeviceIdentifier());
      EXPECT_EQ(req.platform(), 0u);
      EXPECT_EQ(req.isreconnect(), 1u);
      EXPECT_TRUE(req.code().empty() && req.anonymouscode().empty());
    }
    // Dropped here so that the socket is gone before the next round replaces its server.
    Sock().reset();
  }
}

TEST_F(SocketBaseTest, WatchdogResendsTheLoginEveryTenSecondsWhileUnanswered) {
  game::GameSetting::loginType = game::LoginType::deviceUID;
  ASSERT_NO_FATAL_FAILURE(Start());
  auto& net = game::NetSystem::Instance();
  // No 205 yet in this run: nothing is re-sent.
  for (int i = 0; i < 200; ++i) Sock()->Update(kStep);
  EXPECT_FLOAT_EQ(Sock()->connecteTime, 0);
  // A nonzero loginCount together with a false connectedFlag is the state in which the watchdog
  // counts.
  Sock()->loginCount = 1;
  net.connectedFlag = false;
  // 159 steps are 9.9375 s, one step short. The wait below uses zero time, so the single step
  // after it is the one that reaches 10 s.
  for (int i = 0; i < 159; ++i) Sock()->Update(kStep);
  WaitFor([&] { Sock()->Update(0); }, [] { return false; }, 100);
  EXPECT_TRUE(Logins().empty());
  Sock()->Update(kStep);  // 10 s
  ASSERT_TRUE(Settle([&] { return Logins().size() == 1; }));
  // A full 160 steps are needed again, since the count starts over after each resend.
  for (int i = 0; i < 160; ++i) Sock()->Update(kStep);  // 20 s
  ASSERT_TRUE(Settle([&] { return Logins().size() == 2; }));
  // An answered login stops the watchdog, which keeps its count.
  net.connectedFlag = true;
  for (int i = 0; i < 80; ++i) Sock()->Update(kStep);
  float kept = Sock()->connecteTime;
  // Another 25 s, enough for two more resends if the watchdog were still counting.
  for (int i = 0; i < 400; ++i) Sock()->Update(kStep);
  EXPECT_FLOAT_EQ(Sock()->connecteTime, kept);
  WaitFor([&] { Sock()->Update(0); }, [] { return false; }, 100);
  EXPECT_EQ(Logins().size(), 2u);
  // The connection was never lost in this test, yet the watchdog's logins are marked as reconnects
  // too.
  for (auto& l : Logins()) EXPECT_NE(l.decoded.find("IsReconnect: 1"), std::string::npos) << l.decoded;
}

TEST_F(SocketBaseTest, RefusesAnUntrustedOrMisnamedServerWithAClearLogLine) {
  game::NetSetting::Reset();  // the system store does not hold the test certificate
  Sock() = std::make_unique<game::MySocketBase>();
  Sock()->OnInit();
  ASSERT_TRUE(Settle([&] { return Sock()->isError && Sock()->isClosed; }));
  EXPECT_TRUE(eng::Log::Contains("net [t=0.0 s]: game server connection to " + server->url() +
                                 " failed at tls: certificate verify failed: self-signed certificate"));
  EXPECT_FALSE(Sock()->isConnected);

  // This certificate is itself given as the CA file below, so its chain is accepted and only the
  // name can fail: it is issued for other.invalid while the address says 127.0.0.1.
  auto other = loopback::MakeTestCertificate("DNS:other.invalid");
  loopback::LoopbackServer misnamed(nettest::Options(other));
  std::string ca = nettest::CaFile() + ".other";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the socket loads it.
  std::ofstream(ca) << other.certPem;
  game::NetSetting::socketCaFile = ca;
  PointAt(misnamed.url());
  Sock() = std::make_unique<game::MySocketBase>();
  Sock()->OnInit();
  ASSERT_TRUE(Settle([&] { return Sock()->isError && Sock()->isClosed; }));
  EXPECT_TRUE(eng::Log::Contains("failed at tls: certificate verify failed: the certificate does not match host '127.0.0.1'"));
  // The refusal comes during TLS, before the websocket handshake, so neither server counts a
  // connection.
  EXPECT_EQ(misnamed.Connections(), 0);
  EXPECT_EQ(server->Connections(), 0);
  std::filesystem::remove(ca);

  // An unreadable CA file fails the connection with the usual two flags; there is no falling back
  // to the system store.
  game::NetSetting::socketCaFile = "/nonexistent/ca.pem";
  Sock() = std::make_unique<game::MySocketBase>();
  Sock()->OnInit();
  ASSERT_TRUE(Settle([&] { return Sock()->isError && Sock()->isClosed; }));
  EXPECT_TRUE(eng::Log::Contains("cannot load CA file '/nonexistent/ca.pem'"));
}
