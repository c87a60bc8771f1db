// The engine's websocket client against the loopback server: real TLS on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/websocket.h"
#include "net_test_util.h"
#include "pb_cs_login.pb.h"

using loopback::Frame;
using nettest::TrustingWebSocket;
using nettest::WaitFor;

namespace {

// Flattens the four client callbacks into one ordered list of strings, so that a test can check
// both what was raised and in which order. Message bodies and the last error code are kept beside
// it, because the strings carry only a size or a text.
struct Recorder {
  std::vector<std::string> events;  // "open", "message <size>", "close <code>", "error <stage>: <text>"
  std::vector<std::vector<uint8_t>> messages;
  std::error_code lastError;

  // The handlers capture this Recorder's address, so it must stay in place for as long as the
  // client is polled. Handlers set earlier on the client are replaced, and a test may replace one
  // again afterwards.
  void Attach(eng::WebSocketClient& c) {
    c.onOpen = [this] { events.push_back("open"); };
    c.onMessage = [this](const std::vector<uint8_t>& m) {
      messages.push_back(m);
      events.push_back("message " + std::to_string(m.size()));
    };
    c.onClose = [this](int code, const std::string&) { events.push_back("close " + std::to_string(code)); };
    c.onError = [this](std::error_code ec, const std::string& stage, const std::string& text) {
      lastError = ec;
      events.push_back("error " + stage + ": " + text);
    };
  }
  // rfind with position 0 can match only at the start, which makes this a prefix test:
  // Has("close") accepts "close 1000" and "close 1006" alike, while Has("error") is true for a
  // failure in whatever stage.
  bool Has(const std::string& prefix) const {
    for (auto& e : events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }
};


class WebSocketClientTest : public ::testing::Test {
 protected:
  void SetUp() override { server = std::make_unique<loopback::LoopbackServer>(nettest::Options()); }

  // Needs a fresh Recorder, since it looks at the first event. The wait also ends on "close", so a
  // failed connection stops it at once and the next check then reports the real first event. A
  // fatal assertion leaves only this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void Open(eng::WebSocketClient& c, Recorder& r) {
    r.Attach(c);
    c.Connect();
    ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("open") || r.Has("close"); })) << "no open";
    ASSERT_EQ(r.events.front(), "open");
    ASSERT_EQ(c.state(), eng::WebSocketState::Open);
  }

  // Owned by the fixture, so it outlives the clients that are local to a test body.
  std::unique_ptr<loopback::LoopbackServer> server;
};

}  // namespace

TEST_F(WebSocketClientTest, ExchangesFramesBothWaysAndClosesCleanly) {
  pb_cs_login::ReqLogin login;
  login.set_sdkid(pb_cs_login::Test);
  login.set_user("device-1");
  // One request with command 100 is answered by two frames, 205 and then 104; the checks below
  // expect them in that order.
  server->Script(100, {Frame(205, "\x08\x07"), Frame(104, "")});
  eng::WebSocketClient c(server->url(), TrustingWebSocket());
  Recorder r;
  c.Send(Frame(1, ""));  // not yet open: dropped
  ASSERT_NO_FATAL_FAILURE(Open(c, r));
  c.Send(Frame(100, login.SerializeAsString()));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.messages.size() == 2; }));
  EXPECT_EQ(r.messages[0], Frame(205, "\x08\x07"));
  EXPECT_EQ(r.messages[1], Frame(104, ""));

  // A frame the client did not ask for has to arrive through the same handler as the scripted
  // answers.
  server->Push(Frame(1401, "\x08\x01"));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.messages.size() == 3; }));
  EXPECT_EQ(r.messages[2], Frame(1401, "\x08\x01"));

  // A count of one also proves that frame 1, sent before the connection opened, was dropped and
  // not kept for later.
  auto frames = server->Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cmd, 100);
  EXPECT_NE(frames[0].decoded.find("User: \"device-1\""), std::string::npos) << frames[0].decoded;

  // Close() only begins the closing: the state is Closing straight away, and Closed comes with the
  // close event during later polls.
  c.Close();
  EXPECT_EQ(c.state(), eng::WebSocketState::Closing);
  c.Send(Frame(2, ""));  // closing: dropped
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }));
  EXPECT_EQ(r.events.back(), "close 1000");
  EXPECT_FALSE(r.Has("error"));
  EXPECT_EQ(c.state(), eng::WebSocketState::Closed);
  c.Send(Frame(3, ""));  // closed: dropped
  c.Poll();
  // Still one frame after three sends in the wrong state: before open, while closing and once
  // closed.
  EXPECT_EQ(server->Frames().size(), 1u);
  EXPECT_TRUE(server->Rejected().empty());
}

