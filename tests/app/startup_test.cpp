/*
 * Boots the game on its bundled assets and checks the start-up, the per-frame updates, and the
 * pause and loading behaviour. Tests install a probe on GameController that receives the name of
 * each step, then compare the recorded names with two fixed lists. Start-up tests install the
 * probe before StartScene, while frame tests let StartUp finish first. Failure tests break a
 * copied table or choose another load mode, then check the error text and the last step reached.
 */
#include <stdexcept>

#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/log.h"
#include "game_fixture.h"
#include "host/startup/game_controller.h"

using game::GameController;

namespace {
// Asset and config loading come before the other systems, so a failure in either ends the recorded
// list early. The failure tests rely on that through steps.back().
const std::vector<std::string> kStartupOrder = {
    "UpdateSystem.InitSystem", "AssetService.OnInit", "ConfigService.OnInit", "AdSystem", "LoginSystem",
    "MapSystem", "GateSystem", "AdvertisingSystem", "AdvertisingContractSystem", "UISystem", "TourisSystem",
    "EmployeeSystem", "MissionSystem", "GameEventSystem", "GameGainEventSystem", "AmbienceSystem", "StallSystem",
    "HospitalitySystem", "NetSystem", "AchievementSystem", "DataManager", "AwardSystem", "WelfareSystem",
    "SupervisionSystem", "RankingSystem", "NoticeSystem", "AudioService", "ScoreUnlockSystem", "QuickSpotSystem",
    "GuideSystem", "OpenLogin"};
// One frame's calls without the physics step. Tests below use its length of 12 and the position of
// WelfareSystem, so a change here affects their numbers.
const std::vector<std::string> kFrameOrder = {
    "AssetService", "MainManager", "MapController", "AwardSystem", "SupervisionSystem", "WelfareSystem",
    "AdvertisingSystem", "HospitalitySystem", "RankingSystem", "StallSystem", "AudioService", "NetSystem"};

class StartupTest : public GameTest {};
}  // namespace

TEST_F(StartupTest, RunsEveryStepInOrderThenShowsTheLoginScreen) {
  std::vector<std::string> steps;
  GameController::startupProbe = [&](std::string_view s) { steps.emplace_back(s); };
  StartScene();
  ASSERT_TRUE(StartUp()) << game::StartupError();
  EXPECT_EQ(steps, kStartupOrder);
  EXPECT_EQ(eng::Application::Get().targetFrameRate, 60);
  EXPECT_EQ(eng::Application::Get().vSyncCount, 0);
  // The project's physics settings come with the bundled assets.
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), 1.0f / 16);
  EXPECT_EQ(eng::Physics2D::velocityIterations, 3);
  EXPECT_EQ(eng::Physics2D::positionIterations, 1);
  ASSERT_TRUE(RunUntil([] { return !game::OpenScreenNames().empty(); }));
  EXPECT_EQ(game::OpenScreenNames(), std::vector<std::string>{"LoginPanel"});
  EXPECT_TRUE(game::MainManager::Instance().loginFlag);
  // The background map income lives on the start scene for the whole game.
  auto* income = eng::GameObject::FindAny("GameController/MapIncomeTask");
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(std::string(income->components().front()->TypeName()), "MapIncomeTask");
}

