// The feature tutorials followed tap by tap on the simulated clock, from a player who has just
// unlocked the feature: each step's tap, the hand-off flags it leaves, the step that follows (and
// when, where it is timed), and the held-back uploads that go out (the session in server mode,
// its frames recorded).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "engine/ui_events.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_popups.h"
#include "facilities/ambience_popup.h"
#include "facilities/cultivate_popup.h"
#include "facilities/employee_popup.h"
#include "facilities/hospitality_popup.h"
#include "facilities/stall_popup.h"
#include "net/net_system.h"
#include "tutorial/ambience_guide.h"
#include "tutorial/guide_chain_fixture.h"
#include "tutorial/guide_system.h"

namespace {

using game::GuideSystem;
using game::GuideType;
using game::PanelType;

// The progress record and the uploads the feature tutorials hold back.
constexpr int32_t kProgress = 221, kEmployees = 1515, kAdCount = 1517, kBoards = 1530, kAmbience = 1531;
// The filter for recorded uploads. Tests compare the recorded list exactly, order included, so a
// command outside these five would upset them if it were let through.
bool Watched(int32_t cmd) {
  for (int32_t c : {kProgress, kEmployees, kAdCount, kBoards, kAmbience})
    if (c == cmd) return true;
  return false;
}

// Stands in for the ad service and reports the ad as finished inside the call, so whatever waits
// for an ad goes on at once.
class CountingAd : public game::IAdInterface {
 public:
  void Init() override {}
  void PlayAd(game::AdType, std::function<void()> finished, std::function<void()>) override {
    ++calls;
    finished();
  }
  // Static because the ad system owns the object after SetUp; the tests can read the count without
  // reaching for the instance. SetUp sets it back to 0 for each test.
  static inline int calls = 0;
};

class FeatureChainTest : public guide_test::GuideChainTest {
 protected:
  void SetUp() override {
    GuideChainTest::SetUp();
    // A failed ASSERT inside the helper returns from the helper alone, so this wrapper is needed
    // to stop SetUp as well.
    ASSERT_NO_FATAL_FAILURE(EnterFromLogin());
    // A tutorial that started on entry (the first-entry one) goes once its first step is there.
    auto& guide = GuideSystem::Instance();
    if (guide.currentGuide) {
      ASSERT_TRUE(RunUntil([&] { return guide.currentStep.get() != nullptr; }));
      guide.AbortGuide("not under test");
    }
    Frames(2);
    // State 3 means ended. With all tutorials set to it, the one a test later sets to 2 is the one
    // CheckCanStartGuide can start. The loop begins at 1 because the value 0 has no tutorial to
    // set here.
    for (int t = 1; t <= game::kGuideTypeCount; ++t) Player().guideData.get()->*game::GuideField(GuideType(t)) = 3;
    // Recording starts after the login and the aborted entry tutorial, so their uploads do not
    // appear in a test's list.
    RecordUploads(Watched);
    // Reads atProgress at the time of sending, so a test can set, change or clear its check at any
    // point without touching this hook.
    afterSent = [this](int32_t cmd) {
      if (cmd == kProgress && atProgress) atProgress();
    };
    CountingAd::calls = 0;
    game::AdSystem::Instance()._ad = std::make_unique<CountingAd>();
  }
  void TearDown() override {
    // The setting is static and would carry over into later tests. It is put back here as well, in
    // case a test stops while the mini-game is off.
    game::GameSetting::openLevel = true;
    GuideChainTest::TearDown();
  }

  // The player has just unlocked the feature: its tutorial is pending and starts.
  void StartTutorial(GuideType type) {
    // State 2 means pending. The member pointer from GuideField picks the record field that
    // belongs to the type, so one helper serves all the tutorials.
    Player().guideData.get()->*game::GuideField(type) = 2;
    GuideSystem::Instance().CheckCanStartGuide();
    ASSERT_EQ(GuideSystem::Instance().runningType(), type);
  }

