// A new player follows the first-entry tutorial tap by tap, then the welfare tutorial, on the
// simulated clock: each step's tap, the hand-off flags it leaves, when the next step comes, and
// which held-back uploads go out (in server mode, the session's frames recorded).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/ui_events.h"
#include "net/net_system.h"
#include "net/my_socket_base.h"
#include "park/device_popup.h"
#include "tutorial/first_enter_game_guide.h"
#include "tutorial/guide_chain_fixture.h"
#include "tutorial/guide_system.h"

namespace {

using game::GuideSystem;
using game::PanelType;

// The commands of the uploads a tutorial holds back, and of the progress record.
bool Guarded(int32_t cmd) {
  // RecordUploads takes a plain function pointer, so this has to stay a function without state. A
  // command not listed here never reaches `sent`, and Follow compares `sent` exactly: adding a
  // command means that each row during which it goes out must list it too.
  for (int32_t c : {221, 1411, 1412, 1413, 810, 1512})
    if (c == cmd) return true;
  return false;
}

// Follow does the tapping and checking in the base class; this class adds the start state and the
// flags that the rows are compared with.
class ChainTest : public guide_test::GuideChainTest {
 protected:
  void SetUp() override {
    GuideChainTest::SetUp();
    // A fatal failure inside EnterFromLogin only returns from that function. The wrapper makes
    // SetUp stop as well, instead of going on without a main screen.
    ASSERT_NO_FATAL_FAILURE(EnterFromLogin());
    // This comes after the entry because it switches the login type to deviceUID, while entering
    // the game works in local mode. The base TearDown switches back to local.
    RecordUploads(Guarded);
    auto& net = game::NetSystem::Instance();
    net.socketBase.reset();  // no server here: the uploads go to the recorder, nothing connects
    net.loginFlag = true;    // as if logged in: the login mask still up does not retry the login
  }

