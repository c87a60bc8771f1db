// The console points the game at a server through the build-setting options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_setting.h"
#include "host/console.h"
#include "net/net_setting.h"

// Parses console arguments with host::ParseOptions and checks what they leave in the static fields
// of game::GameSetting and game::NetSetting, which is where the parsed server settings land, not
// in host::Options. Those fields outlive a test, so the table-driven tests reset them before each
// case and every test resets what it touched at its end. Refused arguments must return false and
// put the name of an option into the error text.
TEST(ServerOptions, SetTheEnvironmentHostsAndCaFile) {
  host::Options o;
  std::string error;
  // Both spellings are mixed on purpose: a value as the next argument and a value joined with "=".
  ASSERT_TRUE(host::ParseOptions({"--socket-environment", "0", "--socket-test-ip", "wss://127.0.0.1:9443/websocket",
                                  "--http-test-host=https://127.0.0.1:9443", "--socket-ca-file", "/tmp/ca.pem"},
                                 o, error))
      << error;
  EXPECT_EQ(game::GameSetting::socketEnvironment, game::SocketEnvironment::testingEnvironment);
  EXPECT_EQ(game::GameSetting::socketTestIP, "wss://127.0.0.1:9443/websocket");
  EXPECT_EQ(game::GameSetting::httpTestHost, "https://127.0.0.1:9443");
  EXPECT_EQ(game::NetSetting::socketCaFile, "/tmp/ca.pem");
  EXPECT_NE(host::Usage().find("--socket-ca-file V"), std::string::npos);

  // An "=" with nothing after it counts as a missing value, not as a request to clear the file.
  EXPECT_FALSE(host::ParseOptions({"--socket-ca-file="}, o, error));
  EXPECT_NE(error.find("--socket-ca-file"), std::string::npos) << error;
  EXPECT_FALSE(host::ParseOptions({"--socket-environment", "2"}, o, error));
  game::GameSetting::Reset();
  game::NetSetting::Reset();
}

TEST(ServerOptions, ServerNamesOneHostForBothEndpoints) {
  struct Case {
    std::string value;
    bool ok;
  };
  // The port must be a whole number from 1 to 65535: 1 passes, 0 and 65536 fail, and so does "94x"
  // with its trailing letter. An empty host or one holding a slash fails too.
  const std::vector<Case> cases = {
      {"127.0.0.1:9443", true}, {"localhost:1", true},  {"127.0.0.1", false},   {":9443", false},
      {"127.0.0.1:0", false},   {"h:65536", false},     {"h:94x", false},       {"a/b:9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    game::GameSetting::Reset();
    host::Options o;
    std::string error;
    EXPECT_EQ(host::ParseOptions({"--server", c.value}, o, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--server"), std::string::npos);
      // A refused value must not switch the environment: it stays at production, as the reset left
      // it.
      EXPECT_EQ(game::GameSetting::socketEnvironment, game::SocketEnvironment::productionEnvironment);
      continue;
    }
    EXPECT_EQ(game::GameSetting::socketEnvironment, game::SocketEnvironment::testingEnvironment);
    EXPECT_EQ(game::GameSetting::socketTestIP, "wss://" + c.value + "/websocket");
    EXPECT_EQ(game::GameSetting::httpTestHost, "https://" + c.value);
  }
  game::GameSetting::Reset();
}

TEST(ServerOptions, WebServerNamesTheHttpHostInEitherOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string httpHost;
  };
  // The first two cases differ only in order and expect port 9444, so a later --server must not
  // overwrite the web host. Without --web-server, HTTP falls back to the --server address.
  const std::vector<Case> cases = {
      {{"--server", "127.0.0.1:9443", "--web-server", "127.0.0.1:9444"}, "https://127.0.0.1:9444"},
      {{"--web-server", "127.0.0.1:9444", "--server", "127.0.0.1:9443"}, "https://127.0.0.1:9444"},
      {{"--server", "127.0.0.1:9443"}, "https://127.0.0.1:9443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    game::GameSetting::Reset();
    game::NetSetting::Reset();
    host::Options o;
    std::string error;
    ASSERT_TRUE(host::ParseOptions(c.args, o, error)) << error;
    EXPECT_EQ(game::GameSetting::socketTestIP, "wss://127.0.0.1:9443/websocket");
    EXPECT_EQ(game::GameSetting::httpTestHost, c.httpHost);
  }
  host::Options o;
  std::string error;
  EXPECT_FALSE(host::ParseOptions({"--web-server", "127.0.0.1"}, o, error));
  EXPECT_NE(error.find("--web-server"), std::string::npos) << error;
  game::GameSetting::Reset();
  game::NetSetting::Reset();
}

TEST(ServerOptions, AWebServerWithoutTheTestEnvironmentIsRefused) {
  // The production environment reads its own hosts, so the named web server would go unused.
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // What counts is the environment once all arguments are read. In the second case --server
  // selects testing but the later "1" returns to production, so it is refused; in the last,
  // --server comes after --web-server and still makes it valid.
  const std::vector<Case> cases = {
      {{"--web-server", "127.0.0.1:9444"}, false},
      {{"--server", "127.0.0.1:9443", "--socket-environment", "1", "--web-server", "127.0.0.1:9444"}, false},
      {{"--socket-environment", "0", "--web-server", "127.0.0.1:9444"}, true},
      {{"--web-server", "127.0.0.1:9444", "--server", "127.0.0.1:9443"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    game::GameSetting::Reset();
    game::NetSetting::Reset();
    host::Options o;
    std::string error;
    EXPECT_EQ(host::ParseOptions(c.args, o, error), c.ok) << error;
    // The message has to point to --server, the option that would make the web server usable, even
    // when it was not given.
    if (!c.ok) EXPECT_NE(error.find("--server"), std::string::npos) << error;
  }
  game::GameSetting::Reset();
  game::NetSetting::Reset();
}
