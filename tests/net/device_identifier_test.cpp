// The device identifier: one GUID made on first use and kept in the save store, so every later
// run logs in as the same device; the login sends it and always reports success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_setting.h"
#include "app/player_prefs.h"
#include "app/singleton.h"
#include "engine/crypto.h"
#include "engine/log.h"
#include "net/login_system.h"
#include "net/net_system.h"
#include "pb_cs_login.pb.h"

namespace {

class DeviceIdentifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::SingletonRegistry::ResetAll();
    game::GameSetting::Reset();
    dir = std::filesystem::temp_directory_path() / ("idlepark-device-" + eng::crypto::NewGuidV4());
    std::filesystem::create_directories(dir);
    game::GameSetting::savePath = (dir / "save.db").string();
  }
  void TearDown() override {
    game::SingletonRegistry::ResetAll();
    game::GameSetting::Reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(DeviceIdentifierTest, MadeOnceAndKeptAcrossRuns) {
  const std::string id = game::PlayerPrefs::Instance().DeviceIdentifier();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(game::PlayerPrefs::Instance().DeviceIdentifier(), id);
  game::SingletonRegistry::ResetAll();  // a new run on the same store
  EXPECT_EQ(game::PlayerPrefs::Instance().DeviceIdentifier(), id);

  // A blank stored value is no identifier: a new one replaces it.
  game::PlayerPrefs::Instance().SetString(game::PlayerPrefs::kDeviceIdKey, "  ");
  const std::string fresh = game::PlayerPrefs::Instance().DeviceIdentifier();
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(game::PlayerPrefs::Instance().GetString(game::PlayerPrefs::kDeviceIdKey), fresh);
}

TEST_F(DeviceIdentifierTest, LoginSendsTheIdentifierAndReportsSuccess) {
  std::vector<std::pair<int32_t, std::string>> sent;
  game::NetSystem::Instance().sender.sink = [&](int32_t cmd, std::span<const uint8_t> b) {
    sent.emplace_back(cmd, std::string(b.begin(), b.end()));
  };
  game::LoginSystem::Instance().InitSystem();
  const game::ApiResponse r = game::LoginSystem::Instance().Login();
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.code, "0");
  EXPECT_EQ(r.message, "登录成功");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 100);
  pb_cs_login::ReqLogin login;
  ASSERT_TRUE(login.ParseFromString(sent[0].second));
  EXPECT_EQ(login.sdkid(), pb_cs_login::Test);
  EXPECT_EQ(login.user(), game::PlayerPrefs::Instance().DeviceIdentifier());
  EXPECT_EQ(login.platform(), 0u);
  EXPECT_EQ(login.isreconnect(), 0u);
}

}  // namespace
