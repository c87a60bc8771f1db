// What every tutorial step shares, on a started game: one action per step however often it is
// tapped, one live guide mask, a binding that finds nothing, and the clean end of a hand-off that
// no screen takes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ui_system.h"
#include "engine/registry.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

namespace {

using game::GuideSystem;
using game::PanelType;

// A step whose click is set by the test; its binding lays it over the main screen's device
// button when the test asks for a target that exists.
class TestGuideStep : public game::IGuidePanel {
 public:
  ENG_COMPONENT(TestGuideStep)
  static inline std::function<void(TestGuideStep&)> onClick;
  // Static because the step is created from its prefab, so a test has no instance to configure
  // before OnInit reads this. It must be set before Spawn, whereas onClick is read only at the
  // press and can be set later.
  static inline std::string target;  // a path under the main screen
  static inline int clicks = 0;

  // The tap area is bound whether or not the target exists, so the step can be pressed either way.
  // A target that is not found leaves isCan false and `frame` null.
  void OnInit() override {
    BindTapArea();
    if (game::BasePanel* main = ShownPanel(PanelType::MainPanel))
      LayOver(main->Lookup<eng::Transform>(target), true);
    // Comes last, so that the blockers of the hand-off before go only once this step has been
    // bound.
    CloseGuideMaskPopup();
  }
  // Counts the actions that the base class lets through, not the presses, which is what makes a
  // repeated press visible as a count that stays at 1.
  void OnButtonClick() override {
    ++clicks;
    if (onClick) onClick(*this);
  }
  using IGuidePanel::Leave;
  using IGuidePanel::SpawnGuideMask;
  using IGuidePanel::WaitForScreen;
};

constexpr const char* kStepPath = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/TestGuide/TestGuide1.prefab";

class GuidePanelTest : public popup_test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // The registry outlives a single test, so the type is registered only by the first test that
    // finds it missing.
    if (!eng::ComponentRegistry::Has("TestGuideStep"))
      eng::ComponentRegistry::Register<TestGuideStep>("TestGuideStep");
    // The step's settings are static and would otherwise carry over from the test before.
    TestGuideStep::onClick = nullptr;
    TestGuideStep::target = "DeviceBtn";
    TestGuideStep::clicks = 0;
    // The test's own prefab goes into a copy of the assets, and has to be written there before
    // Start is given that root.
    root_ = CopyAssets();
    std::filesystem::create_directories((std::filesystem::path(root_) / kStepPath).parent_path());
    // Button and GuideAni both sit at (-300, 700), which the binding test later uses to tell an
    // untouched template from one laid over a target.
    WriteFile(root_, kStepPath, R"({"name": "TestGuide1", "components": [{"type": "RectTransform", "size": [1080, 1920]},
      {"type": "TestGuideStep"}], "children": [
      {"name": "Button", "position": [-300, 700, 0], "components": [{"type": "RectTransform", "size": [200, 200]},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "GuideAni", "position": [-300, 700, 0], "components": [{"type": "RectTransform"}],
       "children": [{"name": "Frame", "components": [{"type": "RectTransform"}]}]}]})");
    Start(root_);
    Open<game::BasePanel>(PanelType::MainPanel, nullptr, 0.5f);
    // The first-entry tutorial is not what these tests follow.
    auto& guide = GuideSystem::Instance();
    // The abort ends a running tutorial together with what it holds; the frames after it let that
    // go before `currentGuide` is cleared and the tests begin with none running.
    if (guide.currentGuide) guide.AbortGuide("not under test");
    Seconds(0.1f);
    Player().guideData->mapSystemGuide = 2;
    guide.currentGuide = nullptr;
  }
  // Unlike the lookup in the chain fixture, this also finds a step whose destruction is still
  // pending, so a test must run a frame after Destroy before it spawns again.
  static TestGuideStep* Step() {
    eng::GameObject* canvas = eng::GameObject::Find("Canvas");
    eng::Transform* t = canvas ? canvas->transform()->Find("TestGuide1") : nullptr;
    return t ? t->gameObject()->GetComponent<TestGuideStep>() : nullptr;
  }
  // Loading runs on its own over some frames, hence the wait. The check inside does not stop the
  // caller, which has to test the returned pointer for null itself.
  static TestGuideStep* Spawn() {
    eng::FireAndForget(game::SpawnGuideStep(kStepPath), "test");
    EXPECT_TRUE(RunUntil([] { return Step() != nullptr; }));
    return Step();
  }
  std::string root_;
};

TEST_F(GuidePanelTest, AStepActsOnceHoweverOftenItsTapAreaIsPressed) {
  TestGuideStep* step = Spawn();
  ASSERT_NE(step, nullptr);
  ASSERT_NE(step->button, nullptr);
  // The step stays while it waits for a screen; its tap area is still there to press.
  TestGuideStep::onClick = [](TestGuideStep& s) { s.WaitForScreen(GuideSystem::Instance().mapGuideFlag); };
  // Two presses in the same frame and one two frames later cover both the quick double tap and the
  // tap on a step that is already waiting.
  step->button->Press();
  step->button->Press();
  Frames(2);
  step->button->Press();
  EXPECT_EQ(TestGuideStep::clicks, 1);
}