  // Closes every shown screen but the main screen.
  static void CloseScreens() {
    // Gathers the shown screens first and closes them afterwards, so that closing one cannot
    // change what the loop over the panel types finds.
    std::vector<PanelType> shown;
    for (int i = 0; i < game::kPanelTypeCount; ++i)
      if (auto type = static_cast<PanelType>(i); type != PanelType::MainPanel && game::UISystem::Instance().CachedShown(type))
        shown.push_back(type);
    for (PanelType t : shown) game::UISystem::Instance().ClosePanel(t);
  }
  // The rows of the tests name flags by these short words, in this order and separated by blanks:
  // "ad ad6 mask" means those three are set and the others are clear. A flag missing here would go
  // unnoticed when a step leaves it set.
  std::string Flags() const override {
    auto& g = GuideSystem::Instance();
    return SetFlags({{"ad", &g.advertisingGuideFlag},    {"ad2", &g.advertisingGuide2Flag},  {"ad3", &g.advertisingGuide3Flag},
                     {"ad5", &g.advertisingGuide5Flag},  {"ad6", &g.advertisingGuide6Flag},  {"ad7", &g.advertisingGuide7Flag},
                     {"employee", &g.employeeGuideFlag}, {"stall", &g.stallGuideFlag},       {"map", &g.mapGuideFlag},
                     {"amb2", &g.ambienceGuide2Flag},    {"amb3", &g.ambienceGuide3Flag},    {"amb4", &g.ambienceGuide4Flag},
                     {"post", &g.hospitalityGuideFlag},  {"mask", &g.guideMaskFlag}});
  }

