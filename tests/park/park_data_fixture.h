#pragma once
// Fixtures of the park's data tests: the tables and a local new player without the start-up, or
// a whole started game on a private copy of the assets.
#include <gtest/gtest.h>

#include "app/game_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/economy_fixture.h"
#include "engine/engine.h"
#include "host/startup/host_api.h"
#include "park/gate_system.h"
#include "park/map_system.h"
#include "park/touris_system.h"

namespace parktest {

// Records named events in the order they are raised; events with an int argument as "name(arg)".
class EventRecorder {
 public:
  EventRecorder() = default;
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;
  ~EventRecorder() {
    if (!game::EventService::Exists()) return;
    for (const char* n : plain_) game::EventService::Instance().RemoveEvent<>(n, this, "record");
    for (const char* n : withInt_) game::EventService::Instance().RemoveEvent<int32_t>(n, this, "record");
  }
  void Listen(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      plain_.push_back(n);
      game::EventService::Instance().Listen(n, this, "record", [this, n] { events.emplace_back(n); });
    }
  }
  void ListenInt(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      withInt_.push_back(n);
      game::EventService::Instance().Listen(n, this, "record", [this, n](int32_t v) {
        events.push_back(std::string(n) + "(" + std::to_string(v) + ")");
      });
    }
  }
  std::vector<std::string> events;

 private:
  std::vector<const char*> plain_, withInt_;
};

// The four events of a banknote payment and the ten of a score gain, as the purchase raises them.
inline std::vector<std::string> PaymentEvents() {
  return {"onBaseResourceBankNoteNumChange", "CallDeviceRedDotUpdate", "CallAmbienceRedDotUpdate",
          "CallCommonMapRedDotUpdate"};
}
inline std::vector<std::string> ScoreEvents() {
  return {"onBaseResourceScoreNumChange", "CallTouristRedDotUpdate",   "CallLevelRedDotUpdate",
          "CallAdvertisingRedDotUpdate",  "CallAmbienceRedDotUpdate",  "CallStallRedDotUpdate",
          "CallEmployeeRedDotUpdate",     "CallCommonMapRedDotUpdate", "CallHospitalityRedDotUpdate",
          "CallMapIconRedDotUpdate"};
}
// Listens to every event a purchase or a map entry raises.
inline void ListenToParkEvents(EventRecorder& r) {
  r.Listen({"onBaseResourceBankNoteNumChange", "onBaseResourceScoreNumChange", "CallDeviceRedDotUpdate",
            "CallAmbienceRedDotUpdate", "CallCommonMapRedDotUpdate", "CallTouristRedDotUpdate", "CallLevelRedDotUpdate",
            "CallAdvertisingRedDotUpdate", "CallStallRedDotUpdate", "CallEmployeeRedDotUpdate",
            "CallHospitalityRedDotUpdate", "CallMapIconRedDotUpdate", "onGateChange", "mOnGateChange", "aOnGateChange",
            "onCurrentMapChange"});
  r.ListenInt({"onGateChangeToNet"});
}

// The bundled tables, with some table texts replaced, and a local new player; no scene, no
// asset service.
class ParkDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    game::ResetGameForTests();  // every service, the settings, and eng::ResetEngine
    eng::Log::StartCapture();
    game::GameSetting::loginType = game::LoginType::local;
  }
  void TearDown() override {
    eng::Log::StopCapture();
    game::ResetGameForTests();
  }

  // Loads the tables (a path in overrides gets that text instead of its file) and starts the
  // three park systems and the local new player.
  void StartPlayer(std::map<std::string, std::string> overrides = {}) {
    auto files = game::config::FolderTextSource(IDLEPARK_ASSET_DIR);
    game::ConfigService::Instance().LoadAll([files, overrides](const std::string& path) -> std::optional<std::string> {
      if (auto it = overrides.find(path); it != overrides.end()) return it->second;
      return files(path);
    });
    game::MapSystem::Instance().InitSystem();
    game::GateSystem::Instance().InitSystem();
    game::TourisSystem::Instance().InitSystem();
    game::DataManager::Instance().OnInit();
  }

  static game::PlayerData& Player() { return econ_test::Player(); }
  static game::MapData& Map(int32_t mapIndex) { return *game::MapSystem::GetMapData(mapIndex, Player().mapDatas); }
  static game::GateData& Gate(int32_t mapIndex, int32_t position) {
    return *game::GateSystem::GetGateData(position, Map(mapIndex).gateDatas);
  }
  static game::DeviceItemData& Device(int32_t mapIndex, int32_t position, int32_t level) {
    return *Gate(mapIndex, position).deviceItemDatas.at(static_cast<size_t>(level - 1));
  }
  static int32_t& Banknotes() { return Player().ResouceData->bankNoteNum; }
  static int32_t Score() { return Player().ResouceData->scoreNum; }
};

// A started game (local mode) on a private copy of the assets that a test may change first.
class ParkGameTest : public GameTest {
 protected:
  void SetUp() override {
    eng::InitEngine();
    GameTest::SetUp();
    eng::Log::StartCapture();
    game::GameSetting::loginType = game::LoginType::local;
  }
  void TearDown() override {
    eng::Log::StopCapture();
    GameTest::TearDown();
  }

  static std::string ReadFile(const std::string& root, const std::string& rel) {
    std::ifstream in(std::filesystem::path(root) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Builds the start scene on the root and runs frames until the start-up has ended.
  bool StartGame(const std::string& root) {
    StartScene(root);
    return StartUp();
  }
};

}  // namespace parktest