TEST_F(GuidePanelTest, BindingLaysTheTapAreaAndHandOverTheTargetOrLeavesThemWhereTheTemplatePutThem) {
  struct Case {
    const char* target;
    bool bound;
  };
  for (const Case c : {Case{"DeviceBtn", true}, Case{"NoSuchButton", false}}) {
    SCOPED_TRACE(c.target);
    TestGuideStep::target = c.target;
    TestGuideStep::clicks = 0;
    TestGuideStep* step = Spawn();
    ASSERT_NE(step, nullptr);
    eng::Transform* button = step->Lookup<eng::Transform>("Button");
    eng::Transform* hand = step->Lookup<eng::Transform>("GuideAni");
    eng::Transform* device = Panel<game::BasePanel>(PanelType::MainPanel)->Lookup<eng::Transform>("DeviceBtn");
    ASSERT_TRUE(button && hand && device);
    // The step is laid over the middle of its target, so the comparison uses the world centre of
    // the device button.
    const eng::Vec3 at = device->gameObject()->GetComponent<eng::RectTransform>()->WorldCenter();
    EXPECT_EQ(step->isCan, c.bound);
    EXPECT_EQ(step->frame != nullptr, c.bound);
    // A bound step is compared in world space with the device button, an unbound one in local
    // space with the template's own -300 and 700.
    if (c.bound) {
      EXPECT_NEAR(button->position().x, at.x, 0.01f);
      EXPECT_NEAR(hand->position().y, at.y, 0.01f);
      EXPECT_EQ(step->pointsAt.get(), device->gameObject());
    } else {
      EXPECT_EQ(button->localPosition().x, -300);
      EXPECT_EQ(hand->localPosition().y, 700);
    }
    step->button->Press();
    EXPECT_EQ(TestGuideStep::clicks, 1) << "the tap acts whether or not the target was found";
    // Without the removal and the frame after it, the next Spawn would find this step under the
    // same name and return it instead of the new one.
    eng::Object::Destroy(step->gameObject());
    Frames(1);
  }
}

TEST_F(GuidePanelTest, StepsThatEachWantAGuideMaskShareOne) {
  TestGuideStep::SpawnGuideMask();
  eng::GameObject* first = GuideSystem::Instance().guideMask.get();
  ASSERT_NE(first, nullptr);
  TestGuideStep::SpawnGuideMask();
  EXPECT_EQ(GuideSystem::Instance().guideMask.get(), first);
  eng::GameObject* canvas = eng::GameObject::Find("Canvas");
  // The last child of the canvas lies on top, so a mask at any other index would leave some screen
  // above it open to taps.
  EXPECT_EQ(canvas->transform()->GetChild(canvas->transform()->childCount() - 1)->gameObject(), first)
      << "the mask lies over every screen";
  // The next step, once bound, takes it away.
  eng::FireAndForget(game::SpawnGuideStep(kStepPath, true), "test");
  ASSERT_TRUE(RunUntil([] { return Step() != nullptr; }));
  Frames(1);
  EXPECT_FALSE(GuideSystem::Instance().guideMask);
}

TEST_F(GuidePanelTest, AHandOffThatNoScreenTakesEndsTheTutorialWithoutABlockerLeft) {
  // The step waits for a screen that never answers (the sponsor popup came instead): panel 51 comes
  // over whatever shows, and the wait ends the tutorial.
  auto& guide = GuideSystem::Instance();
  guide.currentGuide = nullptr;
  TestGuideStep* step = Spawn();
  ASSERT_NE(step, nullptr);
  TestGuideStep::onClick = [](TestGuideStep& s) {
    s.WaitForScreen(GuideSystem::Instance().mapGuideFlag);
    game::UISystem::Instance().OpenPanelDetached(PanelType::SponsorPopup);
  };
  step->button->Press();
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::GuideMaskPopup); }));
  EXPECT_TRUE(guide.guideMaskFlag);
  // The wait is taken from the step's own limit plus half a second, so the test keeps fitting if
  // that limit changes.
  Seconds(game::IGuidePanel::kHandOffSeconds + 0.5f);
  EXPECT_FALSE(guide.guideMaskFlag);
  EXPECT_FALSE(guide.mapGuideFlag);
  EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
  EXPECT_EQ(Step(), nullptr);
  // Only the blockers and the step go; the screen that came instead stays open for the player.
  EXPECT_TRUE(Shown(PanelType::SponsorPopup));
}

TEST_F(GuidePanelTest, AGuideMaskWhoseReceiverNeverComesGoesWithTheTutorial) {
  TestGuideStep::SpawnGuideMask();
  // Set by hand, as a hand-off to step 6 would leave it. No step is spawned to take it, so the
  // time limit alone has to clear both the flag and the mask.
  GuideSystem::Instance().firstGuide6Flag = true;
  Seconds(game::IGuidePanel::kHandOffSeconds + 0.5f);
  EXPECT_FALSE(GuideSystem::Instance().guideMask);
  EXPECT_FALSE(GuideSystem::Instance().firstGuide6Flag);
}