  // It runs in the middle of the sending, so it sees the game exactly as it stands when the
  // tutorial ends. The tests use it to prove that the end comes before the last step's own action.
  std::function<void()> atProgress;  // runs when the progress record goes out
};

// ------------------------------------------------------------------ advertising

TEST_F(FeatureChainTest, AdvertisingUnlocksTheFirstBoardTakesTheTutorialOffersWithoutAnAdAndSigns) {
  Res().scoreNum = 100000;  // every board's unlock score is reached
  const auto& table = game::ConfigService::Instance().advertisingContractConfig->dataList;
  // The first contract for map 1 of this grade in table order, or an empty string if there is
  // none. Deriving the expected ids from the table keeps the test valid when its contents change.
  auto firstOfGrade = [&](int32_t grade) {
    for (const auto& c : table)
      if (c.mapIndex == 1 && c.grade == grade) return c.id;
    return std::string();
  };
  auto adOnly = [&](const std::string& id) {
    for (const auto& c : table)
      if (c.id == id) return c.ad == 1;
    return false;
  };
  // Fetches the offers for map 1 anew on each call, because step 6 replaces them.
  auto page = [] { return game::AdvertisingContractSystem::Instance().pageData[1]; };
  auto offerPage = [this] { return Panel<game::AdvertisingInvestmentPopup>(PanelType::AdvertisingInvestmentPopup); };
  const int32_t signedBefore = Player().totalAdNum;
  StartTutorial(GuideType::AdvertisingSystemGuide);

  // A row reads: the step, the button it taps, the flags left after the tap, the step that
  // follows, the delay before it, the uploads that go out, and an optional check. The first row
  // taps the advertising button, leaves "ad2 mask" and brings step 2 with no delay. Steps 1 to 7
  // list no uploads, because those are held back until the end.
  Follow({
      {"AdvertisingGuide1", "MainPanel/AdvertisingBtn", "ad2 mask", "AdvertisingGuide2", 0, {},
       [this] { EXPECT_EQ(Panel<game::AdvertisingPopup>(PanelType::AdvertisingPopup)->mapIndex, 0) << "map 1"; }},
      {"AdvertisingGuide2", "/UnlockButton", "ad3 mask", "AdvertisingGuide3", 0, {}},
      {"AdvertisingGuide3", "AdvertisingUnlockPopup/ConfirmButton", "ad", "AdvertisingGuide4", 0.5f, {},
       [this] { EXPECT_EQ(Map(1)->advertisingDatas.front()->status, 2) << "the board is unlocked"; }},
      {"AdvertisingGuide4", "MainPanel/AdvertisingBtn", "ad5 mask", "AdvertisingGuide5", 0, {}},
      // Step 5 also sets the tutorial-offer flag, which the empty offer list takes.
      {"AdvertisingGuide5", "AdvertisingPopup/ViewButton", "ad ad6 mask", "AdvertisingGuide6", 0, {},
       [&] {
         // The ids are compared in page order, so the three tutorial offers have to appear as
         // grade 1, 2 and 3 from first to last.
         std::vector<std::string> ids;
         for (const auto& o : page()) ids.push_back(o.id);
         EXPECT_EQ(ids, (std::vector<std::string>{firstOfGrade(1), firstOfGrade(2), firstOfGrade(3)}));
       }},
      {"AdvertisingGuide6", "AdvertisingInvestmentPopup/AdButton", "ad7", "AdvertisingGuide7", 0, {},
       [&] {
         // The tap is on the ad button, yet the offers change without the ad being played.
         EXPECT_EQ(CountingAd::calls, 0) << "no rewarded ad in the tutorial";
         const auto offers = page();
         ASSERT_EQ(offers.size(), 3u);
         // The refreshed page begins with the first grade 4 contract. The other two may vary, so
         // they are tested by rule: all three ids differ, and neither of the two is a contract
         // that needs an ad.
         EXPECT_EQ(offers[0].id, firstOfGrade(4));
         EXPECT_NE(offers[1].id, offers[2].id);
         std::set<std::string> ids{offers[0].id, offers[1].id, offers[2].id};
         EXPECT_EQ(ids.size(), 3u);
         EXPECT_FALSE(adOnly(offers[1].id) || adOnly(offers[2].id));
         EXPECT_TRUE(Active(offerPage()->tipsText)) << "the tip stays shown";
       }},
      {"AdvertisingGuide7", "AdvertisingInvestmentItem1/ContractButton", "", "AdvertisingGuide8", 0.2f, {},
       [&] {
         // Signing adds one contract to the total and closes the offer screen, while the
         // advertising screen stays open for step 8 to close.
         EXPECT_EQ(Player().totalAdNum, signedBefore + 1);
         EXPECT_FALSE(Shown(PanelType::AdvertisingInvestmentPopup));
       }},
  });
  // The end comes before the screen closes; the boards of map 1 and the contract count go out then.
  atProgress = [this] { EXPECT_TRUE(Shown(PanelType::AdvertisingPopup)) << "the tutorial ends first"; };
  // The progress record goes first, then the boards and the contract count that earlier steps had
  // kept back. Closing the screen is checked after the row, when the end has already been sent.
  Follow({{"AdvertisingGuide8", "AdvertisingPopup/CloseButton", "", "", 0, {kProgress, kBoards, kAdCount},
           [this] { EXPECT_FALSE(Shown(PanelType::AdvertisingPopup)); }}});
  EXPECT_EQ(Player().guideData->advertisingSystemGuide, 3);
}

// ------------------------------------------------------------------ environment

TEST_F(FeatureChainTest, EnvironmentUnlocksUpgradesAndClosesWithOrWithoutTheBanknotesForTheUpgrade) {
  struct Case {
    const char* name;
    int64_t banknotes;
    bool sponsor;  // the upgrade opens the sponsor screen instead
  };
  // A billion banknotes pays for the upgrade and 0 cannot. The second case makes sure that a
  // player without money is still led to the end of the tutorial.
  for (const Case c : {Case{"affordable", 1'000'000'000, false}, Case{"too few banknotes", 0, true}}) {
    SCOPED_TRACE(c.name);
    if (c.sponsor) {  // the second round starts from a fresh environment
      // The first round leaves the environment unlocked and upgraded, so the second needs a whole
      // new session, not just a reset of the record.
      TearDown();
      SetUp();
    }
    Res().scoreNum = 100000;
    Res().bankNoteNum = c.banknotes;
    StartTutorial(GuideType::AmbienceSystemGuide);
    // Looked up on each use, since the screen does not exist until step 1 has opened it.
    auto screen = [this] { return Panel<game::AmbiencePopup>(PanelType::AmbiencePopup); };
    // Step 2's unlock refreshes the screen too: only the refresh after step 3's confirm brings step 4
    // (the table checks that step 3 alone follows step 2).
    Follow({
        {"AmbienceGuide1", "MainPanel/EnvironmentBtn", "amb2 mask", "AmbienceGuide2", 0, {},
         [&] { EXPECT_EQ(screen()->mapIndex, 0) << "map 1"; }},
        {"AmbienceGuide2", "UnlockPanel/Button", "amb3 mask", "AmbienceGuide3", 0, {}},
        {"AmbienceGuide3", "AmbienceUnlockPopup/ConfirmButton", "amb4", "AmbienceGuide4", 0, {}},
    });
    // Step 5 follows after 0.2 s in both cases. The difference is that without banknotes the
    // sponsor screen is shown as well.
    Follow({{"AmbienceGuide4", "UpgradePanel/Button", "", "AmbienceGuide5", 0.2f, {},
             [&] { EXPECT_EQ(Shown(PanelType::SponsorPopup), c.sponsor); }}});
    atProgress = [this] { EXPECT_TRUE(Shown(PanelType::AmbiencePopup)) << "the tutorial ends first"; };
    Follow({{"AmbienceGuide5", "AmbiencePopup/CloseButton", "", "", 0, {kProgress, kAmbience}}});
    // Cleared before the next round, whose SetUp might send progress while no environment screen
    // is open and would then fail this check.
    atProgress = nullptr;
    EXPECT_EQ(Player().guideData->ambienceSystemGuide, 3);
  }
}

TEST_F(FeatureChainTest, EnvironmentStepFourMakesItsMaskTransparentWhenTapped) {
  Res().scoreNum = 100000;
  Res().bankNoteNum = 1'000'000'000;
  StartTutorial(GuideType::AmbienceSystemGuide);
  Follow({
      {"AmbienceGuide1", "", "amb2 mask", "AmbienceGuide2", 0, {}},
      {"AmbienceGuide2", "", "amb3 mask", "AmbienceGuide3", 0, {}},
      {"AmbienceGuide3", "", "amb4", "AmbienceGuide4", 0, {}},
  });
  // The step is fetched and tapped by hand here, because following it through a row would go on to
  // step 5, when its mask may be gone.
  auto* step4 = dynamic_cast<game::AmbienceGuide4*>(Step("AmbienceGuide4"));
  ASSERT_TRUE(step4 && step4->mask && step4->button);
  // The mask has to be visible before the tap, otherwise the checks for zero after it would prove
  // nothing.
  EXPECT_GT(step4->mask->color.a, 0.0f);
  step4->button->Press();
  const eng::Color clear{0, 0, 0, 0};
  // Read straight after the tap, with no frame in between, so the mask must clear within the tap
  // itself and not when the step goes away.
  EXPECT_EQ(step4->mask->color.r, clear.r);
  EXPECT_EQ(step4->mask->color.a, clear.a);
}

// ------------------------------------------------------------------ employees and training

TEST_F(FeatureChainTest, EmployeeHiresTheFirstEmployeeOfMap1AfterTheTutorialEnded) {
  // The hire rule tests the employee's needed score (the tables let the tutorial's employee be
  // hired at its unlocking mission).
  Res().scoreNum = 100000;
  auto hired = [this] { return Map(1)->employeeDatas.front()->isUnlock; };
  // Without this the test could pass on an employee who had been hired from the start.
  ASSERT_FALSE(hired());
  std::vector<bool> hiredAtUpload;
  // This sink fills the sent list as usual and also notes, at each employee upload, whether the
  // hire has happened yet. The list alone shows two equal commands and cannot tell them apart.
  game::NetSystem::Instance().sender.sink = [&](int32_t cmd, std::span<const uint8_t>) {
    if (!Watched(cmd)) return;
    sent.push_back(cmd);
    if (cmd == kEmployees) hiredAtUpload.push_back(hired());
  };
  StartTutorial(GuideType::EmployeeSystemGuide);
  Follow({
      {"EmployeeGuide1", "MainPanel/EmployeeBtn", "employee mask", "EmployeeGuide2", 0, {}},
      {"EmployeeGuide2", "UnlockArea/UnlockBtn", "employee mask", "EmployeeGuide3", 0, {}},
      // The held-back employees of map 1 go out as they were, then the hire's own upload.
      {"EmployeeGuide3", "EmployeeGetPopup/ConfirmBtn", "", "", 0, {kProgress, kEmployees, kEmployees}},
  });
  // The first employee upload still shows the employee as not hired and the second shows the hire.
  // A hire made before the tutorial ended would turn the first entry to true.
  EXPECT_EQ(hiredAtUpload, (std::vector<bool>{false, true}));
  EXPECT_TRUE(hired());
  EXPECT_EQ(Player().guideData->employeeSystemGuide, 3);
}

TEST_F(FeatureChainTest, TrainingEndsBeforeItsScreenShowsAndOpensItOnMap1) {
  atProgress = [this] { EXPECT_FALSE(Shown(PanelType::CultivatePopup)) << "the tutorial ends first"; };
  // With map 3 on show, a training screen that simply followed the shown map would select 3 and
  // fail the check for 1.
  game::MainManager::Instance().currentMapIndex = 3;
  StartTutorial(GuideType::CultivateSystemGuide);
  Follow({{"CultivateGuide1", "MainPanel/TrainingBtn", "", "", 0, {kProgress}, [this] {
             ASSERT_TRUE(Shown(PanelType::CultivatePopup));
             EXPECT_EQ(Panel<game::CultivatePopup>(PanelType::CultivatePopup)->selectMapIndex, 1);
           }}});
  EXPECT_EQ(Player().guideData->cultivateSystemGuide, 3);
}

TEST_F(FeatureChainTest, AnEndStepThatStaysTappableUntilItsScreenShowsEndsItsTutorialOnce) {
  struct Case {
    GuideType type;
    const char* step;
    PanelType screen;
  };
  // Both tutorials consist of a single step, so their first tap is also the one that ends them.
  for (const Case c : {Case{GuideType::CultivateSystemGuide, "CultivateGuide1", PanelType::CultivatePopup},
                       Case{GuideType::QuickSpotSystemGuide, "QuickSpotGuide1", PanelType::LevelSelectPopup}}) {
    SCOPED_TRACE(c.step);
    StartTutorial(c.type);
    ASSERT_TRUE(RunUntil([&] { return Step(c.step) != nullptr; }));
    game::IGuidePanel* step = Step(c.step);
    // Emptied before the taps, so the list compared below holds nothing but what they cause.
    sent.clear();
    step->button->Press();
    // The screen loads over several frames and the button still answers meanwhile. The second tap
    // must not end the tutorial again, which would send a second progress record.
    step->button->Press();  // still there while its screen loads
    ASSERT_TRUE(RunUntil([&] { return Shown(c.screen); }));
    // A third tap, in case the step outlives the opening of its screen. The half second that
    // follows gives a late second end time to show up in the list.
    if (Step(c.step)) Step(c.step)->button->Press();
    Seconds(0.5f);
    EXPECT_EQ(sent, (std::vector<int32_t>{kProgress}));
    EXPECT_EQ(LiveSteps(), "");
    CloseScreens();
    Frames(2);
  }
}

// ------------------------------------------------------------------ stall, mini-game, map, hospitality

TEST_F(FeatureChainTest, TheLastStepsEndTheirTutorialBeforeTheirAction) {
  Res().scoreNum = 100000;
  struct Case {
    GuideType type;
    std::vector<Row> rows;
    // Tells whether the last step's own action has taken effect. It is asked twice: when the
    // tutorial ends, where it must be false, and afterwards, where it must become true.
    std::function<bool()> actionDone;
  };
  // Fetches the row on each call, so the state is read as it is at that moment and not as it was
  // when the cases were built.
  auto stall = [this] { return Map(1)->stallDatas.front(); };
  auto post = [this] { return Map(1)->hospitalityDatas.front(); };
  // The last row of each case taps the button that both ends the tutorial and starts the action.
  // Its upload list begins with the progress record, and the map case adds the boards and
  // environment that entering map 2 sends.
  const Case cases[] = {
      {GuideType::StallSystemGuide,
       {{"StallGuide1", "MainPanel/BoothBtn", "stall mask", "StallGuide2", 0, {}},
        {"StallGuide2", "/SetupButton", "", "", 0, {kProgress}}},
       [&] { return stall()->status == 2; }},
      {GuideType::HospitalityGuide,
       {{"HospitalityGuide1", "MainPanel/WelcomeBtn", "post mask", "HospitalityGuide2", 0, {}},
        {"HospitalityGuide2", "SetupPanel/SetupButton", "", "", 0, {kProgress}}},
       [&] { return post()->status == 2; }},
      {GuideType::QuickSpotSystemGuide,
       {{"QuickSpotGuide1", "MainPanel/LevelBtn", "", "", 0, {kProgress}}},
       [] { return Shown(PanelType::LevelSelectPopup); }},
      {GuideType::MapSystemGuide,
       {{"MapGuide1", "MainPanel/ChildrenPlaygroundBtn", "map mask", "MapGuide2", 0, {}},
        // Entering map 2 sends its own boards and environment.
        {"MapGuide2", "Scene02/SceneButton", "", "", 0, {kProgress, kBoards, kAmbience}}},
       [] { return game::MainManager::Instance().currentMapIndex == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game::GuideTypeName(c.type));
    // Starts as true so that the test also fails if no end is ever sent: only a progress upload
    // with the action still undone can turn it to false.
    bool doneAtEnd = true;
    atProgress = [&] {
      // A progress upload sent while the state is not yet 3 is passed over, so the action is
      // judged at the end of this tutorial and at no earlier point.
      if (Player().guideData.get()->*game::GuideField(c.type) == 3) doneAtEnd = c.actionDone();
    };
    StartTutorial(c.type);
    Follow(c.rows);
    EXPECT_FALSE(doneAtEnd) << "the action ran before the tutorial ended";
    // The action may need loading, so it gets up to 300 rounds to complete after the tutorial has
    // ended.
    EXPECT_TRUE(RunUntil(c.actionDone, 300));
    // The check refers to variables of this loop round, so it is removed before they go out of
    // scope.
    atProgress = nullptr;
  }
  // The post's set-up hours count down from their start (a second or so has passed).
  EXPECT_NEAR(post()->countdown, post()->arrangeTimes * 3600, 2);
}

TEST_F(FeatureChainTest, TheFirstStepsOpenTheirScreenOnMap1WhateverMapIsShown) {
  // Map 3 is on show, which none of the four screens may follow: each has to open on map 1.
  game::MainManager::Instance().currentMapIndex = 3;
  struct Case {
    GuideType type;
    const char* step;
    // The screens keep a map index that starts at 0, so the cases add 1: an index of 0 gives map
    // 1.
    std::function<int32_t()> shownMap;  // 1-based
  };
  const Case cases[] = {
      {GuideType::AdvertisingSystemGuide, "AdvertisingGuide1",
       [this] { return Panel<game::AdvertisingPopup>(PanelType::AdvertisingPopup)->mapIndex + 1; }},
      {GuideType::AmbienceSystemGuide, "AmbienceGuide1",
       [this] { return Panel<game::AmbiencePopup>(PanelType::AmbiencePopup)->mapIndex + 1; }},
      {GuideType::StallSystemGuide, "StallGuide1",
       [this] { return Panel<game::StallPopup>(PanelType::StallPopup)->mapIndex + 1; }},
      {GuideType::HospitalityGuide, "HospitalityGuide1",
       [this] { return Panel<game::HospitalityPopup>(PanelType::HospitalityPopup)->mapIndex + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    StartTutorial(c.type);
    ASSERT_TRUE(RunUntil([&] { return Step(c.step) != nullptr; }));
    Step(c.step)->button->Press();
    // Waits for a different step to be live. Between two steps the list can be empty for a while,
    // and without the second condition the wait could end there, before the screen is ready to be
    // asked.
    ASSERT_TRUE(RunUntil([&] { return LiveSteps() != c.step && !LiveSteps().empty(); }));
    EXPECT_EQ(c.shownMap(), 1);
    // Just the first step is under test, so the tutorial is dropped here and its screens are
    // closed before the next case opens its own.
    GuideSystem::Instance().AbortGuide("next case");
    CloseScreens();
    Frames(2);
  }
}

TEST_F(FeatureChainTest, TheMapStepRefusesLikeTheMapScreenAfterTheTutorialHasEnded) {
  struct Case {
    const char* name;
    int32_t score;
    bool map1Unlocked;
    const char* tip;
  };
  // Read from the map itself, so the two scores below sit exactly at the limit whatever value it
  // has.
  const int32_t map2Score = Map(2)->unlockScore;
  // Each case breaks a single rule. The first is one point short with map 1 unlocked; the second
  // has just enough score with map 1 locked. Each must therefore show its own tip.
  for (const Case c : {Case{"score below map 2's", map2Score - 1, true, "评分不足"},
                       Case{"map 1 locked", map2Score, false, "请先解锁大门地图"}}) {
    SCOPED_TRACE(c.name);
    Res().scoreNum = c.score;
    Map(1)->isUnlock = c.map1Unlocked;
    // A tip left from the case before would otherwise be taken for one shown too early.
    ClearTip();
    Player().guideData->mapSystemGuide = 2;
    // A value no tip has, so that an end which never happened differs from an end reached with no
    // tip on screen.
    std::string tipAtEnd = "unset";
    atProgress = [&] {
      if (Player().guideData->mapSystemGuide == 3) tipAtEnd = LastTip();
    };
    StartTutorial(GuideType::MapSystemGuide);
    Follow({{"MapGuide1", "", "map mask", "MapGuide2", 0, {}}, {"MapGuide2", "", "", "", 0, {kProgress}}});
    EXPECT_EQ(tipAtEnd, "") << "the tutorial had ended before the tip";
    EXPECT_EQ(LastTip(), c.tip);
    // The refusal leaves the player on map 1, although the tutorial is already recorded as ended.
    EXPECT_EQ(game::MainManager::Instance().currentMapIndex, 1);
    CloseScreens();
    Frames(2);
  }
}

TEST_F(FeatureChainTest, TheMiniGameTutorialNeverStartsWithTheMiniGameOff) {
  // The tutorial is set to pending as usual, so this switch is the one reason left for it not to
  // start.
  game::GameSetting::openLevel = false;
  Player().guideData->quickSpotSystemGuide = 2;
  GuideSystem::Instance().CheckCanStartGuide();
  // A few frames in which a start that was merely delayed would show itself.
  Frames(5);
  EXPECT_EQ(GuideSystem::Instance().runningType(), GuideType::Null);
  EXPECT_EQ(LiveSteps(), "");
  game::GameSetting::openLevel = true;
  // The same pending tutorial starts once the switch is back on, so the earlier refusal did not
  // use up or change its state.
  GuideSystem::Instance().CheckCanStartGuide();
  EXPECT_EQ(GuideSystem::Instance().runningType(), GuideType::QuickSpotSystemGuide);
}

// ------------------------------------------------------------------ chains that cannot go on

TEST_F(FeatureChainTest, AStepWhoseActionLeadsNowhereEndsTheTutorialUnfinishedWithoutABlocker) {
  struct Case {
    const char* name;
    GuideType type;
    // Spawns the step under test, after changing the game state where the case needs it. It must
    // wait for the tutorial to run, because the start brings up its own first step.
    std::function<void()> arrange;  // run once the tutorial has started
    const char* step;               // spawned alone, then tapped
    std::function<void()> check;
    int32_t heldBack;  // an upload the tutorial held back, which goes out now
  };
  // The spawn is not waited for here, so the loop below polls until the step has appeared.
  auto spawn = [](const char* folder, const char* step) {
    eng::FireAndForget(game::SpawnGuideStep(game::GuideStepPath(folder, step)), "test");
  };
  const Case cases[] = {
      {"a board row to unlock is missing", GuideType::AdvertisingSystemGuide,
       [&] { spawn("AdvertisingGuide", "AdvertisingGuide2"); }, "AdvertisingGuide2",
       [] { EXPECT_FALSE(Shown(PanelType::AdvertisingUnlockPopup)); }, kAdCount},
      {"the score is below the board's", GuideType::AdvertisingSystemGuide,
       [&] {
         Res().scoreNum = 0;
         // A score of 0 against a needed 10 makes the unlock fail while the board row itself is
         // present, unlike the first case, where the row is missing.
         Map(1)->advertisingDatas.front()->unlockScore = 10;
         Open<game::AdvertisingPopup>(PanelType::AdvertisingPopup, std::make_shared<game::SceneParameter>());
         spawn("AdvertisingGuide", "AdvertisingGuide2");
       },
       "AdvertisingGuide2",
       [] {
         EXPECT_FALSE(Shown(PanelType::AdvertisingUnlockPopup));
         EXPECT_TRUE(Shown(PanelType::DevicePopup)) << "the player still gets the gate devices";
       },
       kBoards},
      {"a second environment row is missing", GuideType::AmbienceSystemGuide,
       [&] { spawn("AmbienceGuide", "AmbienceGuide4"); }, "AmbienceGuide4",
       [] { EXPECT_FALSE(Shown(PanelType::SponsorPopup)); }, kAmbience},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartTutorial(c.type);
    // Only the step under test: the first step goes once it is there.
    ASSERT_TRUE(RunUntil([] { return !LiveSteps().empty(); }));
    // The tutorial goes on running without its first step, so the spawned step is the one thing on
    // screen that can be tapped.
    eng::Object::Destroy(GuideSystem::Instance().currentStep->gameObject());
    Frames(1);
    c.arrange();
    ASSERT_TRUE(RunUntil([&] { return Step(c.step) != nullptr; }));
    game::IGuidePanel* step = Step(c.step);
    // What was sent while starting and arranging is dropped, so the checks below see the uploads
    // that followed the tap.
    sent.clear();
    step->button->Press();
    Seconds(0.5f);
    EXPECT_EQ(GuideSystem::Instance().runningType(), GuideType::Null);
    EXPECT_EQ(LiveSteps(), "");
    // A mask left on screen would keep catching the player's taps with no step there to lift it,
    // so both the object and its screen must be gone.
    EXPECT_EQ(GuideSystem::Instance().guideMask.get(), nullptr);
    EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
    c.check();
    // Pending for the next start, which replays it: no progress goes out, but what it held back
    // does, and it is not started again in this run.
    EXPECT_EQ(GuideSystem::Instance().State(c.type), 2);
    // The recorded list may hold several uploads, so it is searched, not compared: no progress
    // record at all, and at least one of the kind this case names. The two advertising cases look
    // for different ones, the contract count and the boards.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kProgress), 0);
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.heldBack), sent.end());
    // The state is still 2, which would normally be enough to start it, so the tutorial must be
    // barred in some other way for the rest of this run.
    GuideSystem::Instance().CheckCanStartGuide();
    EXPECT_EQ(GuideSystem::Instance().runningType(), GuideType::Null);
    CloseScreens();
    // The next case starts another tutorial: this one is out of its way as the others are.
    Player().guideData.get()->*game::GuideField(c.type) = 3;
    GuideSystem::Instance().InitSystem();  // as at a new start: it may run again
    Frames(2);
  }
}

// ------------------------------------------------------------------ the held-back uploads

TEST_F(FeatureChainTest, HeldBackUploadsGoOutForMap1AndEveryUnlockedMapWhateverMapIsShown) {
  struct Case {
    GuideType type;
    const char* event;
  };
  // Declared before the subscriptions and therefore destroyed after them, because their handlers
  // write into it by reference.
  std::vector<std::string> raised;
  std::vector<eng::Subscription> subs;
  // The pointer e is captured by value, so each handler keeps its own event name. An entry joins
  // the name and the map number, as in the name followed by (1).
  for (const char* e : {game::Events::onAdvertisingInfoChange, game::Events::onAmbienceInfoChange,
                        game::Events::onEmployeeInfoChange})
    subs.push_back(game::EventService::Instance().Subscribe(
        e, this, "record", [&raised, e](int32_t map) { raised.push_back(std::string(e) + "(" + std::to_string(map) + ")"); }));
  game::MainManager::Instance().currentMapIndex = 3;  // a map that is not unlocked is on show
  // Maps 1 and 2 are now unlocked and map 3 is shown but locked, which separates the rule
  // "unlocked" from "on show": an entry for map 3 would mean the wrong one was used.
  Map(2)->isUnlock = true;
  for (const Case c : {Case{GuideType::AdvertisingSystemGuide, game::Events::onAdvertisingInfoChange},
                       Case{GuideType::AmbienceSystemGuide, game::Events::onAmbienceInfoChange},
                       Case{GuideType::EmployeeSystemGuide, game::Events::onEmployeeInfoChange}}) {
    SCOPED_TRACE(c.event);
    // Cleared before the start and not after it, so an event raised by starting the tutorial would
    // also make the comparison fail.
    raised.clear();
    StartTutorial(c.type);
    // Ended directly without tapping through the steps, so the events come from the end itself and
    // not from unlocking or hiring something on the way.
    GuideSystem::Instance().EndGuide(c.type);
    // One entry for map 1 and one for map 2, in that order. The comparison is exact, so a repeated
    // event, or one belonging to another tutorial, fails as well.
    EXPECT_EQ(raised, (std::vector<std::string>{std::string(c.event) + "(1)", std::string(c.event) + "(2)"}));
    GuideSystem::Instance().AbortGuide("next case");
    Frames(2);
  }
}

}  // namespace
