#pragma once
// A started game (local mode, a new player) for the park screens' tests, with helpers to open a
// screen, read the tips and sounds it produced and shape the player's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/common_manager.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/economy_fixture.h"
#include "economy/main_manager.h"
#include "economy/scene_parameter.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "park/gate_system.h"
#include "park/map_controller.h"
#include "park/map_system.h"

namespace popup_test {

class PopupTest : public econ_test::EconomyGameTest {
 protected:
  void SetUp() override {
    EconomyGameTest::SetUp();
    eng::Log::StartCapture();
  }
  void TearDown() override {
    eng::Log::StopCapture();
    EconomyGameTest::TearDown();
  }
  // Starts the game on the bundled assets, or on a copy changed first by the caller.
  void Start(const std::string& root = IDLEPARK_ASSET_DIR) {
    StartScene(root);
    ASSERT_TRUE(StartUp()) << game::StartupError();
  }

  // A bare template (a named object with a rect) at a project path of the copied assets.
  void WriteTemplate(const std::string& root, const std::string& path, const std::string& name) {
    std::filesystem::create_directories((std::filesystem::path(root) / path).parent_path());
    WriteFile(root, path, R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}]})");
  }
  static std::string StepPath(int step) {
    return "Assets/HotUpdate/Prefabs/Popup/GuidPopups/FirstEnterGameGuide/FirstEnterGameGuide" + std::to_string(step) +
           ".prefab";
  }

  template <class T>
  static T* Panel(game::PanelType type) {
    return game::UISystem::Panel<T>(type);
  }
  static bool Shown(game::PanelType type) { return game::UISystem::Instance().CachedShown(type) != nullptr; }
  // Opens the screen and runs frames until it shows and its content has settled.
  template <class T>
  static T* Open(game::PanelType type, game::PanelParameterPtr param = nullptr, float settle = 1.0f) {
    game::UISystem::Instance().OpenPanelDetached(type, std::move(param));
    EXPECT_TRUE(RunUntil([type] { return Shown(type); })) << game::PanelName(type) << " did not show";
    Seconds(settle);
    return Panel<T>(type);
  }
  // The same for a screen of one map, the map named by its parameter.
  template <class T>
  static T* OpenOnMap(game::PanelType type, int32_t map, float settle = 1.0f) {
    auto p = std::make_shared<game::SceneParameter>();
    p->mapIndex = map;
    return Open<T>(type, p, settle);
  }
  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Enters the map and runs frames until its scene stands.
  static void EnterMapAndWait(int32_t map) {
    auto task = game::MapController::Instance().EnterMap(Map(map));
    ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
    task.Result();
  }

  // ---- the player
  static game::PlayerData& Player() { return econ_test::Player(); }
  static game::BaseResourceData& Res() { return *Player().ResouceData; }
  static std::shared_ptr<game::MapData> Map(int32_t n) { return game::MapSystem::GetMapData(n, Player().mapDatas); }
  static std::shared_ptr<game::GateData> Gate(int32_t map, int32_t position) {
    return game::GateSystem::GetGateData(position, Map(map)->gateDatas);
  }
  static void SetDiamonds(int32_t n) {
    auto& mm = game::MainManager::Instance();
    mm.ReduceDiamondNum(Res().diamondNum);
    mm.AddDiamondNum(n);
  }

  // ---- what the player saw and heard
  // The message of the last tip asked for; cleared by ClearTip.
  static std::string LastTip() { return game::CommonManager::Instance().tipsParam->message; }
  static void ClearTip() { game::CommonManager::Instance().tipsParam->message.clear(); }
  // The audio ids started since the last MarkSounds, from their clip paths, in order.
  void MarkSounds() { soundMark_ = eng::AudioLog::Entries().size(); }
  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    const auto& all = eng::AudioLog::Entries();
    for (size_t i = soundMark_; i < all.size(); ++i) {
      std::string name = all[i].clip.substr(all[i].clip.find_last_of('/') + 1);
      out.push_back(name.substr(0, name.find('.')));
    }
    return out;
  }
  static bool Active(const eng::GameObject* go) { return go && go->activeSelf(); }
  template <class T>
  static bool Active(const T* c) {
    return c && c->gameObject()->activeSelf();
  }

 private:
  size_t soundMark_ = 0;
};

}  // namespace popup_test