  // The result is taken before the frame runs, so it describes the tap on the screen as it stood;
  // the frame then lets the tap's effects proceed.
  static eng::TapResult Tap(const std::string& path) {
    eng::TapResult r = eng::EventSystem::TapPath(path);
    Frames(1);
    return r;
  }
  // SetFlags joins the names in the order listed here, so the rows must spell them in that order
  // too: with flags 4 and mask set the text is "4 mask", never "mask 4". A flag missing from this
  // list could stay set without any row noticing.
  std::string Flags() const override {
    auto& g = GuideSystem::Instance();
    return SetFlags({{"4", &g.firstGuide4Flag},   {"5", &g.firstGuide5Flag},   {"6", &g.firstGuide6Flag},
                     {"8", &g.firstGuide8Flag},   {"9", &g.firstGuide9Flag},   {"10", &g.firstGuide10Flag},
                     {"11", &g.firstGuide11Flag}, {"12", &g.firstGuide12Flag}, {"13", &g.firstGuide13Flag},
                     {"15", &g.firstGuide15Flag}, {"16", &g.firstGuide16Flag}, {"17", &g.firstGuide17Flag},
                     {"19", &g.firstGuide19Flag}, {"welfare2", &g.welfareGuide2Flag}, {"welfare", &g.welfareGuideFlag},
                     {"mask", &g.guideMaskFlag}});
  }
};

TEST_F(ChainTest, ANewPlayerFollowsTheFirstEntryAndTheWelfareTutorialsTapByTap) {
  auto& guide = GuideSystem::Instance();
  ASSERT_EQ(guide.runningType(), game::GuideType::FirstEnterGameGuide);
  eng::GameObject* camera = eng::GameObject::Find("VirtualCamera");
  ASSERT_NE(camera, nullptr);
  // Read before step 1 is tapped, because that tap sets the camera moving and both later checks
  // measure from this position.
  const float x0 = camera->transform()->localPosition().x;
  // The gate is looked up again on each call, so every check sees the level as it is then and not
  // a value kept from before the tap.
  auto gateLevel = [this] { return Gate(1, 1)->level; };
  const int32_t level0 = gateLevel();
  ASSERT_EQ(level0, 1);

  // Step 1 pans the camera 5 units and back in 3.4 s; step 2 comes 0.3 s after the pan.
  Follow({{"FirstEnterGameGuide1", "", "", "", 0, {}, nullptr, true}});
  // Half of the 3.4 s pan is 1.7 s, which puts the camera at its far end. The row above sets
  // testWaitsForNext so that Follow returns two frames after the tap; the tolerance of 0.05 leaves
  // room for those frames.
  Seconds(1.7f);
  EXPECT_NEAR(camera->transform()->localPosition().x, x0 + 5, 0.05f);
  ASSERT_TRUE(RunUntil([&] { return Step("FirstEnterGameGuide2") != nullptr; }));
  EXPECT_NEAR(camera->transform()->localPosition().x, x0, 0.01f);

  // Flags are read straight after the tap, before a frame runs and the next step can take them. A
  // time of 0.5 s is 30 frames, and Follow accepts 27 to 33. The empty upload lists are checks
  // too: none of the guarded commands may go out while these steps run.
  Follow({
      {"FirstEnterGameGuide2", "MapGate1/Part01/DoorClosed", "", "FirstEnterGameGuide3", 0, {}},
      {"FirstEnterGameGuide3", "MainPanel/DeviceBtn", "4 mask", "FirstEnterGameGuide4", 0, {}},
      {"FirstEnterGameGuide4", "DeviceChannel1/ScrollView/Viewport/Content/DeviceItem2/UpgradeButton", "5 mask",
       "FirstEnterGameGuide5", 0, {}},
      {"FirstEnterGameGuide5", "DeviceUnlockPopup/UnlockButton", "6", "FirstEnterGameGuide6", 0.5f, {}},
  });
  EXPECT_EQ(gateLevel(), 2);
  // The second round repeats the first one row further down: DeviceItem2 took the gate from level
  // 1 to 2, DeviceItem3 takes it to 3, and DeviceItem4 in the round after that to 4.
  Follow({
      {"FirstEnterGameGuide6", "MainPanel/ScoreBg/ScoreText", "", "FirstEnterGameGuide7", 0, {}},
      {"FirstEnterGameGuide7", "MainPanel/DeviceBtn", "8 mask", "FirstEnterGameGuide8", 0, {}},
      {"FirstEnterGameGuide8", "DeviceItem3/UpgradeButton", "9 mask", "FirstEnterGameGuide9", 0, {}},
      {"FirstEnterGameGuide9", "DeviceUnlockPopup/UnlockButton", "10", "FirstEnterGameGuide10", 0.5f, {}},
  });
  EXPECT_EQ(gateLevel(), 3);
  Follow({
      {"FirstEnterGameGuide10", "MainPanel/DeviceBtn", "11 mask", "FirstEnterGameGuide11", 0, {}},
      {"FirstEnterGameGuide11", "DeviceItem4/UpgradeButton", "12 mask", "FirstEnterGameGuide12", 0, {}},
      {"FirstEnterGameGuide12", "DeviceUnlockPopup/UnlockButton", "13", "FirstEnterGameGuide13", 0.5f, {}},
  });
  EXPECT_EQ(gateLevel(), 4);
  const auto owned = [this] { return Player().tourisDatas.size(); };
  const size_t touristsBefore = owned();
  // Read after the third device unlock and before the mission is claimed, so that what the devices
  // cost cannot hide the gain checked after step 17.
  const int32_t banknotesBefore = Res().bankNoteNum;
  const std::string missionBefore = Player().missionData->currentID;
  Follow({
      {"FirstEnterGameGuide13", "MainPanel/MissionArea/UnFinishButton", "", "FirstEnterGameGuide14", 0, {}},
      {"FirstEnterGameGuide14", "CustomerBottomFrame/TouristBtn", "15 mask", "FirstEnterGameGuide15", 0, {}},
      {"FirstEnterGameGuide15", "UnlockArea/UnlockBtn", "16 mask", "FirstEnterGameGuide16", 0, {}},
      {"FirstEnterGameGuide16", "TouristGetPopup/ConfirmBtn", "17", "FirstEnterGameGuide17", 1.0f, {}},
  });
  EXPECT_EQ(owned(), touristsBefore + 1) << "the first new tourist type";
  // This row has its own Follow call so that the mission and the banknotes are checked right after
  // the claim, before steps 18 and 19 can change anything.
  Follow({
      {"FirstEnterGameGuide17", "MainPanel/MissionArea/UnFinishButton", "", "FirstEnterGameGuide18", 2.0f, {}},
  });
  EXPECT_NE(Player().missionData->currentID, missionBefore) << "the first mission was claimed";
  EXPECT_GT(Res().bankNoteNum, banknotesBefore);
  // The commands of the last row are compared in order and in number, so a record sent after the
  // data it releases, or an upload sent twice, fails here. With no next step named, Follow also
  // waits half a second and requires that no step, mask popup or running tutorial remains.
  Follow({
      {"FirstEnterGameGuide18", "CustomerBottomFrame/TouristBtn", "19 mask", "FirstEnterGameGuide19", 0, {}},
      {"FirstEnterGameGuide19", "UnlockArea/UnlockBtn", "", "FirstEnterGameGuide20", 0.2f, {}},
      {"FirstEnterGameGuide20", "TouristChartPopup/MainArea/CloseBtn", "", "FirstEnterGameGuide21", 0, {}},
      // The end: the record with the first state 3, then the resources, the gates of the map on
      // screen, the tourists and the mission, once each.
      {"FirstEnterGameGuide21", "", "", "", 0, {221, 1411, 1412, 1413, 810}},
  });
  // 3 is the state of a finished tutorial; one that breaks off keeps 2, as the next test expects.
  EXPECT_EQ(Player().guideData->firstEnterGameGuide, 3);
  EXPECT_EQ(guide.runningType(), game::GuideType::Null);
  EXPECT_FALSE(Shown(PanelType::TouristChartPopup));

  // The welfare tutorial starts once its score-unlock row is reached.
  Res().scoreNum = 30;
  // The score has to be written before the event is raised, so that whoever listens sees 30. No
  // frame runs before the next check, so the tutorial must start within this call.
  game::EventService::Instance().CallEvent(game::Events::onBaseResourceScoreNumChange);
  ASSERT_EQ(guide.runningType(), game::GuideType::WelfareSystemGuide);
  Seconds(0.5f);  // the main screen shows its welfare button
  // A reference, so that later reads see the live values, while `boost` and `ads` are copies taken
  // before the grant.
  auto& welfare = *Player().welfarePopupData;
  const int32_t boost = welfare.gateAccelerateSecond, ads = welfare.adsRewardCount;
  sent.clear();
  Follow({
      {"WelfareGuide1", "MainPanel/WelfareBtn", "welfare2 mask", "WelfareGuide2", 0, {}},
      {"WelfareGuide2", "GateAccelerateBg/GateAccelerateAdsBtn", "", "WelfareGuide3", 0, {}},
  });
  EXPECT_EQ(welfare.gateAccelerateSecond, boost + 600);
  EXPECT_EQ(welfare.adsRewardCount, ads + 1);
  EXPECT_FALSE(Shown(PanelType::WelfarePopup));
  // Only the progress record and 1512 go out here. The other four commands of the first ending
  // must not be repeated, since the list is compared exactly.
  Follow({{"WelfareGuide3", "", "", "", 0, {221, 1512}}});
  EXPECT_EQ(Player().guideData->welfareSystemGuide, 3);

  // No blocker is left: the main screen answers its buttons.
  EXPECT_FALSE(guide.guideMask);
  EXPECT_FALSE(guide.currentGuideObj);
  EXPECT_TRUE(Tap("GameController/Canvas/MainPanel/DeviceBtn").pressed);
  EXPECT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
}

// The 3.7 s in the first row are the 3.4 s pan plus the 0.3 s that follow it, or 222 frames, give
// or take 3.
TEST_F(ChainTest, ADeviceTheBanknotesDoNotPayForEndsTheTutorialUnfinishedInsteadOfMaskingTheSponsorScreen) {
  // The way to step 4, then the banknotes are gone.
  Follow({{"FirstEnterGameGuide1", "", "", "FirstEnterGameGuide2", 3.7f, {}},
          {"FirstEnterGameGuide2", "", "", "FirstEnterGameGuide3", 0, {}},
          {"FirstEnterGameGuide3", "MainPanel/DeviceBtn", "4 mask", "FirstEnterGameGuide4", 0, {}}});
  // Emptied only once step 4 is bound, so the steps before it run as usual and the shortage first
  // shows at the tap on the upgrade button.
  Res().bankNoteNum = 0;
  // Still pending, so no progress record; what it held back goes out, and from now on as it changes.
  Follow({{"FirstEnterGameGuide4", "DeviceItem2/UpgradeButton", "", "", 0, {1411, 1412, 1413, 810}}});
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::SponsorPopup); }));
  // Extra frames after the sponsor screen shows, so that a mask popup opening late over it would
  // still be caught by the next check.
  Frames(5);
  EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
  EXPECT_EQ(GuideSystem::Instance().runningType(), game::GuideType::Null);
  EXPECT_EQ(Step("FirstEnterGameGuide4"), nullptr);
  EXPECT_FALSE(GuideSystem::Instance().currentGuideObj);
  EXPECT_EQ(Player().guideData->firstEnterGameGuide, 2);
  // Follow left 1411 in `sent`; without this the search below would succeed on that old entry.
  sent.clear();
  Res().bankNoteNum = 500;
  game::EventService::Instance().CallEvent(game::Events::onBaseResourceBankNoteNumChange);
  EXPECT_NE(std::find(sent.begin(), sent.end(), 1411), sent.end());
  // The record still says 2, the value with which other tests get a tutorial started. The guide
  // system therefore has to remember that this one was given up.
  GuideSystem::Instance().CheckCanStartGuide();
  EXPECT_EQ(GuideSystem::Instance().runningType(), game::GuideType::Null) << "not again in this run";
}