TEST_F(StartupTest, AMalformedTableEndsTheStartUpBeforeAnyInitialiser) {
  std::string root = CopyAssets();
  std::ifstream in(root + "/Assets/HotUpdate/Tables/AudioConfig.csv");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Break the volume of the first data row.
  size_t line = 0;
  // Each turn moves to the start of the next line, so four turns skip the four header rows.
  for (int i = 0; i < 4; ++i) line = text.find('\n', line) + 1;
  // The third cell lies between the second and third comma. In a row a,b,0.5,d the commas are at
  // 1, 3 and 7, so the 3 characters from position 4 are replaced.
  size_t c1 = text.find(',', line), c2 = text.find(',', c1 + 1), c3 = text.find(',', c2 + 1);
  text.replace(c2 + 1, c3 - c2 - 1, "loud");
  WriteFile(root, "Assets/HotUpdate/Tables/AudioConfig.csv", text);

  std::vector<std::string> steps;
  GameController::startupProbe = [&](std::string_view s) { steps.emplace_back(s); };
  eng::Log::StartCapture();
  StartScene(root);
  EXPECT_FALSE(StartUp());
  eng::Log::StopCapture();
  EXPECT_EQ(game::GetStartupState(), game::StartupState::Failed);
  EXPECT_NE(game::StartupError().find("AudioConfig"), std::string::npos) << game::StartupError();
  EXPECT_EQ(steps.back(), "ConfigService.OnInit");
  Frames(120);
  EXPECT_TRUE(game::OpenScreenNames().empty());
  EXPECT_FALSE(game::MainManager::Instance().loginFlag);
}

TEST_F(StartupTest, LoadModeTwoAndTheRemoteModesFailWithAClearError) {
  for (auto mode : {game::AssetLoadPathAndType::LocalPersistentDataPath, game::AssetLoadPathAndType::RemotePath,
                    game::AssetLoadPathAndType::WebGLPath, game::AssetLoadPathAndType::Editor}) {
    SCOPED_TRACE(static_cast<int>(mode));
    game::ResetGameForTests();
    // Set after the reset and before the scene starts, so this start-up runs with the chosen mode.
    game::GameSetting::assetLoadPathType = mode;
    std::vector<std::string> steps;
    GameController::startupProbe = [&](std::string_view s) { steps.emplace_back(s); };
    eng::Log::StartCapture();
    StartScene();
    EXPECT_FALSE(StartUp());
    eng::Log::StopCapture();
    EXPECT_FALSE(game::StartupError().empty());
    // The probe holds a reference to this turn's steps, which end with the loop body, so it is
    // removed first.
    GameController::startupProbe = nullptr;
    ASSERT_FALSE(steps.empty());
    if (mode == game::AssetLoadPathAndType::LocalPersistentDataPath) {
      // No play mode at all: the asset service's start fails.
      EXPECT_EQ(steps.back(), "AssetService.OnInit");
      continue;
    }
    // A package that did not start warns and the start-up goes on; its first table load fails.
    bool warned = false;
    for (const auto& e : eng::Log::Entries())
      warned = warned || (e.level == eng::LogLevel::Warning && e.text.find("did not initialise") != std::string::npos);
    EXPECT_TRUE(warned);
    EXPECT_EQ(steps.back(), "ConfigService.OnInit");
    EXPECT_NE(game::StartupError().find("Config"), std::string::npos) << game::StartupError();
  }
}

TEST_F(StartupTest, ASecondControllerDestroysItselfAndRepeatsNothing) {
  int calls = 0;
  StartScene();
  ASSERT_TRUE(StartUp());
  // Installed only after the first start-up, so the count covers just what the second controller
  // sets off.
  GameController::startupProbe = [&](std::string_view) { ++calls; };
  GameController* first = GameController::Instance();
  eng::GameObject* second = eng::GameObject::Create("GameController2");
  second->AddComponent<GameController>();
  Frames(3);
  EXPECT_EQ(GameController::Instance(), first);
  EXPECT_EQ(eng::GameObject::Find("GameController2"), nullptr);
  EXPECT_EQ(calls, 0);
}

