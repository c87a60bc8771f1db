// The loopback server itself: loopback binding only, strict parsing of what it receives, its log,
// and the fault switches the client tests rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "engine/websocket.h"
#include "net_test_util.h"
#include "pb_cs_login.pb.h"

using loopback::Frame;
using nettest::TrustingWebSocket;
using nettest::WaitFor;

TEST(LoopbackServer, BindsOnlyToLoopbackAddresses) {
  for (const char* bad : {"0.0.0.0", "::", "192.0.2.1", "localhost", ""}) {
    auto o = nettest::Options();
    o.bindAddress = bad;
    EXPECT_THROW(loopback::LoopbackServer s(o), std::runtime_error) << bad;
  }
  auto o = nettest::Options();
  o.certPem = "not a certificate";
  EXPECT_THROW(loopback::LoopbackServer s(o), std::runtime_error);
}

TEST(LoopbackServer, ParsesStrictlyAndLogsEveryFrame) {
  // The process id keeps test processes running at the same time out of each other's log, and the
  // removal clears a file left under the same name.
  auto log = std::filesystem::temp_directory_path() / ("idlepark-loopback-" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(log);
  auto o = nettest::Options();
  o.logFile = log.string();
  loopback::LoopbackServer server(o);
  // Set before any frame is sent, so the time in each record and log line is exactly 12.5, printed
  // as 12.500.
  server.SetClock(12.5);
  eng::WebSocketClient c(server.url(), TrustingWebSocket());
  bool open = false;
  c.onOpen = [&] { open = true; };
  c.Connect();
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return open; }));

  c.Send({0, 0, 0, 18, 0, 0});                                       // shorter than the header
  // A frame here is an 18-byte header plus its body, and the length field counts both. This
  // two-byte body makes 20, so 30 claims more than arrived and 18 claims less.
  c.Send(loopback::WithLengthField(Frame(221, "\x08\x01"), 30));     // too long a length
  c.Send(loopback::WithLengthField(Frame(221, "\x08\x01"), 18));     // too short a length
  c.Send(loopback::WithLengthField(Frame(221, "\x08\x01"), -20));    // negative
  // Two protobuf varint fields: 08 03 is field 1 with value 3, and 10 01 is field 2 with value 1.
  c.Send(Frame(221, "\x08\x03\x10\x01"));
  // Messages on one connection arrive in order, so once this good frame is logged the four bad
  // ones before it have been handled too. A count of one also shows that none of them was taken
  // for a frame.
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return server.Frames().size() == 1; }));
  pb_cs_login::ReqLogin login;
  login.set_user("dev-7");
  // Logging in after the 221 frame gives the log both forms of device name: "-" for the earlier
  // frame, "dev-7" for the login itself and for what follows.
  c.Send(Frame(100, login.SerializeAsString()));
  c.Send(Frame(311, ""));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return server.Frames().size() == 3; }));
  EXPECT_EQ(server.Rejected().size(), 4u);
  auto f = server.Frames()[0];
  EXPECT_EQ(f.cmd, 221);
  EXPECT_DOUBLE_EQ(f.time, 12.5);
  EXPECT_EQ(f.decoded, "FinishStatusOne: 3 FinishStatusTwo: 1");
  EXPECT_EQ(c.state(), eng::WebSocketState::Open);  // bad frames do not end the connection
  c.Close();
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return c.state() == eng::WebSocketState::Closed; }));

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // Each line starts with the local time; a frame line names the connection's device ("-" before a login).
  EXPECT_TRUE(std::regex_search(text.str(), std::regex(R"((^|\n)\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} \[device -\] )"
                                                       R"(frame t=12\.500 cmd=221 FinishStatusOne: 3)")))
      << text.str();
  EXPECT_NE(text.str().find("[device dev-7] frame t=12.500 cmd=100 User: \"dev-7\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("[device dev-7] frame t=12.500 cmd=311"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("rejected frame of 6 bytes"), std::string::npos) << text.str();
  std::filesystem::remove(log);
}

TEST(LoopbackServer, FaultSwitchesCloseAfterFramesAndDelayAnswers) {
  loopback::LoopbackServer server(nettest::Options());
  loopback::Faults faults;
  faults.closeAfterFrames = 2;
  faults.replyDelayMs = 150;
  server.SetFaults(faults);
  // Only 100 has a script, so the first frame brings the delayed answer and the second brings just
  // the close.
  server.Script(100, {Frame(205, "")});
  eng::WebSocketClient c(server.url(), TrustingWebSocket());
  std::vector<std::string> events;
  c.onOpen = [&] { events.push_back("open"); };
  c.onMessage = [&](const std::vector<uint8_t>&) { events.push_back("message"); };
  c.onClose = [&](int code, const std::string&) { events.push_back("close " + std::to_string(code)); };
  c.Connect();
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return !events.empty(); }));
  // Taken before the send, so the measured time includes the server's whole delay. Only a lower
  // bound is checked, as a busy machine can take longer.
  auto sent = std::chrono::steady_clock::now();
  c.Send(Frame(100, ""));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return events.size() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(150));
  EXPECT_EQ(events[1], "message");
  // The second frame reaches the limit of 2. Code 1000 is a normal websocket closure, so the
  // client saw a close handshake and not a dropped connection.
  c.Send(Frame(311, ""));
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return events.size() == 3; }));
  EXPECT_EQ(events[2], "close 1000");
  // The frame that triggers the close is still recorded, and the single session shows that the
  // limit was reached within one connection.
  EXPECT_EQ(server.Frames().size(), 2u);
  EXPECT_EQ(server.Connections(), 1);
}