TEST_F(ChainTest, StepNineteenWithNoChartRowsAtItsBindingDoesNothingWhenTapped) {
  auto& guide = GuideSystem::Instance();
  ASSERT_EQ(guide.runningType(), game::GuideType::FirstEnterGameGuide);
  ASSERT_FALSE(Shown(PanelType::TouristChartPopup));
  // The step is spawned without the eighteen before it, so the chart popup it normally points into
  // is not open when it binds.
  eng::FireAndForget(game::SpawnGuideStep(game::FirstGuideStepPath(19)), "test");
  ASSERT_TRUE(RunUntil([] { return Step("FirstEnterGameGuide19") != nullptr; }));
  // Step returns the common base type; the cast gives access to `count`, which is read through the
  // concrete class.
  auto* step = dynamic_cast<game::FirstEnterGameGuide19*>(Step("FirstEnterGameGuide19"));
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->count, 0);
  step->button->Press();
  // A full second gives a wrongly started hand-off time to show itself. Comparing the pointer
  // afterwards proves that the same step is still there and was not replaced.
  Seconds(1);
  EXPECT_EQ(guide.runningType(), game::GuideType::FirstEnterGameGuide);
  EXPECT_EQ(Step("FirstEnterGameGuide19"), step) << "the step stays";
  EXPECT_EQ(Step("FirstEnterGameGuide20"), nullptr);
  EXPECT_FALSE(guide.guideMask);
  EXPECT_EQ(Player().guideData->firstEnterGameGuide, 2);
}

