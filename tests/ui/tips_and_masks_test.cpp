// The floating tips frame by frame, and the waiting masks' timing, taps and parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/common_manager.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/ui_events.h"
#include "park/popup_fixture.h"
#include "ui/mask_popup.h"
#include "ui/tips.h"

using game::PanelType;

namespace {

// Fixture for the tips and the masks. Tips are requested through CommonManager and then found
// among the layer's children, while masks are opened as panels with a parameter built by Param.
class TipsAndMasksTest : public popup_test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Start();
  }
  // The tips under the layer that are moving now.
  static std::vector<game::TipText*> LiveTips() {
    // Empty while the layer does not exist. Callers still check activeSelf on each entry before
    // taking it for a visible tip.
    std::vector<game::TipText*> all;
    auto* layer = Panel<game::TipsPanel>(PanelType::TipsPanel);
    if (layer) layer->gameObject()->GetComponentsInChildren(all);
    return all;
  }
  static std::string TextOf(game::TipText* tip) { return tip->Lookup<eng::Text>("Text")->text; }
  // A showTime of 0 means no time limit, and an empty action makes taps do nothing. Each call
  // builds a new parameter, so no two openings share one.
  static std::shared_ptr<game::MaskPopupParameter> Param(float showTime, bool waitImage = true,
                                                          std::function<void()> action = {}) {
    auto p = std::make_shared<game::MaskPopupParameter>();
    p->showTime = showTime;
    p->needShowWaitImage = waitImage;
    p->beClickAction = std::move(action);
    return p;
  }
  // Runs frames until the tip with this text is under the layer.
  static game::TipText* StartTip(const std::string& message, eng::Vec3 at) {
    // Asks once, then steps one frame at a time and returns on the first frame the tip is visible,
    // before it has risen further. Null after 60 frames without it.
    game::CommonManager::Instance().ShowTips(message, at);
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      for (auto* t : LiveTips())
        if (t->gameObject()->activeSelf() && TextOf(t) == message) return t;
    }
    return nullptr;
  }
  static bool TapMask(PanelType type) {
    return eng::EventSystem::TapPath(std::string("GameController/Canvas/") + game::PanelName(type)).pressed;
  }
};

TEST_F(TipsAndMasksTest, ATipRisesThreeAndAHalfAFrameWhateverTheFrameTimeAndReturnsToThePoolAtTheTop) {
  // The same 40 steps of 3.5 must reach 140 at both frame times. A rise scaled by time would go
  // three times as far per frame at 1/20 s as at 1/60 s.
  for (const float dt : {1.0f / 60.0f, 1.0f / 20.0f}) {
    SCOPED_TRACE(dt);
    game::TipText* tip = StartTip("tip", {0, 0, 0});
    ASSERT_NE(tip, nullptr);
    const float startY = tip->transform()->localPosition().y;
    ASSERT_LE(startY, 3.5f) << "at most one step taken in its first frame";
    // Rounds to whole steps already taken: a start at 0 gives 0, and 3.5 gives 3.5 / 3.5 + 0.5 =
    // 1.5, cut to 1. The frames run next are reduced by that number.
    const int steps = static_cast<int>(startY / 3.5f + 0.5f);
    // Count frames from the start: after 39 steps 136.5, after the 40th the top.
    Frames(39 - steps, dt);
    EXPECT_FLOAT_EQ(tip->transform()->localPosition().y, 136.5f);
    EXPECT_TRUE(tip->gameObject()->activeInHierarchy());
    Frames(1, dt);
    EXPECT_FALSE(tip->gameObject()->activeSelf()) << "back in the pool at (0, 140, 0)";
    EXPECT_FLOAT_EQ(tip->transform()->localPosition().y, 140.0f);
    game::TipText* next = StartTip("again", {0, 0, 0});
    EXPECT_EQ(next, tip) << "the next tip reuses the pooled object";
    // Enough for the 40 steps of the second tip, so the next round starts with no tip in flight.
    Frames(60);
  }
}

