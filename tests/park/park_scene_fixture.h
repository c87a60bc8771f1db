#pragma once
// A started local game with map 1 in front, on an exact physics step of 1/64 s: one physics step
// per frame of 1/64, so sums of steps are exact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_setting.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/economy_fixture.h"
#include "economy/main_manager.h"
#include "engine/engine.h"
#include "host/startup/host_api.h"
#include "park/map_controller.h"
#include "park/park_components.h"
#include "park/touris_system.h"

namespace parktest {

constexpr float kStep = 1.0f / 64.0f;

class ParkSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    game::ResetGameForTests();
    eng::Log::StartCapture();
    game::GameSetting::loginType = game::LoginType::local;
    // The scene is followed without the tutorial, whose steps would take the taps.
    game::GameSetting::openGuide = false;
    eng::Time::SetFixedDeltaTime(kStep);
  }
  void TearDown() override {
    eng::Log::StopCapture();
    game::ResetGameForTests();
  }

  // Start-up, the login screen, then the game entered as the start button does it.
  static bool StartGame() {
    game::CreateStartScene(IDLEPARK_ASSET_DIR);
    eng::Time::SetFixedDeltaTime(kStep);  // over the project's step: sums stay exact
    if (!RunUntil([] { return game::GetStartupState() != game::StartupState::Running; }, 2000)) return false;
    if (game::GetStartupState() != game::StartupState::Done) return false;
    return RunUntil([] { return game::UISystem::Instance().CachedShown(game::PanelType::LoginPanel) != nullptr; });
  }
  static bool EnterGame() {
    game::MainManager::Instance().EnterGame();
    return RunUntil([] { return !game::MainManager::Instance().IsEnteringGame() && MapOrNull(); }, 2000);
  }
  // StartGame and EnterGame, then a park without tourists or spawning.
  static bool QuietPark() {
    if (!StartGame() || !EnterGame()) return false;
    Quiet();
    return true;
  }
  static void Quiet() {
    game::AMapObj& map = Map();
    if (map.currentTourisObjCreater) map.currentTourisObjCreater->Stop();
    ReturnAll(map);
  }
  static void ReturnAll(game::AMapObj& map) {
    std::vector<eng::Ref<game::TourisObjBase>> all = map.tourisObjs;
    all.insert(all.end(), map.moveTourisObjList.begin(), map.moveTourisObjList.end());
    for (auto& [p, line] : map.lineDic) all.insert(all.end(), line->tourisObjList.begin(), line->tourisObjList.end());
    for (auto& t : all)
      if (t) t->ReturnPool();
  }

  static game::AMapObj* MapOrNull() { return game::MapController::Instance().currentMapObj.get(); }
  static game::AMapObj& Map() { return *game::MapController::Instance().currentMapObj.get(); }
  static game::ALineObjectBase& Line(int p) { return *Map().lineDic.at(p); }
  static game::AStageGradeObject& Gate(int p) { return dynamic_cast<game::AStageGradeObject&>(*Map().gateDic.at(p)); }
  static game::PlayerData& Player() { return econ_test::Player(); }
  static game::MapData& MapData(int m) { return *Player().mapDatas.at(static_cast<size_t>(m - 1)); }
  static int32_t Banknotes() { return Player().ResouceData->bankNoteNum; }
  static game::MainManager& MM() { return game::MainManager::Instance(); }

  static void Steps(int n) {
    for (int i = 0; i < n; ++i) eng::Application::Get().Step(kStep);
  }
  static bool RunUntil(const std::function<bool()>& cond, int maxFrames = 1200, float dt = kStep) {
    for (int i = 0; i < maxFrames; ++i) {
      if (cond()) return true;
      eng::Application::Get().Step(dt);
    }
    return cond();
  }

  // A tourist of the type at list position typeIndex of the player's types, bound to the map in
  // front, standing still at a world point (not in any list).
  static game::TourisObjBase* SpawnTourist(eng::Vec2 at, size_t typeIndex = 0) {
    auto type = Player().tourisDatas.at(typeIndex);
    const char* path = type->typeIndex == 1 ? game::TourisSystem::kNormalTouristPath : game::TourisSystem::kSpecialTouristPath;
    auto prefab = eng::AssetStore::Get().LoadSync<eng::Template>(path);
    EXPECT_NE(prefab, nullptr) << path;
    if (!prefab) return nullptr;
    game::AMapObj& map = Map();
    eng::GameObject* go = game::PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, map.touristArea);
    auto* t = go->GetComponent<game::TourisObjBase>();
    t->OnInit();
    t->SetData(type, &map);
    go->transform()->SetParent(map.normalEnters[0], false);
    t->myRigidbody->SetPosition(at);
    t->canMove = false;
    return t;
  }
  static eng::Vec2 At(const char* path) { return Map().transform()->Find(path)->position().xy(); }
};

}  // namespace parktest