TEST_F(ChainTest, AScreenHandOffKeepsInputBlockedUntilTheNextStepIsBound) {
  Follow({{"FirstEnterGameGuide1", "", "", "FirstEnterGameGuide2", 0, {}},
          {"FirstEnterGameGuide2", "", "", "FirstEnterGameGuide3", 0, {}}});
  ASSERT_TRUE(RunUntil([] { return Step("FirstEnterGameGuide3") != nullptr; }));
  Frames(2);
  // Tapped by hand because Follow would run on until step 4 exists, and what happens in the frames
  // between is the subject here.
  eng::EventSystem::TapPath(Step("FirstEnterGameGuide3")->button->transform()->IndexedPath());
  EXPECT_EQ(GuideSystem::Instance().currentGuideObj.get(), Step("FirstEnterGameGuide3")->gameObject());
  bool maskedTheScreen = false;
  // At most 600 frames, ten seconds at 60 a second. The checks come before the frame is advanced,
  // so the first pass already covers the moment right after the tap.
  for (int frame = 0; frame < 600 && !Step("FirstEnterGameGuide4"); ++frame) {
    SCOPED_TRACE(frame);
    // The step that handed off stays until its successor is there.
    ASSERT_NE(Step("FirstEnterGameGuide3"), nullptr);
    if (auto* device = game::UISystem::Instance().CachedShown(PanelType::DevicePopup)) {
      // Once the device screen shows, panel 51 lies over it.
      auto* mask = game::UISystem::Instance().CachedShown(PanelType::GuideMaskPopup);
      ASSERT_NE(mask, nullptr);
      EXPECT_GT(mask->transform()->GetSiblingIndex(), device->transform()->GetSiblingIndex());
      // Without this note the loop would also pass if the device screen never showed before step
      // 4, and the order of the two panels would go unchecked.
      maskedTheScreen = true;
    }
    Frames(1);
  }
  EXPECT_TRUE(maskedTheScreen);
  ASSERT_NE(Step("FirstEnterGameGuide4"), nullptr);
  Frames(2);
  EXPECT_EQ(Step("FirstEnterGameGuide3"), nullptr);
  EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
  EXPECT_EQ(Flags(), "");
}

