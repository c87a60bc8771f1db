// The 18-byte frame: exact encoding, and strict decoding that never reads past a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "net/handle_manager.h"
#include "net/my_socket_base.h"

using game::FrameCodec;

namespace {
// Builds a bare header with the length in bytes 0 to 3, the command in 4 to 7 and zeros behind.
// The length is written as given, so it may disagree with the real size.
std::vector<uint8_t> Header(int32_t length, int32_t cmd) {
  std::vector<uint8_t> f(18, 0);
  auto l = FrameCodec::IntToBytes(length), c = FrameCodec::IntToBytes(cmd);
  std::copy(l.begin(), l.end(), f.begin());
  std::copy(c.begin(), c.end(), f.begin() + 4);
  return f;
}
// Makes a message of exactly total bytes whose length field claims something else if asked:
// Message(20, 1401, 30) carries 12 bytes behind the header but promises 2. With a total below 18
// the resize cuts into the header.
std::vector<uint8_t> Message(int32_t length, int32_t cmd, size_t total) {
  auto f = Header(length, cmd);
  for (size_t i = 18; i < total; ++i) f.push_back(static_cast<uint8_t>(i));
  f.resize(total);
  return f;
}

// Captures log lines for one scope; clearing before stopping leaves none behind for the next test.
struct LogCapture {
  LogCapture() { eng::Log::StartCapture(); }
  ~LogCapture() {
    eng::Log::Clear();
    eng::Log::StopCapture();
  }
};
}  // namespace

TEST(FrameCodec, EncodesTheHeaderExactly) {
  // The length counts the header itself: an empty body gives 0x12 = 18. The command 221 follows as
  // 0xDD, most significant byte first.
  EXPECT_EQ(FrameCodec::Encode(221, {}),
            (std::vector<uint8_t>{0, 0, 0, 0x12, 0, 0, 0, 0xDD, 0, 1, 0, 0, 0, 0x0C, 0, 0, 0, 3}));
  // 300 + 18 = 318 needs two bytes, so a wrong byte order shows up here, which a single small byte
  // might not reveal.
  std::vector<uint8_t> body(300, 0xAB);
  auto f = FrameCodec::Encode(1402, body);
  ASSERT_EQ(f.size(), 318u);
  EXPECT_EQ(FrameCodec::BytesToInt(std::span<const uint8_t, 4>(f.data(), 4)), 318);
  EXPECT_EQ(FrameCodec::BytesToInt(std::span<const uint8_t, 4>(f.data() + 4, 4)), 1402);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), f.begin() + 18));
  // Negative values keep their 32 bits.
  auto b = FrameCodec::IntToBytes(-2);
  EXPECT_EQ((std::vector<uint8_t>(b.begin(), b.end())), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(FrameCodec::BytesToInt(b), -2);
}

// A length of 0 passes with a bare 18-byte header, while the same length on a 19-byte message is
// rejected in the next test.
TEST(FrameCodec, DecodesWellFormedFrames) {
  struct Case {
    int32_t length;
    size_t total;
    size_t body;
  };
  // The header alone; length and size equal; bytes behind the length ignored; length 18 on a longer message.
  for (Case c : {Case{18, 18, 0}, Case{20, 20, 2}, Case{20, 30, 2}, Case{18, 25, 0}, Case{0, 18, 0}}) {
    SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.total));
    auto m = Message(c.length, 1401, c.total);
    std::string error;
    // The body is a view into m, not a copy, so m must outlive the frame.
    auto f = FrameCodec::Decode(m, error);
    ASSERT_TRUE(f.has_value()) << error;
    EXPECT_EQ(f->cmd, 1401);
    ASSERT_EQ(f->body.size(), c.body);
    // The address of an empty body is left open; one with bytes must begin right behind the
    // header.
    if (c.body) {
      EXPECT_EQ(f->body.data(), m.data() + 18);
    }
  }
}

// The reasons are fragments searched for in the error text, so a frame turned away for the wrong
// cause fails too.
TEST(FrameCodec, RejectsEveryMalformedShape) {
  struct Case {
    const char* what;
    std::vector<uint8_t> message;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "shorter than its 18-byte header"},
      {"one byte", {0x00}, "shorter than its 18-byte header"},
      {"17 bytes", [] { auto m = Header(17, 104); m.resize(17); return m; }(), "shorter"},
      {"length above the size", Message(21, 1401, 20), "promises more"},
      {"length far above the size", Message(0x7FFFFFFF, 1401, 40), "promises more"},
      {"header alone promising a body", Message(30, 104, 18), "promises more"},
      {"length below 18 on a longer message", Message(17, 1401, 30), "below the header size"},
      {"zero length on a longer message", Message(0, 1401, 19), "below the header size"},
      {"negative length", Message(-1, 1401, 30), "negative"},
      {"most negative length", Message(INT32_MIN, 1401, 18), "negative"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto f = FrameCodec::Decode(c.message, error);
    EXPECT_FALSE(f.has_value()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// The socket's Decode dispatches good frames, logs and drops bad ones and unknown commands, and
// goes on with the next message.
TEST(FrameCodec, SocketDecodeDispatchesOrDropsWithALogLine) {
  // Declared first so that it is destroyed last, after the socket that writes the lines.
  LogCapture log;
  game::MySocketBase socket;
  socket.handleManager = std::make_unique<game::HandleManager>();
  socket.handleManager->loginFirst = false;  // the dispatch alone, without a session
  std::vector<std::pair<int32_t, size_t>> seen;
  // 9999 gets a handler as well, so its absence from seen shows that the command check stopped it,
  // not a missing handler.
  for (int32_t cmd : {104, 1401, 9999})
    socket.handleManager->SetHandler(cmd, [&seen, cmd](std::span<const uint8_t> body) { seen.emplace_back(cmd, body.size()); });

  // The length 20 leaves a body of 2 bytes, and the 10 bytes behind it must not reach the handler.
  socket.Decode(Message(20, 1401, 30));
  socket.Decode(Message(40, 1401, 30));  // promises too much
  eng::Time::state().unscaledTime += 1;  // a second later: written again
  socket.Decode(std::vector<uint8_t>(5, 0));
  socket.Decode(FrameCodec::Encode(9999, {}));  // not a command the server sends
  // A good frame after three dropped ones shows that the socket carries on.
  socket.Decode(FrameCodec::Encode(104, {}));

  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, size_t>>{{1401, 2}, {104, 0}}));
  EXPECT_EQ(socket.cmdNum, 104);
  EXPECT_TRUE(eng::Log::Contains("dropped a received frame: frame length field 40 promises more"));
  EXPECT_TRUE(eng::Log::Contains("frame of 5 bytes is shorter than its 18-byte header"));
  EXPECT_TRUE(eng::Log::Contains("unknown command 9999"));
}

TEST(FrameCodec, HandleManagerKnowsTheIncomingCommands) {
  for (int32_t cmd : {104, 205, 220, 223, 310, 800, 1401, 1402, 1403, 1500, 1507, 1520, 1523, 1600})
    EXPECT_TRUE(game::HandleManager::IsIncomingCommand(cmd)) << cmd;
  // 100 is the login the client itself sends, so it must not count as incoming; 0 and -1 cover
  // values outside the command range.
  for (int32_t cmd : {0, -1, 100, 203, 221, 1411, 1508, 1510, 1524, 1610})
    EXPECT_FALSE(game::HandleManager::IsIncomingCommand(cmd)) << cmd;
}
