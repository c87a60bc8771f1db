// The console points the game at a server through the build-setting options.
#include <gtest/gtest.h>

#include "app/game_setting.h"
#include "host/console.h"
#include "net/net_setting.h"

TEST(ServerOptions, SetTheEnvironmentHostsAndCaFile) {
  host::Options o;
  std::string error;
  ASSERT_TRUE(host::ParseOptions({"--socket-environment", "0", "--socket-test-ip", "wss://127.0.0.1:9443/websocket",
                                  "--http-test-host=https://127.0.0.1:9443", "--socket-ca-file", "/tmp/ca.pem"},
                                 o, error))
      << error;
  EXPECT_EQ(game::GameSetting::socketEnvironment, game::SocketEnvironment::testingEnvironment);
  EXPECT_EQ(game::GameSetting::socketTestIP, "wss://127.0.0.1:9443/websocket");
  EXPECT_EQ(game::GameSetting::httpTestHost, "https://127.0.0.1:9443");
  EXPECT_EQ(game::NetSetting::socketCaFile, "/tmp/ca.pem");
  EXPECT_NE(host::Usage().find("--socket-ca-file V"), std::string::npos);

  EXPECT_FALSE(host::ParseOptions({"--socket-ca-file="}, o, error));
  EXPECT_NE(error.find("--socket-ca-file"), std::string::npos) << error;
  EXPECT_FALSE(host::ParseOptions({"--socket-environment", "2"}, o, error));
  game::GameSetting::Reset();
  game::NetSetting::Reset();
}