TEST_F(ChainTest, TheWelfareGrantComesWithoutAnAdEvenWhenTheBoostButtonIsHidden) {
  auto& guide = GuideSystem::Instance();
  // The first-entry tutorial that entering the game began has to end first, as only then can the
  // welfare tutorial become the running one.
  guide.AbortGuide("not under test");
  Frames(2);
  auto& welfare = *Player().welfarePopupData;
  welfare.gateAccelerateSecond = 3000;  // 50 minutes left: the screen hides its boost button
  Res().scoreNum = 30;
  game::EventService::Instance().CallEvent(game::Events::onBaseResourceScoreNumChange);
  ASSERT_EQ(guide.runningType(), game::GuideType::WelfareSystemGuide);
  Seconds(0.5f);
  const int32_t ads = welfare.adsRewardCount;
  // The hand must still lie at the boost button although the screen hides it, and the tap on the
  // step must still lead to the grant.
  Follow({
      {"WelfareGuide1", "MainPanel/WelfareBtn", "welfare2 mask", "WelfareGuide2", 0, {}},
      {"WelfareGuide2", "GateAccelerateBg/GateAccelerateAdsBtn", "", "WelfareGuide3", 0, {}},
  });
  EXPECT_GE(welfare.gateAccelerateSecond, 3000 + 600 - 2);  // a second or two has run off meanwhile
  EXPECT_EQ(welfare.adsRewardCount, ads + 1);
  EXPECT_TRUE(LastTip().empty()) << "no boost tip";
}

TEST_F(ChainTest, TheDeviceStepsBindOnlyWhenGateOnesRowHasMoreRowsThanTheirOwn) {
  auto& guide = GuideSystem::Instance();
  guide.AbortGuide("not under test");
  Player().guideData->firstEnterGameGuide = 2;
  auto param = std::make_shared<game::SceneParameter>();
  param->mapIndex = 1;
  auto* popup = Open<game::DevicePopup>(PanelType::DevicePopup, param);
  ASSERT_TRUE(popup && popup->channelContent && popup->channelContent->childCount() > 0);
  // These are the device rows of the first gate. The loop below rereads childCount, so the rows
  // must go at once; a removal put off to the end of the frame would leave the count above 3 and
  // the loop would never end.
  eng::Transform* rows = popup->channelContent->GetChild(0)->gameObject()->GetComponent<game::DeviceChannel>()->dataContent;
  while (rows->childCount() > 3) eng::Object::DestroyImmediate(rows->GetChild(rows->childCount() - 1)->gameObject());
  // Three rows are left. Step 4 aims at the second, and 3 is more than 2, so it binds; step 8 aims
  // at the third, and 3 is not more than 3, so it does not.
  for (auto [step, bound] : {std::pair{4, true}, std::pair{8, false}}) {
    SCOPED_TRACE(step);
    eng::FireAndForget(game::SpawnGuideStep(game::FirstGuideStepPath(step)), "test");
    const std::string name = "FirstEnterGameGuide" + std::to_string(step);
    ASSERT_TRUE(RunUntil([&] { return Step(name) != nullptr; }));
    EXPECT_EQ(Step(name)->isCan, bound);
    eng::Object::Destroy(Step(name)->gameObject());
    Frames(1);
  }
}

TEST_F(ChainTest, ADoubleTapOnTheLastStepFinishesOnce) {
  auto& guide = GuideSystem::Instance();
  guide.AbortGuide("not under test");
  Frames(2);
  // A record of 2 marks the tutorial as pending, which lets the check below start it without
  // reaching the score first.
  Player().guideData->welfareSystemGuide = 2;
  guide.CheckCanStartGuide();
  ASSERT_EQ(guide.runningType(), game::GuideType::WelfareSystemGuide);
  // Straight to the last step.
  eng::FireAndForget(game::SpawnGuideStep(game::GuideStepPath("WelfareGuide", "WelfareGuide3")), "test");
  ASSERT_TRUE(RunUntil([] { return Step("WelfareGuide3") != nullptr; }));
  // Two taps in one frame, before the step's destruction at the frame's end.
  struct DoublePress : eng::Component {
    const char* TypeName() const override { return "DoublePress"; }
    eng::Ref<eng::Button> target;
    // Both presses happen inside one Update, so the first cannot have removed the button yet when
    // the second comes. Clearing the target afterwards keeps later frames from pressing again.
    void Update() override {
      for (int i = 0; i < 2; ++i)
        if (eng::Button* b = target.get()) b->Press();
      target = nullptr;
    }
  };
  sent.clear();
  eng::GameObject::Create("Finger")->AddComponent<DoublePress>()->target = Step("WelfareGuide3")->button;
  Frames(2);
  // The exact list is the proof: a second finish would append its uploads and make it longer.
  EXPECT_EQ(sent, (std::vector<int32_t>{221, 1512}));
}

}  // namespace