TEST_F(StartupTest, FrameFanOutRunsInOrderAndAThrowSkipsOnlyTheRestOfThatFrame) {
  StartScene();
  ASSERT_TRUE(StartUp());
  std::vector<std::string> seen;
  GameController::frameProbe = [&](std::string_view s) {
    // A physics step falls due every 1/16 s, about every 3.75 frames of 1/60 s, so whether one
    // lands in the tested frame depends on the time already run. It is left out.
    if (s == "MapController.OnFixedUpdate") return;
    seen.emplace_back(s);
  };
  Frames(1);
  EXPECT_EQ(seen, kFrameOrder);

  seen.clear();
  bool thrown = false;
  GameController::frameProbe = [&](std::string_view s) {
    if (s == "MapController.OnFixedUpdate") return;
    seen.emplace_back(s);
    // The flag limits the throw to one frame, so the last part can check that the next frame is
    // complete again.
    if (s == "WelfareSystem" && !thrown) {
      thrown = true;
      throw std::runtime_error("welfare broke");
    }
  };
  eng::Log::StartCapture();
  Frames(1);
  eng::Log::StopCapture();
  // WelfareSystem is the sixth name and is recorded before it throws, so six entries remain.
  EXPECT_EQ(seen, std::vector<std::string>(kFrameOrder.begin(), kFrameOrder.begin() + 6));
  seen.clear();
  Frames(1);
  EXPECT_EQ(seen, kFrameOrder);
}

TEST_F(StartupTest, RunInBackgroundStopsEveryUpdateAndPhysicsStepBothWays) {
  StartScene();
  ASSERT_TRUE(StartUp());
  int frame = 0, fixed = 0;
  GameController::frameProbe = [&](std::string_view s) { (s == "MapController.OnFixedUpdate" ? fixed : frame)++; };
  eng::Application::Get().runInBackground = true;
  Frames(10);
  EXPECT_EQ(frame + fixed, 0);
  eng::Application::Get().runInBackground = false;
  Frames(10);
  // Ten frames times the 12 names of kFrameOrder. They last about 0.167 s, longer than two physics
  // steps of 0.0625 s.
  EXPECT_EQ(frame, 10 * 12);
  EXPECT_GT(fixed, 0);
}

TEST_F(StartupTest, PauseReleasesAndCollectsEveryTimeAndResumeDoesNothing) {
  StartScene();
  ASSERT_TRUE(StartUp());
  auto& app = eng::Application::Get();
  const int gc = app.gcCount(), unload = app.unloadCount();
  app.SetPaused(false);
  EXPECT_EQ(app.gcCount(), gc);
  app.SetPaused(true);
  // A repeated pause is not filtered out: both calls collect and unload, hence the + 2 below.
  app.SetPaused(true);
  EXPECT_EQ(app.gcCount(), gc + 2);
  EXPECT_EQ(app.unloadCount(), unload + 2);
}

TEST_F(StartupTest, LoadingBarFollowsTimeStopsBelowNinetyPercentAndGoesAfterLogin) {
  StartScene();
  // One frame lets the controller start; the loading screen is created during the asset start-up.
  Frames(1, 0.0f);
  eng::GameObject* panel = eng::GameObject::Find("LoadingPanel");
  ASSERT_NE(panel, nullptr);
  auto* bar = panel->transform()->Find("BG/LoadingBar/LoadingBarImage")->gameObject()->GetComponent<eng::Image>();
  auto* marker = panel->transform()->Find("BG/LoadingBar/LoadingBarImage/Marker");
  // Hold the login back so the screen stays.
  eng::Ref<eng::GameObject> ref(panel);
  for (int i = 0; i < 7; ++i) {
    // Cleared before each step, because the start-up still running in these frames may set it, and
    // the screen goes once it is set.
    game::MainManager::Instance().loginFlag = false;
    Frames(1, 0.625f);
  }
  ASSERT_TRUE(ref);
  // Seven steps of 0.625 s make 4.375 s, and 4.375 / 5 = 0.875, so the bar runs on a five-second
  // scale. The marker sits at the same share of 800 units, which is 700.
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.875f);
  EXPECT_FLOAT_EQ(marker->localPosition().x, 0.875f * 800.0f);
  game::MainManager::Instance().loginFlag = false;
  Frames(1, 0.625f);
  ASSERT_TRUE(ref);
  // Eight steps make 5 s, which would be a full bar. The value stays where it was instead of
  // moving up to 0.9.
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.875f);
  game::MainManager::Instance().loginFlag = true;
  Frames(2);
  EXPECT_FALSE(ref);
}