// The 100000-byte message in the middle gives the order something to break on: an empty frame
// written without waiting for it could overtake it or land inside it.
TEST_F(WebSocketClientTest, QueuesWritesInCallOrder) {
  eng::WebSocketClient c(server->url(), TrustingWebSocket());
  Recorder r;
  ASSERT_NO_FATAL_FAILURE(Open(c, r));
  c.Send(Frame(1411, "\x08\x01"));
  c.Send(Frame(1412, std::string(100000, 'x')));
  c.Send(Frame(1413, ""));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return server->Frames().size() == 3; }));
  auto frames = server->Frames();
  EXPECT_EQ(frames[0].cmd, 1411);
  EXPECT_EQ(frames[1].cmd, 1412);
  EXPECT_EQ(frames[1].body.size(), 100000u);
  EXPECT_EQ(frames[2].cmd, 1413);
}

// A write already started is allowed to finish or not, so the test makes no claim about frame
// 1412. What it fixes is that the queued 1413 never reaches the server and that closing at this
// moment raises no error.
TEST_F(WebSocketClientTest, ClosingWhileAWriteIsInFlightDropsOnlyTheQueuedMessages) {
  eng::WebSocketClient c(server->url(), TrustingWebSocket());
  Recorder r;
  ASSERT_NO_FATAL_FAILURE(Open(c, r));
  c.Send(Frame(1412, std::string(500000, 'x')));  // in flight
  c.Send(Frame(1413, ""));                         // queued behind it
  c.Close();
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }));
  EXPECT_FALSE(r.Has("error"));
  for (auto& f : server->Frames()) EXPECT_NE(f.cmd, 1413);
}

TEST_F(WebSocketClientTest, AThrowingHandlerLosesNeitherTheConnectionNorTheQueuedMessages) {
  eng::Log::StartCapture();
  server->Script(100, {Frame(1, ""), Frame(2, ""), Frame(3, "")});
  eng::WebSocketClient c(server->url(), TrustingWebSocket());
  Recorder r;
  ASSERT_NO_FATAL_FAILURE(Open(c, r));
  int calls = 0;
  // Replaces the Recorder's handler after opening, so from here messages land in r.messages but no
  // longer in r.events. The push comes before the throw, which is why the first message still
  // counts towards the three awaited below.
  c.onMessage = [&](const std::vector<uint8_t>& m) {
    ++calls;
    r.messages.push_back(m);
    if (calls == 1) throw std::runtime_error("handler fault");
  };
  c.Send(Frame(100, ""));
  // Wait until the server has answered and all three sit in the queue, then deliver.
  ASSERT_TRUE(WaitFor([&] {}, [&] { return server->Frames().size() == 1; }));
  // The server having the request does not mean its answers are back, so this pause gives all
  // three time to reach the client before the first Poll().
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  c.Poll();
  // How many messages one Poll() delivers after a throw is left open; at least the first must have
  // been handled, and the rest may need further polls.
  ASSERT_GE(calls, 1);
  EXPECT_TRUE(eng::Log::Contains("an event handler threw: handler fault"));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.messages.size() == 3; }));
  EXPECT_EQ(r.messages[1], Frame(2, ""));
  EXPECT_EQ(r.messages[2], Frame(3, ""));
  EXPECT_EQ(c.state(), eng::WebSocketState::Open);
  eng::Log::Clear();
  eng::Log::StopCapture();
}

