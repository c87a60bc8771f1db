/*
 * Tests the screen manager on a booted game: opening, reopening, closing and failing panels, their
 * order on the canvas and the tips shown through them. CountingPanel takes the place of the real
 * DevicePopup, and its static counters show how often it was created and shown. A first open needs
 * time to load, so tests step frames with RunUntil until the panel is shown and then check its
 * object. The pop-in test steps fixed time slices to catch the scale at known moments.
 */
#include <stdexcept>

#include "app/common_manager.h"
#include "app/ui_system.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/tween.h"
#include "game_fixture.h"
#include "host/startup/game_components.h"
#include "tutorial/guide_system.h"

using game::BasePanel;
using game::PanelParameter;
using game::PanelType;
using game::UISystem;

namespace {
// Stands in for DevicePopup through the component registry. The counts are static because the test
// does not create the instance itself, and PanelTest::SetUp clears them since they outlive each
// test. The base calls keep the normal panel behaviour.
struct CountingPanel : game::BasePanel {
  const char* TypeName() const override { return "DevicePopup"; }
  static inline int inits = 0, shows = 0;
  static inline std::shared_ptr<PanelParameter> lastParam;
  void OnInit() override {
    ++inits;
    BasePanel::OnInit();
  }
  void ShowPanel(const game::PanelParameterPtr& p) override {
    ++shows;
    lastParam = p;
    BasePanel::ShowPanel(p);
  }
};

class PanelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::InitEngine();
    CountingPanel::inits = CountingPanel::shows = 0;
    // The game's own registrations first, so the counting test screen replaces the real one.
    game::RegisterGameComponents();
    eng::ComponentRegistry::Register<CountingPanel>("DevicePopup");
  }
  void Boot(const std::string& root = IDLEPARK_ASSET_DIR) {
    StartScene(root);
    ASSERT_TRUE(StartUp()) << game::StartupError();
    Frames(5);
  }
  static void Open(PanelType t, game::PanelParameterPtr p = nullptr) { UISystem::Instance().OpenPanelDetached(t, p); }
  static BasePanel* Panel(PanelType t) { return UISystem::Instance().GetDicPanel(t); }
  // Counts the canvas children themselves, so a duplicate shows up even if the panel lookup holds
  // only one entry. Each match adds 1.
  static int CanvasChildrenNamed(const std::string& name) {
    auto* canvas = UISystem::Instance().canvasTransform();
    int n = 0;
    for (int i = 0; i < canvas->childCount(); ++i) n += canvas->GetChild(i)->gameObject()->name() == name;
    return n;
  }
};
}  // namespace

TEST_F(PanelTest, FirstOpenCreatesOnceAndAReopenWhileShownOnlyRefreshes) {
  Boot();
  Open(PanelType::DevicePopup);
  ASSERT_TRUE(RunUntil([] { return CountingPanel::shows == 1; }));
  EXPECT_EQ(UISystem::Instance().panelPrefabsPathDic.at(PanelType::DevicePopup),
            "Assets/HotUpdate/Prefabs/Popup/DevicePopup/DevicePopup.prefab");
  // Half a second lets the first pop-in end, so that the tween check at the end sees only what the
  // reopen started.
  Frames(30);
  BasePanel* p = Panel(PanelType::DevicePopup);
  Open(PanelType::MainPanel);
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::MainPanel) != nullptr; }));
  // Taken once MainPanel is open, so that the reopen is what could still move the popup.
  const int index = p->transform()->GetSiblingIndex();
  auto param = std::make_shared<PanelParameter>();
  Open(PanelType::DevicePopup, param);
  Frames(1);
  EXPECT_EQ(CountingPanel::inits, 1);
  EXPECT_EQ(CountingPanel::shows, 2);
  EXPECT_EQ(CountingPanel::lastParam, param);
  // The open writes the panel type into the caller's own parameter object.
  EXPECT_EQ(param->panelType, PanelType::DevicePopup);
  EXPECT_EQ(p->transform()->GetSiblingIndex(), index) << "a shown panel is not moved to the front";
  EXPECT_EQ(eng::Tweens::KillAll(p->gameObject()), 0) << "and plays no pop-in";
}

TEST_F(PanelTest, AHiddenPanelReopensInFrontWithThePopIn) {
  Boot();
  Open(PanelType::DevicePopup);
  ASSERT_TRUE(RunUntil([] { return CountingPanel::shows == 1; }));
  Frames(30);
  BasePanel* p = Panel(PanelType::DevicePopup);
  UISystem::Instance().ClosePanel(PanelType::DevicePopup);
  // A closed panel keeps its object, made transparent and unable to block touches, which is why
  // the pointer p can be used again after the reopen.
  EXPECT_FALSE(p->isShow);
  EXPECT_EQ(p->canvasGroup->alpha, 0.0f);
  EXPECT_FALSE(p->canvasGroup->blocksRaycasts);
  Open(PanelType::SponsorPopup);
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::SponsorPopup) != nullptr; }));
  Frames(30);
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup);
  // No frame runs between the open and this check: a panel that already exists is shown within the
  // call itself.
  EXPECT_TRUE(p->isShow);
  EXPECT_EQ(p->transform()->GetSiblingIndex(), UISystem::Instance().canvasTransform()->childCount() - 1);
  Frames(3, 0.05f);
  // The pop-in overshoots: 3 x 0.05 = 0.15 s gives scale 1.05, and at 0.2 s it settles at 1. The
  // tolerance allows for float rounding.
  EXPECT_NEAR(p->transform()->localScale().x, 1.05f, 1e-4);
  Frames(1, 0.05f);
  EXPECT_NEAR(p->transform()->localScale().x, 1.0f, 1e-4);
}

