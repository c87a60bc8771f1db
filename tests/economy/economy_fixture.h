#pragma once
// Fixtures of the economy tests: the shipped tables with a local new player (no scene), and a
// whole started game on the bundled assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/game_fixture.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "engine/engine.h"
#include "host/startup/host_api.h"

namespace econ_test {

// Every raise of the named events, in order, as "name" or "name(arg)".
class EventRecorder {
 public:
  static const std::vector<const char*>& PlainNames() {
    static const std::vector<const char*> names = {
        game::Events::onBaseResourceBankNoteNumChange,
        game::Events::onBaseResourceDiamondNumChange,
        game::Events::onBaseResourceScoreNumChange,
        game::Events::onGateChange,
        game::Events::onTouristDataChange,
        game::Events::CallDiamondAdvInfoUpdate,
        game::Events::CallGuideUpdate,
        game::Events::mOnGateChange,
        game::Events::aOnGateChange,
        game::Events::CallTouristRedDotUpdate,
        game::Events::CallLevelRedDotUpdate,
        game::Events::CallDeviceRedDotUpdate,
        game::Events::CallAdvertisingRedDotUpdate,
        game::Events::CallAmbienceRedDotUpdate,
        game::Events::CallStallRedDotUpdate,
        game::Events::CallHospitalityRedDotUpdate,
        game::Events::CallMapIconRedDotUpdate,
        game::Events::CallEmployeeRedDotUpdate,
        game::Events::CallCommonMapRedDotUpdate,
    };
    return names;
  }
  static const std::vector<const char*>& IntNames() {
    static const std::vector<const char*> names = {
        game::Events::mOnBaseResourceBankNoteNumChangeAdded, game::Events::onMainPanelPaperNumChange,
        game::Events::onMainPanelDiamondNumChange, game::Events::onGateChangeToNet};
    return names;
  }

  EventRecorder() {
    auto& bus = game::EventService::Instance();
    for (const char* n : PlainNames()) {
      std::string name = n;
      bus.Listen(n, this, "record", [this, name] {
        log.push_back(name);
        if (onRaise) onRaise(name);
      });
    }
    for (const char* n : IntNames()) {
      std::string name = n;
      bus.Listen(n, this, "record", [this, name](int32_t v) {
        log.push_back(name + "(" + std::to_string(v) + ")");
        if (onRaise) onRaise(name);
      });
    }
  }
  ~EventRecorder() {
    if (!game::EventService::Exists()) return;
    auto& bus = game::EventService::Instance();
    for (const char* n : PlainNames()) bus.RemoveEvent<>(n, this, "record");
    for (const char* n : IntNames()) bus.RemoveEvent<int32_t>(n, this, "record");
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  std::vector<std::string> log;
  std::function<void(const std::string&)> onRaise;  // after the raise is logged
};

inline game::PlayerData& Player() { return *game::DataManager::Instance().playerData; }
inline game::BaseResourceData& Res() { return *Player().ResouceData; }

// The shipped tables and, unless told otherwise, a local new player; no scene.
class EconomyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    game::SingletonRegistry::ResetAll();
    game::GameSetting::Reset();
    game::GameSetting::loginType = game::LoginType::local;
    BeforeLoad();
    game::ConfigService::Instance().LoadAll(game::config::FolderTextSource(IDLEPARK_ASSET_DIR));
    if (createPlayer_) game::DataManager::Instance().OnInit();
    if (captureLog_) eng::Log::StartCapture();
  }
  // The settings a suite changes before the tables load and the player is made.
  virtual void BeforeLoad() {}
  void TearDown() override {
    if (captureLog_) eng::Log::StopCapture();
    game::SingletonRegistry::ResetAll();
    game::GameSetting::Reset();
    eng::ResetEngine();
  }
  bool createPlayer_ = true;
  bool captureLog_ = false;  // from the player's creation on
};

// A fresh game on the bundled assets (or a copy), in local mode.
class EconomyGameTest : public GameTest {
 protected:
  void SetUp() override {
    eng::InitEngine();
    GameTest::SetUp();
    game::GameSetting::loginType = game::LoginType::local;
  }
  using GameTest::WriteFile;
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
};

}  // namespace econ_test