// Each case breaks the connection at a different stage and must give exactly two events, the error
// and then "close 1006", the code the WebSocket standard reserves for a connection that ended
// without a close frame.
TEST_F(WebSocketClientTest, FailuresRaiseErrorThenClose) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<eng::WebSocketClient>()> make;
    std::function<void()> arrange;
    const char* error;
  };
  // Holds the second server outside the lambda that creates it. A local there would be gone before
  // the client connects, and its connection count is read after the loop.
  auto wrongName = std::make_shared<std::unique_ptr<loopback::LoopbackServer>>();
  // The error column is a prefix. Where the rest of the text depends on the system, the entry
  // stops after the stage name.
  const Case cases[] = {
      {"untrusted certificate", [&] { return std::make_unique<eng::WebSocketClient>(server->url()); }, [] {},
       "error tls: certificate verify failed: self-signed certificate"},
      {"wrong host name",
       [&] {
         auto other = loopback::MakeTestCertificate("DNS:other.invalid");
         *wrongName = std::make_unique<loopback::LoopbackServer>(nettest::Options(other));
         eng::WebSocketOptions o;
         o.caPem = other.certPem;
         return std::make_unique<eng::WebSocketClient>((*wrongName)->url(), o);
       },
       [] {}, "error tls: certificate verify failed: the certificate does not match host '127.0.0.1'"},
      {"connection refused",
       [] {
         return std::make_unique<eng::WebSocketClient>(
             "wss://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/websocket", TrustingWebSocket());
       },
       [] {}, "error connect: "},
      {"handshake refused", [&] { return std::make_unique<eng::WebSocketClient>(server->url(), TrustingWebSocket()); },
       [&] {
         loopback::Faults f;
         f.refuseHandshake = true;
         server->SetFaults(f);
       },
       "error handshake: "},
      {"wrong path",
       [&] {
         std::string url = server->url();
         // Swaps the last path segment and keeps host and port, so TCP and TLS succeed and the
         // refusal comes from the handshake.
         return std::make_unique<eng::WebSocketClient>(url.substr(0, url.rfind('/')) + "/other", TrustingWebSocket());
       },
       [] {}, "error handshake: "},
      {"TCP dropped during TLS", [&] { return std::make_unique<eng::WebSocketClient>(server->url(), TrustingWebSocket()); },
       [&] {
         loopback::Faults f;
         f.abortTls = true;
         server->SetFaults(f);
       },
       "error tls: "},
      {"not a wss URL", [] { return std::make_unique<eng::WebSocketClient>("ws://127.0.0.1:1/websocket"); }, [] {},
       "error url: not a wss:// URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the faults of the case before, since all cases share one server; arrange() may then
    // set its own before the client connects.
    server->SetFaults({});
    c.arrange();
    auto client = c.make();
    Recorder r;
    r.Attach(*client);
    client->Connect();
    ASSERT_TRUE(WaitFor([&] { client->Poll(); }, [&] { return r.Has("close"); }));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].rfind(c.error, 0), 0u) << r.events[0];
    EXPECT_EQ(r.events[1], "close 1006");
    EXPECT_EQ(client->state(), eng::WebSocketState::Closed);
    // Comparing with std::errc goes through the portable error condition, so the platform's own
    // error number does not matter.
    if (std::string(c.what) == "connection refused") {
      EXPECT_EQ(r.lastError, std::errc::connection_refused);
    }
  }
  // Some attempts do reach a server, but none may end up counted as a connection.
  EXPECT_EQ(server->Connections(), 0);
  EXPECT_EQ((*wrongName)->Connections(), 0);
}

TEST_F(WebSocketClientTest, ALostConnectionAndAnOversizedMessageRaiseErrorThenClose) {
  {
    eng::WebSocketClient c(server->url(), TrustingWebSocket());
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(Open(c, r));
    server->DropAll();
    ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }));
    // Event 0 is "open", so the failure must be the very next one.
    EXPECT_TRUE(r.events[1].rfind("error read: ", 0) == 0) << r.events[1];
    EXPECT_EQ(r.events.back(), "close 1006");
  }
  {
    eng::WebSocketOptions o = TrustingWebSocket();
    o.maxMessageBytes = 1000;
    eng::WebSocketClient c(server->url(), o);
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(Open(c, r));
    // The client can see the connection open before the server has counted it. Waiting for exactly
    // one makes sure the push has a receiver and that the previous block's connection is gone.
    ASSERT_TRUE(WaitFor([] {}, [&] { return server->OpenConnections() == 1; }));
    server->Push(Frame(1402, std::string(2000, 'x')));
    ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }));
    EXPECT_TRUE(r.Has("error read: a message over the 1000-byte limit was refused")) << r.events[1];
    EXPECT_TRUE(r.messages.empty());
  }
  {
    // A server close reports the server's code.
    eng::WebSocketClient c(server->url(), TrustingWebSocket());
    Recorder r;
    ASSERT_NO_FATAL_FAILURE(Open(c, r));
    ASSERT_TRUE(WaitFor([] {}, [&] { return server->OpenConnections() == 1; }));
    server->CloseAll();
    ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }));
    // 1000 is the standard's normal closure, so unlike the two losses above it comes without an
    // error event.
    EXPECT_EQ(r.events.back(), "close 1000");
    EXPECT_FALSE(r.Has("error"));
  }
}