TEST_F(PanelTest, TypesWithoutPopInShowAtFullSize) {
  Boot();
  for (PanelType t : {PanelType::MainPanel, PanelType::TipsPanel, PanelType::NoticePopup, PanelType::FPSMaskPopup}) {
    // A mask shows only with its own parameter.
    Open(t, t == PanelType::FPSMaskPopup ? std::make_shared<game::MaskPopupParameter>() : nullptr);
    ASSERT_TRUE(RunUntil([t] { return UISystem::Instance().CachedShown(t) != nullptr; }));
    Frames(1, 0.05f);
    // A pop-in would still be under way after 0.05 s, so a scale of exactly 1 means that none was
    // started.
    EXPECT_EQ(Panel(t)->transform()->localScale().x, 1.0f) << game::PanelName(t);
  }
}

TEST_F(PanelTest, TwoOpensWhileTheTemplateLoadsMakeOnePanel) {
  Boot();
  Open(PanelType::DevicePopup);
  // Sent before another frame runs, so it meets the first open still loading. Both requests end in
  // a show, but they share one instance.
  Open(PanelType::DevicePopup);
  ASSERT_TRUE(RunUntil([] { return CountingPanel::shows == 2; }));
  EXPECT_EQ(CountingPanel::inits, 1);
  EXPECT_EQ(CanvasChildrenNamed("DevicePopup"), 1);
}

TEST_F(PanelTest, TheWaveBannerStaysBehindAndTheGuideMaskOpensOnce) {
  Boot();
  Open(PanelType::GameGainPopup);
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::GameGainPopup) != nullptr; }));
  // With this flag set, opening the popups also brings up GuideMaskPopup. Two opens follow each
  // other without a frame between them, and still only one mask may result.
  game::GuideSystem::Instance().guideMaskFlag = true;
  Open(PanelType::SponsorPopup);
  Open(PanelType::DevicePopup);
  ASSERT_TRUE(RunUntil([] { return CountingPanel::shows == 1 && UISystem::Instance().CachedShown(PanelType::GuideMaskPopup); }));
  Frames(10);
  EXPECT_EQ(Panel(PanelType::GameGainPopup)->transform()->GetSiblingIndex(), 0);
  EXPECT_EQ(CanvasChildrenNamed("GuideMaskPopup"), 1);
}

TEST_F(PanelTest, FailuresAndNoOps) {
  std::string root = CopyAssets();
  std::filesystem::remove(root + "/Assets/HotUpdate/Prefabs/Popup/MapPopup/MapPopup.prefab");
  Boot(root);
  EXPECT_NO_THROW(UISystem::Instance().ClosePanel(PanelType::MapPopup));
  EXPECT_THROW(UISystem::Instance().GetDicPanel(PanelType::MapPopup), std::out_of_range);
  bool failed = false;
  // The flag is a pointer parameter, which is copied into the coroutine frame, whereas captures
  // would stay in the lambda object. Awaiting OpenPanel lets its exception reach the catch.
  auto opener = [](bool* flag) -> eng::Task<void> {
    try {
      co_await UISystem::Instance().OpenPanel(PanelType::MapPopup);
    } catch (const std::exception&) {
      *flag = true;
    }
  };
  auto task = opener(&failed);
  ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
  EXPECT_TRUE(failed);
  EXPECT_FALSE(UISystem::HasPanel(PanelType::MapPopup));
}

TEST_F(PanelTest, TipsFloatTheirOwnMessagesAndTheBubbleTakesTheMainScreenX) {
  Boot();
  auto& common = game::CommonManager::Instance();
  common.ShowTips("first", {0, 0, 0});
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::TipsPanel) != nullptr; }));
  Frames(3);
  // Both messages come within one frame, so each needs its own text object or the second would
  // overwrite the first.
  common.ShowTips("第一", {10, 0, 0});
  common.ShowTips("第二", {20, 0, 0});
  Frames(3);
  auto* layer = Panel(PanelType::TipsPanel)->transform();
  std::vector<std::string> texts;
  for (int i = 0; i < layer->childCount(); ++i) {
    auto* t = layer->GetChild(i);
    if (!t->gameObject()->activeSelf()) continue;
    texts.push_back(t->Find("Text")->gameObject()->GetComponent<eng::Text>()->text);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "第一"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "第二"), texts.end());
  Frames(60);  // 140 units at 3.5 a frame: back in the pool after 40 frames
  for (int i = 0; i < layer->childCount(); ++i) EXPECT_FALSE(layer->GetChild(i)->gameObject()->activeSelf());

  Open(PanelType::MainPanel);
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::MainPanel) != nullptr; }));
  // The x of 999 is ignored: the bubble takes the x of the main screen, opened just before for
  // this purpose, and keeps y = 300.
  common.ShowBgTips("提示", {999, 300, 0});
  ASSERT_TRUE(RunUntil([] { return UISystem::Instance().CachedShown(PanelType::SettingTipPopup) != nullptr; }));
  auto* bg = Panel(PanelType::SettingTipPopup)->transform()->Find("Bg");
  EXPECT_FLOAT_EQ(bg->position().x, Panel(PanelType::MainPanel)->transform()->position().x);
  EXPECT_FLOAT_EQ(bg->position().y, 300);
  EXPECT_EQ(bg->Find("Text")->gameObject()->GetComponent<eng::Text>()->text, "提示");
}