TEST_F(TipsAndMasksTest, TwoTipsInOneFrameAreTwoObjectsAndAStartDepthAlsoGoesToZero) {
  // No frame runs between the two requests, so the second must not replace the first or take the
  // same object.
  game::CommonManager::Instance().ShowTips("first", {0, 0, 0});
  game::CommonManager::Instance().ShowTips("second", {100, 0, 30});
  Frames(3);
  std::vector<game::TipText*> live;
  for (auto* t : LiveTips())
    if (t->gameObject()->activeSelf()) live.push_back(t);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_NE(TextOf(live[0]), TextOf(live[1]));
  // Picked by its text, because the order of the children under the layer is not something the
  // test relies on.
  game::TipText* deep = TextOf(live[0]) == "second" ? live[0] : live[1];
  // With the three frames before, at most 33 of the 40 steps are done: the depth has begun to
  // shrink from 30, and x must stay at 100. The next 30 frames take the tip past its end.
  Frames(30);
  EXPECT_LT(deep->transform()->localPosition().z, 30.0f);
  EXPECT_FLOAT_EQ(deep->transform()->localPosition().x, 100.0f);
  Frames(30);
  EXPECT_FALSE(deep->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(deep->transform()->localPosition().z, 0.0f);
}

TEST_F(TipsAndMasksTest, TheLayerKeepsItsLastTipNoParameterDoesNothingAndAnotherKindOnlyShowsIt) {
  ASSERT_NE(StartTip("tip", {0, 0, 0}), nullptr);
  auto* layer = Panel<game::TipsPanel>(PanelType::TipsPanel);
  ASSERT_TRUE(layer->tipsParam);
  EXPECT_EQ(layer->tipsParam->message, "tip");
  // Long enough for the tip to finish, which shows that the layer's parameter outlives the tip it
  // started.
  Frames(60);
  layer->HidePanel();
  layer->ShowPanel(nullptr);
  EXPECT_FALSE(layer->isShow);
  EXPECT_EQ(layer->tipsParam->message, "tip");
  // The panel framework's plain parameter: shown, no tip, the last one forgotten.
  game::UISystem::Instance().OpenPanelDetached(PanelType::TipsPanel);
  Frames(3);
  EXPECT_TRUE(layer->isShow);
  EXPECT_EQ(layer->tipsParam, nullptr);
  for (auto* t : LiveTips()) EXPECT_FALSE(t->gameObject()->activeSelf());
}

TEST_F(TipsAndMasksTest, AMaskHidesAtItsShowTimeAndATapWithoutActionDoesNothing) {
  // The checks at 1.9 s and 2.1 s bracket the show time of 2 s.
  auto* mask = Open<game::MaskPopup>(PanelType::MaskPopup, Param(2), 0);
  ASSERT_NE(mask, nullptr);
  Seconds(1.9f);
  EXPECT_TRUE(mask->isShow);
  Seconds(0.2f);
  EXPECT_FALSE(mask->isShow);
  EXPECT_FALSE(Active(mask->waitImage));

  Open<game::MaskPopup>(PanelType::MaskPopup, Param(0, false), 0);
  // The tap's result is ignored on purpose: what matters is that the mask is still up afterwards.
  TapMask(PanelType::MaskPopup);
  Seconds(5);
  EXPECT_TRUE(mask->isShow) << "no action, no time: it stays";
}

TEST_F(TipsAndMasksTest, AMaskTapWithAnActionRunsItThenHides) {
  bool shownDuringAction = false;
  // Declared before the opening because the action captures it by reference and is built before
  // Open returns. The action reads it only when the tap runs it, and the null check covers a run
  // before that.
  game::MaskPopup* mask = nullptr;
  mask = Open<game::MaskPopup>(PanelType::MaskPopup, Param(0, true, [&] { shownDuringAction = mask && mask->isShow; }), 0);
  ASSERT_NE(mask, nullptr);
  Frames(30);
  // 100 degrees × 30 / 60 is 50. The tolerance of 1 is less than one frame's turn of about 1.67,
  // so a frame too many or too few fails.
  EXPECT_NEAR(mask->waitImage->localRotationZ(), 100.0f * 30 / 60, 1.0f) << "the wait sign turns 100 degrees a second";
  ASSERT_TRUE(TapMask(PanelType::MaskPopup));
  EXPECT_TRUE(shownDuringAction);
  EXPECT_FALSE(mask->isShow);
}

TEST_F(TipsAndMasksTest, AMaskOpenedWithoutItsParameterDoesNothing) {
  for (PanelType t : {PanelType::MaskPopup, PanelType::FPSMaskPopup, PanelType::LoginMaskPopup}) {
    SCOPED_TRACE(game::PanelName(t));
    // An explicit null, unlike the call without a second argument in the test above, which passes
    // the framework's plain parameter.
    game::UISystem::Instance().OpenPanelDetached(t, nullptr);
    Frames(10);
    ASSERT_NE(Panel<game::MaskPopup>(t), nullptr) << "each mask is its own class";
    EXPECT_FALSE(Shown(t));
  }
}

TEST_F(TipsAndMasksTest, TheFrameRateMaskWaitsForItsTimeAndTwoGoodSecondsInAllThenEndsTheWatchdogPhase) {
  auto& mm = game::MainManager::Instance();
  struct Phase { float fps, seconds; };
  struct Case { const char* name; bool waitImage; std::vector<Phase> phases; bool hidden; };
  // The mask's own time is 2 s. In the second case the good time is 1 + 1.1 = 2.1 s, so a slow
  // second pauses the count without resetting it. In the third, 4.9 s pass but only 1.9 s are
  // good. In the last, six good seconds do not hide a mask opened without its wait sign.
  const Case cases[] = {
      {"slow throughout", true, {{10, 6}}, false},
      {"good 1 s, slow, good 1 s more", true, {{60, 1}, {10, 1}, {60, 1.1f}}, true},
      {"good 1.9 s only", true, {{60, 1.9f}, {10, 3}}, false},
      {"wait sign off", false, {{60, 6}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::UISystem::Instance().ClosePanel(PanelType::FPSMaskPopup);
    // The flag is set and both times are non-zero beforehand, so the checks at the end can tell
    // that the mask cleared them.
    mm.fpsFlag = true;
    mm.fpsTime = 5;
    mm.fpsTime2 = 7;
    auto* mask = Open<game::FPSMaskPopup>(PanelType::FPSMaskPopup, Param(2, c.waitImage), 0);
    ASSERT_NE(mask, nullptr);
    for (const Phase& p : c.phases) {
      // Turns seconds into frames at 60 a second, rounded: 1.1 s becomes 66 frames and 1.9 s
      // becomes 114.
      for (int i = 0; i < static_cast<int>(p.seconds * 60 + 0.5f); ++i) {
        // Written before every frame, so each one starts from the case's rate whatever the field
        // held after the last.
        mm.fps = p.fps;
        Frames(1);
      }
    }
    // Back to a slow rate, so frames spent opening the next case's mask do not start from a good
    // one.
    mm.fps = 10;
    EXPECT_EQ(!mask->isShow, c.hidden);
    if (c.hidden) {
      EXPECT_FALSE(mm.fpsFlag);
      EXPECT_EQ(mm.fpsTime, 0);
      EXPECT_EQ(mm.fpsTime2, 0);
    }
  }
}

}  // namespace