TEST_F(WebSocketClientTest, ASilentPeerIsFoundByPingsWhileAnAnsweringOneStaysOpen) {
  eng::WebSocketOptions o = TrustingWebSocket();
  o.idleTimeoutSeconds = 0.4;
  eng::WebSocketClient c(server->url(), o);
  Recorder r;
  ASSERT_NO_FATAL_FAILURE(Open(c, r));
  // Three bounds of an idle link: the peer's pongs keep it open, and no message arrives.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
  // The condition is only the clock; the point is to keep polling, so the result is not checked.
  WaitFor([&] { c.Poll(); }, [&] { return std::chrono::steady_clock::now() > end; });
  EXPECT_EQ(c.state(), eng::WebSocketState::Open);
  // Pongs must stay invisible to the handlers: a lone "open" shows they raised no message event.
  EXPECT_EQ(r.events, std::vector<std::string>{"open"});

  // The peer goes on holding the TCP connection but answers nothing.
  ASSERT_TRUE(WaitFor([] {}, [&] { return server->OpenConnections() == 1; }));
  server->Silence();
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return r.Has("close"); }, 5000));
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[1], "error read: no frame or pong within 0.4 s");
  EXPECT_EQ(r.events[2], "close 1006");
  EXPECT_EQ(c.state(), eng::WebSocketState::Closed);
}

// Covers destruction from outside, with a connection still under way, and from inside a handler
// that Poll() is running.
TEST_F(WebSocketClientTest, DestroyingAClientMidConnectionRunsNoHandler) {
  auto c = std::make_unique<eng::WebSocketClient>(server->url(), TrustingWebSocket());
  bool called = false;
  c->onError = [&](std::error_code, const std::string&, const std::string&) { called = true; };
  c->Connect();
  c->Poll();
  c.reset();
  EXPECT_FALSE(called);
  // A handler may drop its own client.
  auto d = std::make_unique<eng::WebSocketClient>(server->url(), TrustingWebSocket());
  // The client and the handler itself are destroyed while the handler runs, so Poll() must not
  // touch the client's members after the call returns.
  d->onOpen = [&] { d.reset(); };
  d->Connect();
  // The guard is needed because the step may run again once the handler has emptied d.
  ASSERT_TRUE(WaitFor([&] { if (d) d->Poll(); }, [&] { return d == nullptr; }));
}

TEST(WebSocketUrl, ParsesOnlySecureUrls) {
  eng::WebSocketUrl u;
  ASSERT_TRUE(eng::ParseWebSocketUrl("wss://127.0.0.1:8443/websocket", u));
  EXPECT_EQ(u.host, "127.0.0.1");
  EXPECT_EQ(u.port, 8443);
  EXPECT_EQ(u.path, "/websocket");
  // The same u is reused, so 443 and "/" prove that defaults overwrite the 8443 and "/websocket"
  // left by the call before.
  ASSERT_TRUE(eng::ParseWebSocketUrl("wss://game.example", u));
  EXPECT_EQ(u.port, 443);
  EXPECT_EQ(u.path, "/");
  ASSERT_TRUE(eng::ParseWebSocketUrl("wss://[::1]:9/x", u));
  EXPECT_EQ(u.host, "::1");
  // Covers a wrong scheme, a missing host, ports that are empty, zero, above 65535 or followed by
  // a letter, user information, and an unclosed IPv6 bracket.
  for (const char* bad : {"ws://a/websocket", "https://a/", "wss://", "wss://:1/", "wss://a:/", "wss://a:0/",
                          "wss://a:70000/", "wss://a:1x/", "wss://u@a/", "wss://[::1/"})
    EXPECT_FALSE(eng::ParseWebSocketUrl(bad, u)) << bad;
}
