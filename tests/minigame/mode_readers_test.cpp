// Mini-game mode as the rest of the game sees it, driven by the real controller: the main screen,
// the park camera, the incident counter and the crossing-bar popup.
#include "economy/main_manager.h"
#include "minigame/minigame_fixture.h"
#include "park/camera_control.h"
#include "park/gate_cross_popup.h"

namespace {

using minigametest::MinigameTest;

game::BasePanel* Main() { return game::UISystem::Instance().CachedShown(game::PanelType::MainPanel); }

TEST_F(MinigameTest, AnOpenLevelStopsTheIncidentCounterAndTheParkScreensInputAndBringsThemBack) {
  ASSERT_NE(Main(), nullptr);
  MM().haveUnlockGameEvent = true;
  MM().canCountGameEvent = true;
  ASSERT_TRUE(Enter("1003"));
  EXPECT_EQ(Main()->canvasGroup->alpha, 0.0f);
  EXPECT_FALSE(Main()->canvasGroup->blocksRaycasts);
  EXPECT_TRUE(game::CameraControl::InputBlocked());
  const float counter = MM().gameEventCounter;
  Steps(64);
  EXPECT_EQ(MM().gameEventCounter, counter) << "the incident countdown stands still in a level";
  Screen()->exitBtn->Press();
  EXPECT_FALSE(LC().levelFlag);
  EXPECT_FALSE(Screen()->isShow);
  EXPECT_EQ(Main()->canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(Main()->canvasGroup->blocksRaycasts);
  Steps(64);
  EXPECT_LT(MM().gameEventCounter, counter) << "and runs again after it";
}

TEST_F(MinigameTest, TheCrossingBarPopupHoldsEightHiddenBarsAndIsTransparentInALevel) {
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::GateCrossPopup);
  auto popup = [] {
    return game::UISystem::Panel<game::GateCrossPopup>(game::PanelType::GateCrossPopup);
  };
  ASSERT_TRUE(RunUntil([&] { return popup() && popup()->isShow; }));
  EXPECT_EQ(popup()->crossBarDic.size(), 8u) << "the bars are there at the first showing";
  EXPECT_EQ(popup()->transform()->GetSiblingIndex(), 1);
  for (int g = 1; g <= 8; ++g) {
    ASSERT_NE(popup()->GetCrossBar(g), nullptr) << g;
    EXPECT_FALSE(popup()->GetCrossBar(g)->bgImageGO->activeSelf()) << g;
  }
  EXPECT_EQ(popup()->GetCrossBar(9), nullptr);
  EXPECT_EQ(popup()->canvasGroup->alpha, 1.0f);
  ASSERT_TRUE(Enter("1004", false));
  EXPECT_EQ(popup()->canvasGroup->alpha, 0.0f);
  LC().ExitLevel();
  EXPECT_EQ(popup()->canvasGroup->alpha, 1.0f);
  // Shown in mini-game mode it starts transparent.
  game::UISystem::Instance().ClosePanel(game::PanelType::GateCrossPopup);
  ASSERT_TRUE(Enter("1004", false));
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::GateCrossPopup);
  ASSERT_TRUE(RunUntil([&] { return popup()->isShow; }));
  EXPECT_EQ(popup()->canvasGroup->alpha, 0.0f);
  // It takes no touches: the main screen's buttons under it still work once the level is left.
  LC().ExitLevel();
  EXPECT_FALSE(eng::EventSystem::IsPointerOverUI({540, 960}) && eng::EventSystem::RaycastUI({540, 960}) == popup()->gameObject());
}

}  // namespace