TEST_F(GuidePanelTest, AStepWhoseTemplateIsMissingEndsItsTutorialUnfinishedAndTakesTheWaitingStepAway) {
  auto& guide = GuideSystem::Instance();
  Player().guideData->firstEnterGameGuide = 2;
  guide.createGuide = [](game::GuideType) {
    struct Quiet : game::IGuide {
      void StartGuide() override {}
      void EndGuide() override {}
    };
    return std::make_unique<Quiet>();
  };
  // Two records read 2 here, as SetUp also set the map tutorial's; the first-entry tutorial is the
  // one expected to start.
  guide.CheckCanStartGuide();
  ASSERT_EQ(guide.runningType(), game::GuideType::FirstEnterGameGuide);
  // From here the state in the middle of a hand-off is built by hand: the flag, the object kept
  // waiting and the mask popup. The failed load has to clear all three.
  guide.guideMaskFlag = true;
  eng::GameObject* waiting = eng::GameObject::Create("Waiting");
  guide.currentGuideObj = waiting;
  game::UISystem::Instance().OpenPanelDetached(PanelType::GuideMaskPopup);
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::GuideMaskPopup); }));
  eng::FireAndForget(game::SpawnGuideStep("Assets/HotUpdate/Prefabs/Popup/GuidPopups/TestGuide/Nothing.prefab"),
                     "test");
  Frames(5);
  EXPECT_EQ(guide.runningType(), game::GuideType::Null);
  EXPECT_EQ(Player().guideData->firstEnterGameGuide, 2) << "ended, not finished";
  EXPECT_FALSE(guide.guideMaskFlag);
  EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
  EXPECT_EQ(eng::GameObject::FindAny("Waiting"), nullptr);
}

TEST_F(GuidePanelTest, AStepStillLoadingWhenItsTutorialEndsIsNeverShown) {
  auto& guide = GuideSystem::Instance();
  guide.createGuide = [](game::GuideType) {
    struct Quiet : game::IGuide {
      void StartGuide() override {}
      void EndGuide() override {}
    };
    return std::make_unique<Quiet>();
  };
  // Marked as finished, so that the first-entry tutorial does not start in place of the one each
  // case asks for.
  Player().guideData->firstEnterGameGuide = 3;
  // GuideField gives a pointer to the record's member for the type, so one helper can make either
  // tutorial pending and start it.
  auto start = [&](game::GuideType type) {
    Player().guideData.get()->*game::GuideField(type) = 2;
    guide.CheckCanStartGuide();
    ASSERT_EQ(guide.runningType(), type);
  };
  struct Case {
    const char* name;
    std::function<void()> endWhileLoading;
    game::GuideType runningAfter;
  };
  const Case cases[] = {
      {"aborted", [&] { guide.AbortGuide("test"); }, game::GuideType::Null},
      {"finished", [&] { guide.EndGuide(game::GuideType::MapSystemGuide); }, game::GuideType::Null},
      // The next tutorial starts at once: the old run's step is not its step either.
      {"followed by another", [&] {
         guide.AbortGuide("test");
         start(game::GuideType::StallSystemGuide);
       },
       game::GuideType::StallSystemGuide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(game::GuideType::MapSystemGuide);
    // No frame runs between the spawn and the call that ends the tutorial, so the step is still
    // loading when its run is over.
    eng::FireAndForget(game::SpawnGuideStep(kStepPath), "test");
    c.endWhileLoading();
    // What the tutorial running now holds stays its own.
    eng::GameObject* waiting = eng::GameObject::Create("Waiting");
    // Assigned after the old run ended, so a late step that cleans up or registers itself would
    // disturb this object and fail the checks below.
    guide.currentGuideObj = waiting;
    Frames(10);
    EXPECT_EQ(Step(), nullptr);
    EXPECT_EQ(guide.currentStep.get(), nullptr);
    EXPECT_EQ(guide.runningType(), c.runningAfter);
    EXPECT_EQ(guide.currentGuideObj.get(), waiting);
    guide.AbortGuide("next case");
    guide.InitSystem();  // as at a new start: the tutorials given up may run again
    Frames(2);
    // Takes both records off 2, so that in the next round only the tutorial that `start` names is
    // pending. The third case, for example, leaves the stall tutorial's at 2.
    for (game::GuideType t : {game::GuideType::MapSystemGuide, game::GuideType::StallSystemGuide})
      Player().guideData.get()->*game::GuideField(t) = 1;
  }
  // A step of a tutorial that still runs is shown as ever.
  start(game::GuideType::MapSystemGuide);
  // The counterpart to the cases above: the same prefab does appear when nothing ends the run, so
  // its absence there is not just a failed load.
  eng::FireAndForget(game::SpawnGuideStep(kStepPath), "test");
  EXPECT_TRUE(RunUntil([] { return Step() != nullptr; }));
}

}  // namespace
