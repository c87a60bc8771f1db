// The main screen: counters, feature unlocks, button routing by tap, the red dots' wiring, the
// income pops, the mini-game transparency and the per-frame buttons.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "config/config_service.h"
#include "economy/award_system.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "economy/score_unlock_system.h"
#include "economy/sponsor_popup.h"
#include "economy/sponsor_system.h"
#include "engine/clock.h"
#include "engine/ui_events.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "minigame/level_controller.h"
#include "park/device_popup.h"
#include "park/popup_fixture.h"
#include "park/touris_system.h"
#include "ui/main_panel.h"
#include "ui/main_panel_red_dots.h"

using game::MainPanel;
using game::PanelType;

namespace {

// Taps need the full path from the scene root, while Child takes paths relative to the panel.
constexpr const char* kRoot = "GameController/Canvas/MainPanel/";

class MainPanelTest : public popup_test::PopupTest {
 protected:
  // Starts the game, shapes the player, then opens the main screen.
  void OpenMain(const std::function<void()>& before = {}) {
    Start();
    // The shaping step runs between the two: the player's records exist once the game has started,
    // and the screen reads them when it is shown.
    if (before) before();
    main_ = Open<MainPanel>(PanelType::MainPanel, nullptr, 0.5f);
    ASSERT_NE(main_, nullptr);
  }
  // Shows the screen again, as a new entry into the game does.
  void Reshow() {
    // Closing first makes the next opening a real showing, which resets the buttons and redraws
    // the dots. The pointer is fetched again with it.
    game::UISystem::Instance().ClosePanel(PanelType::MainPanel);
    main_ = Open<MainPanel>(PanelType::MainPanel, nullptr, 0.5f);
  }
  // The tap goes through the event system instead of calling the handler, so a hidden, covered or
  // transparent button really fails to press.
  static eng::TapResult Tap(const std::string& child) { return eng::EventSystem::TapPath(kRoot + child); }
  eng::GameObject* Child(const std::string& path) const {
    eng::Transform* t = main_->transform()->Find(path);
    // A missing child gives null instead of stopping the test here.
    return t ? t->gameObject() : nullptr;
  }
  bool ChildShown(const std::string& path) const { return Active(Child(path)); }
  static int32_t NeedScore(int32_t unlockType) {
    // Thresholds are read from the loaded table, so the tests keep working when its scores are
    // changed.
    for (const auto& row : game::ScoreUnlockSystem::Instance().scoreUnlockConfigDataList)
      if (row.unlockType == unlockType) return row.needScore;
    // A missing row marks the test as failed but lets it go on with 0, since a helper that returns
    // a value cannot use a fatal assertion.
    ADD_FAILURE() << "no score-unlock row of type " << unlockType;
    return 0;
  }
  // The reference points into the player's record, so writing through it raises no event. A test
  // has to raise the event or redraw by itself.
  static game::MissionData& Mission() { return *Player().missionData; }
  static void Raise(const char* event) { game::EventService::Instance().CallEvent(event); }

  MainPanel* main_ = nullptr;
};

// ------------------------------------------------------------------ counters

TEST_F(MainPanelTest, BanknotesAreAbbreviatedInWholeTenThousandsFromOneHundredThousand) {
  // The amount is divided by ten thousand as a whole number before it is formatted. 123456 gives
  // 12 and is shown as 12.00, so the two decimals are zeros and the rest is dropped, not rounded.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {99999, "99999"}, {100000, "10.00万"}, {123456, "12.00万"}, {99999999, "9999.00万"}};
  for (const auto& [n, shown] : cases) EXPECT_EQ(MainPanel::FormatBankNote(n), shown) << n;
}

TEST_F(MainPanelTest, CountersRankAndVersionFollowTheirEvents) {
  OpenMain();
  EXPECT_EQ(main_->versionText->text, game::GameSetting::version);
  // 99990 plus 20 is 100010, just past the limit for the short form. Ten whole units of ten
  // thousand remain, shown as 10.00.
  Res().bankNoteNum = 99990;
  game::MainManager::Instance().AddBankNoteNum(20);
  EXPECT_EQ(main_->bankNoteText->text, "10.00万");
  game::MainManager::Instance().AddDiamondNum(123456);
  // The expected text is built from the stored total, since the player may own diamonds before the
  // gain.
  EXPECT_EQ(main_->diamondText->text, std::to_string(Res().diamondNum)) << "diamonds are never abbreviated";
  game::MainManager::Instance().AddScoreNum(7);
  // The counter pairs the current score with the score that the next tourist type needs.
  EXPECT_EQ(main_->scoreText->text,
            std::to_string(Res().scoreNum) + "/" +
                std::to_string(game::TourisSystem::Instance().GetNextUnlockTourisScoreByIndex()));
  Player().rankingData->rank = 42;
  Raise(game::Events::onRankingScoreChange);
  EXPECT_EQ(main_->rankingText->text, "42");
}

TEST_F(MainPanelTest, TheTouristIconShowsTheNextListTypeKeepsItOnceAllAreOwnedAndEndsOnTheLastRow) {
  OpenMain();
  const auto& normal = game::TourisSystem::Instance().normalTouristConfigDatas;
  const auto& rows = game::ConfigService::Instance().touristConfig->GetDataList();
  ASSERT_LT(normal.size(), rows.size()) << "the table has types outside the list";
  auto& owned = Player().tourisDatas;
  // The number of owned types serves as the index of the next one in the list.
  EXPECT_EQ(main_->touristIcon->spritePath(), normal[owned.size()]->sprite);

  // Every list type owned, not every row: the icon keeps its picture.
  owned.clear();
  // The count now equals the list's length, so the list has no next entry, but it is still below
  // the number of table rows. That is the gap in which the icon keeps its picture.
  for (const auto* r : normal) owned.push_back(game::TourisSystem::Instance().UnlockTourisData(r->id));
  const std::string before = main_->touristIcon->spritePath();
  Raise(game::Events::onTouristDataChange);
  Seconds(0.2f);
  EXPECT_EQ(main_->touristIcon->spritePath(), before);

  // As many types as the table has rows: the last row's picture.
  while (owned.size() < rows.size()) owned.push_back(game::TourisSystem::Instance().UnlockTourisData(rows.back().id));
  Raise(game::Events::onTouristDataChange);
  Seconds(0.2f);
  EXPECT_EQ(main_->touristIcon->spritePath(), rows.back().sprite);
}

TEST_F(MainPanelTest, TheMapButtonShowsTheIconOfTheMapInFront) {
  OpenMain();
  eng::Image* image = main_->childrenPlaygroundBtn->gameObject()->GetComponent<eng::Image>();
  EXPECT_EQ(image->spritePath(), "Assets/HotUpdate/Arts/Panel/MainPanel/Map01Icon.png");
  game::MainManager::Instance().currentMapIndex = 2;
  Raise(game::Events::onCurrentMapChange);
  // A short wait gives the new picture time to arrive before the path is compared.
  Seconds(0.2f);
  EXPECT_EQ(image->spritePath(), "Assets/HotUpdate/Arts/Panel/MainPanel/Map02Icon.png");
  // The path alone would match even if no such picture could be loaded, so the sprite itself is
  // checked as well.
  ASSERT_NE(image->sprite(), nullptr) << "the icon art exists";
}

// ------------------------------------------------------------------ unlocks

TEST_F(MainPanelTest, FeatureButtonsShowByScoreUnlockRowsSettingsAndMissionId) {
  // The per-frame rules own the sponsor and supervision buttons once unlocked; they are tested
  // on their own.
  const std::vector<std::string> buttons = {"RankingBtn", "WelfareBtn",   "AchievementBtn", "LevelBtn",
                                            "AwardBtn",   "BoothBtn",     "WelcomeBtn",     "MissionArea",
                                            "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn", "TrainingBtn"};
  struct Case {
    bool iconUnlock, openLevel;
    int32_t unlockedUpTo;  // the score reaches the rows of these types (0: none but the strip)
    const char* missionId;
    int32_t missionType;
    std::set<std::string> shown;
  };
  OpenMain();
  // Reaching the highest row reaches all the others as well, so this one score stands for
  // everything that the score unlocks.
  const int32_t all = NeedScore(9);  // the highest row of the shipped table
  // Mission ids open the employee button from 1005, the environment button from 1011 and the
  // training button from 1087, and the neighbours 1004, 1010 and 1086 pin those limits. With icon
  // unlocking off, score and mission id no longer matter, but the level button still obeys its own
  // switch.
  const Case cases[] = {
      {true, true, 0, "1001", 2, {"MissionArea"}},
      {true, true, NeedScore(4), "1001", 2, {"MissionArea", "AchievementBtn", "AwardBtn"}},
      {true, true, all, "1004", 2,
       {"MissionArea", "RankingBtn", "WelfareBtn", "AchievementBtn", "LevelBtn", "AwardBtn", "BoothBtn", "WelcomeBtn"}},
      {true, false, all, "1005", 2,
       {"MissionArea", "RankingBtn", "WelfareBtn", "AchievementBtn", "AwardBtn", "BoothBtn", "WelcomeBtn",
        "EmployeeBtn"}},
      {true, true, 0, "1008", 2, {"MissionArea", "EmployeeBtn", "AdvertisingBtn"}},
      {true, true, 0, "1010", 2, {"MissionArea", "EmployeeBtn", "AdvertisingBtn"}},
      {true, true, 0, "1011", 2, {"MissionArea", "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn"}},
      {true, true, 0, "1086", 2, {"MissionArea", "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn"}},
      {true, true, 0, "1087", 2, {"MissionArea", "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn", "TrainingBtn"}},
      {true, true, 0, "x1087", 2, {"MissionArea"}},  // an id that is not a number opens none of the four
      {true, true, all, "1200", 0,                   // every mission done: no strip whatever the score
       {"RankingBtn", "WelfareBtn", "AchievementBtn", "LevelBtn", "AwardBtn", "BoothBtn", "WelcomeBtn", "EmployeeBtn",
        "AdvertisingBtn", "EnvironmentBtn", "TrainingBtn"}},
      {false, true, 0, "1001", 2,
       {"RankingBtn", "WelfareBtn", "AchievementBtn", "LevelBtn", "AwardBtn", "BoothBtn", "WelcomeBtn", "MissionArea",
        "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn", "TrainingBtn"}},
      {false, false, all, "1001", 2,
       {"RankingBtn", "WelfareBtn", "AchievementBtn", "AwardBtn", "BoothBtn", "WelcomeBtn", "MissionArea",
        "EmployeeBtn", "AdvertisingBtn", "EnvironmentBtn", "TrainingBtn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unlock " << c.iconUnlock << " level " << c.openLevel << " score "
                                    << c.unlockedUpTo << " mission " << c.missionId << " type " << c.missionType);
    game::GameSetting::openIconUnlock = c.iconUnlock;
    game::GameSetting::openLevel = c.openLevel;
    Res().scoreNum = c.unlockedUpTo;
    Mission().currentID = c.missionId;
    Mission().type = c.missionType;
    Child("MissionArea")->SetActive(true);  // a strip hidden by an earlier case's last mission
    // All buttons are switched on first, so a button expected to be hidden has to be hidden by the
    // showing and not by an earlier case.
    for (const auto& b : buttons) Child(b)->SetActive(true);
    Reshow();
    // Each button is checked in both directions: one missing from the expected set must be hidden.
    for (const auto& b : buttons) EXPECT_EQ(ChildShown(b), c.shown.count(b) == 1) << b;
  }
}

TEST_F(MainPanelTest, ButtonsSwitchedOnStayOnUntilTheNextShowing) {
  OpenMain([] { Player().missionData->currentID = "1005"; });
  ASSERT_TRUE(ChildShown("EmployeeBtn"));
  Mission().currentID = "1001";
  // The id is now below the limit of 1005, yet the event does not take the button away. Events
  // switch buttons on, and a showing also switches them off.
  Raise(game::Events::onCurrentMissionChange);
  EXPECT_TRUE(ChildShown("EmployeeBtn"));
  Reshow();
  EXPECT_FALSE(ChildShown("EmployeeBtn"));
  // A score event switches newly reached rows on between showings.
  game::MainManager::Instance().AddScoreNum(NeedScore(4));
  Seconds(0.2f);
  EXPECT_TRUE(ChildShown("AchievementBtn"));
}

// ------------------------------------------------------------------ buttons

TEST_F(MainPanelTest, EveryButtonClicksAndOpensItsScreenPerMapScreensOnTheMapInFront) {
  OpenMain([] {
    game::GameSetting::openIconUnlock = false;  // every button in reach
    // Map 2 is opened and put in front because the expected index 2 then differs from the start
    // map's 1 and from the 0 written before each tap.
    Map(2)->isUnlock = true;
    game::MainManager::Instance().currentMapIndex = 2;
  });
  struct Route {
    const char* path;
    PanelType screen;
    bool perMap;
  };
  // A screen marked per map gets the shared scene parameter. The device screen is not marked,
  // though it also opens on the map in front, so it is checked separately below.
  const Route routes[] = {
      {"SetBtn", PanelType::SettingPopup, false},
      {"RankingBtn", PanelType::RankingPopup, false},
      {"AchievementBtn", PanelType::AchievementPopup, false},
      {"AwardBtn", PanelType::AwardPopup, false},
      {"WelfareBtn", PanelType::WelfarePopup, false},
      {"SponsoredBtn", PanelType::SponsorPopup, false},
      {"SupervisionBtn", PanelType::SupervisionPopup, false},
      {"TrainingBtn", PanelType::CultivatePopup, true},
      {"LevelBtn", PanelType::LevelSelectPopup, false},
      {"WelcomeBtn", PanelType::HospitalityPopup, true},
      {"BoothBtn", PanelType::StallPopup, true},
      {"DeviceBtn", PanelType::DevicePopup, false},
      {"EmployeeBtn", PanelType::EmployeePopup, true},
      {"AdvertisingBtn", PanelType::AdvertisingPopup, true},
      {"EnvironmentBtn", PanelType::AmbiencePopup, true},
      {"ChildrenPlaygroundBtn", PanelType::MapPopup, false},
      {"DiamondResourceFrame", PanelType::DiamondGainPopup, false},
      {"DiamondResourceFrame/PlusSignBtn", PanelType::DiamondGainPopup, false},
      {"CustomerBottomFrame/TouristBtn", PanelType::TouristChartPopup, false},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.path);
    // The parameter is reused by all routes. Setting it to 0 keeps the 2 of an earlier route from
    // passing for a new value.
    main_->sceneParameter->mapIndex = 0;
    MarkSounds();
    eng::TapResult tap = Tap(r.path);
    ASSERT_TRUE(tap.pressed) << tap.error << " receiver " << tap.receiverPath;
    // The receiver must be the button itself. This matters for the plus sign, which lies inside
    // the diamond frame that is a button too and opens the same screen.
    EXPECT_EQ(tap.receiverPath, kRoot + std::string(r.path));
    ASSERT_TRUE(RunUntil([&] { return Shown(r.screen); })) << game::PanelName(r.screen);
    ASSERT_FALSE(Sounds().empty());
    // The click has to be the first sound after the mark, ahead of any that the opened screen may
    // play.
    EXPECT_EQ(Sounds().front(), "UIButtonClick");
    if (r.perMap) {
      // The screen got the main screen's one parameter, rewritten for the map in front.
      EXPECT_EQ(main_->sceneParameter->mapIndex, 2);
      EXPECT_EQ(main_->sceneParameter->panelType, r.screen);
    }
    if (r.screen == PanelType::DevicePopup) {
      EXPECT_EQ(Panel<game::DevicePopup>(PanelType::DevicePopup)->mapIndex, 2) << "the device screen opens on map 2";
    }
    Seconds(0.3f);
    // The screen is closed again so that it cannot cover the button of the next route.
    game::UISystem::Instance().ClosePanel(r.screen);
  }
  EXPECT_TRUE(main_->sponsorPopupParameter->isCoolingTime);
  EXPECT_TRUE(Panel<game::SponsorPopup>(PanelType::SponsorPopup)->isCoolingTime)
      << "the main screen's sponsor button starts the cool-down";
}

// ------------------------------------------------------------------ red dots

struct DotCase {
  // The event whose handler redraws this one dot.
  const char* event;
  const char* dot;
  // Both steps change the player's records and raise nothing, so the test can tell the change from
  // the redraw.
  std::function<void()> on, off;
};

TEST_F(MainPanelTest, EachRedDotFollowsItsOwnEvent) {
  OpenMain();
  auto map1 = [] { return Map(1); };
  auto* tables = &game::ConfigService::Instance();
  // A few steps take a record away for good, such as the prize record, so later cases must not
  // rely on it.
  const std::vector<DotCase> cases = {
      {game::Events::CallTouristRedDotUpdate, "CustomerBottomFrame/TouristRedDot",
       [] { Res().diamondNum = 1000000; }, [] {
         // The tourist dot has two causes, an affordable level and a reached score for a new type.
         // Both are taken away, or one could keep the dot on.
         Res().diamondNum = 0;
         Res().scoreNum = 0;
       }},
      {game::Events::CallAchievementRedDotUpdate, "AchievementBtn/AchievementRedDot",
       [] { Player().achievementDatas.front()->isFinish = true; },
       [] { Player().achievementDatas.front()->isFinish = false; }},
      {game::Events::CallDeviceRedDotUpdate, "DeviceBtn/RedDot", [] { Res().bankNoteNum = 100000000; },
       [] { Res().bankNoteNum = 0; }},
      {game::Events::CallAdvertisingRedDotUpdate, "AdvertisingBtn/RedDot",
       [=] { map1()->advertisingDatas.front()->status = 2; }, [=] { map1()->advertisingDatas.front()->status = 0; }},
      {game::Events::CallAmbienceRedDotUpdate, "EnvironmentBtn/RedDot",
       [=] {
         map1()->ambienceDatas.front()->status = 1;
         // An offered item also needs its own score, so the score is set to exactly what the
         // item's table row asks for.
         Res().scoreNum = tables->ambienceConfig->GetDataByID(map1()->ambienceDatas.front()->id)->unlockScore;
       },
       [=] { map1()->ambienceDatas.front()->status = 0; }},
      {game::Events::CallStallRedDotUpdate, "BoothBtn/RedDot",
       [=] {
         map1()->stallDatas.front()->status = 1;
         Res().scoreNum = tables->stallConfig->GetDataByID(map1()->stallDatas.front()->id)->unlockScore;
       },
       [=] { map1()->stallDatas.front()->status = 0; }},
      {game::Events::CallHospitalityRedDotUpdate, "WelcomeBtn/RedDot",
       [=] { map1()->hospitalityDatas.front()->status = 3; }, [=] { map1()->hospitalityDatas.front()->status = 4; }},
      {game::Events::CallAwardRedDotUpdate, "AwardBtn/AwardRedDot", [] { Player().awardPopupData->receiveCount = 0; },
       [] { Player().awardPopupData.reset(); }},
      {game::Events::CallWelfareRedDotUpdate, "WelfareBtn/WelfareRedDot",
       [] { Player().welfarePopupData->incomeDoubleSecond = 2999; }, [] { Player().welfarePopupData.reset(); }},
      {game::Events::CallLevelRedDotUpdate, "LevelBtn/LevelRedDot", [] { Res().scoreNum = 100000; },
       [] { Res().scoreNum = 0; }},
      {game::Events::CallEmployeeRedDotUpdate, "EmployeeBtn/EmployeeRedDot", [] { Res().scoreNum = 100000; },
       [] { Res().scoreNum = 0; }},
      {game::Events::CallMapIconRedDotUpdate, "ChildrenPlaygroundBtn/RedDot", [] { Res().scoreNum = 100000; },
       [] { Res().scoreNum = 0; }},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.event);
    c.on();
    // The dot is checked three times: shown after the first event, still shown after the bare
    // change of the record, and hidden after the second event.
    Raise(c.event);
    EXPECT_TRUE(ChildShown(c.dot));
    c.off();
    EXPECT_TRUE(ChildShown(c.dot)) << "a dot keeps its value until its event";
    Raise(c.event);
    EXPECT_FALSE(ChildShown(c.dot));
  }
  // The ranking list is not kept: its dot stays hidden.
  Raise(game::Events::CallRankingRedDotUpdate);
  EXPECT_FALSE(ChildShown("RankingBtn/RedDot"));
}

TEST_F(MainPanelTest, ShowingRedrawsTheDotsButNotTheRankingOne) {
  OpenMain();
  Res().bankNoteNum = 0;
  // The event draws the dot as hidden while the player has no banknotes. The money that follows
  // comes without an event, so just the new showing can turn the dot on.
  Raise(game::Events::CallDeviceRedDotUpdate);
  Res().bankNoteNum = 100000000;
  EXPECT_FALSE(ChildShown("DeviceBtn/RedDot"));
  // The dot is switched on by hand, a state its own rule would not give here. It survives the
  // showing if the showing leaves it alone.
  Child("RankingBtn/RedDot")->SetActive(true);
  Reshow();
  EXPECT_TRUE(ChildShown("DeviceBtn/RedDot"));
  EXPECT_TRUE(ChildShown("RankingBtn/RedDot")) << "the ranking dot waits for its own event";
}

TEST_F(MainPanelTest, TheLevelDotShowsForAnOpenLevelOnceAScoreChangeReachesItsScore) {
  OpenMain();
  auto& levels = Player().quickSpotLevelDatas;
  ASSERT_GE(levels.size(), 2u);
  const auto& table = *game::ConfigService::Instance().quickspotConfig;
  // The second level's score is used, so a passing case shows that the search goes past a finished
  // first level.
  const int32_t need1 = table.GetDataByID(levels[1]->id)->needScore;
  struct Case {
    const char* what;
    std::vector<int32_t> states;  // stateNum of the first levels; the rest are finished
    int32_t score;                // reached by a score change of +1
    bool shown;
    std::string firstId = {};     // replaces the first level's id when set
  };
  // State 1 is finished and 0 is open. In the last case the first level is open and the score is
  // ample, but its id has no table row, so there is no score to compare and no dot.
  const Case cases[] = {
      {"the second level open, at its score", {1, 0}, need1, true},
      {"the second level open, one below its score", {1, 0}, need1 - 1, false},
      {"every level finished", {1, 1}, 2000000000, false},
      {"an open level without a table row", {0, 1}, 2000000000, false, "no such level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id0 = levels[0]->id;
    for (size_t i = 0; i < levels.size(); ++i) levels[i]->stateNum = i < c.states.size() ? c.states[i] : 1;
    if (!c.firstId.empty()) levels[0]->id = c.firstId;
    // The score is set one below the target and the last point is added through the manager, which
    // raises the change. For the first case that goes from need1 - 1 to need1.
    Res().scoreNum = c.score - 1;
    game::MainManager::Instance().AddScoreNum(1);
    EXPECT_EQ(ChildShown("LevelBtn/LevelRedDot"), c.shown);
    // The changed id is put back, because the records are shared by all the cases.
    levels[0]->id = id0;
  }
  levels.clear();
  Raise(game::Events::CallLevelRedDotUpdate);
  EXPECT_FALSE(ChildShown("LevelBtn/LevelRedDot")) << "no level records";
}

TEST_F(MainPanelTest, TheAdvertisingDotFollowsEachMapsContractFromSigningToItsEnd) {
  OpenMain();
  auto& contracts = game::AdvertisingContractSystem::Instance();
  Map(2)->isUnlock = true;
  for (int32_t m : {1, 2}) {
    game::AdvertisingSystem::Instance().HandleMapAdvertisingData(*Map(m));
    // With all boards at 0 neither map shows the dot by itself, so each step's result comes from
    // what the steps changed.
    for (const auto& b : Map(m)->advertisingDatas) b->status = 0;
  }
  // A contract of the map's first row, of that many minutes.
  auto offer = [&](int32_t map, int32_t minutes) {
    auto row = contracts.CreateAdvertisingMerchantDataList(map).front();
    // The row is a copy. Its list of durations is replaced by a single one, which fixes the length
    // of the contract in advance.
    row.minute = {minutes};
    return game::AdvertisingContractSystem::ConvertInvestmentData(row, 1);
  };
  auto seconds = [&](int n) {
    // The contracts are moved on by hand, one second per call, so the steps below can name exact
    // times without running frames.
    for (int i = 0; i < n; ++i) contracts.UpdateContracts(1.0f);
  };
  struct Step {
    const char* what;
    std::function<void()> act;  // raises the dot's event itself unless it says otherwise
    bool shown;
  };
  auto unlockFirstBoard = [](int32_t map) {
    return [map] {
      // Status 2 is an unlocked board. Without a contract it calls for attention, so the dot
      // shows.
      Map(map)->advertisingDatas.front()->status = 2;
      Raise(game::Events::CallAdvertisingRedDotUpdate);
    };
  };
  // The contracts last 60 and 120 s. After 59 s both run, and one second more ends map 1's, which
  // is then signed for 300 s. The next 60 s reach 120, where map 2's ends while map 1's new one
  // has run just 60. One board without a contract on either map is enough for the dot.
  const Step steps[] = {
      {"map 1's board unlocked without a contract", unlockFirstBoard(1), true},
      {"map 1 signs a contract", [&] { ASSERT_TRUE(contracts.Contract(offer(1, 1))); }, false},
      {"map 2's board unlocked without a contract", unlockFirstBoard(2), true},
      {"map 2 signs a longer one", [&] { ASSERT_TRUE(contracts.Contract(offer(2, 2))); }, false},
      {"59 s in, both still run", [&] { seconds(59); }, false},
      {"at 60 s map 1's contract ends", [&] { seconds(1); }, true},
      {"map 1 signs again", [&] { ASSERT_TRUE(contracts.Contract(offer(1, 5))); }, false},
      {"map 2's ends at 120 s", [&] { seconds(60); }, true},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(ChildShown("AdvertisingBtn/RedDot"), s.shown) << s.what;
  }
}

// ------------------------------------------------------------------ income pops

TEST_F(MainPanelTest, AnIncomePopShowsItsOwnAmountFadesInHoldsFadesOutAndHides) {
  OpenMain();
  eng::Text* pop = main_->paperIncomeText;
  // The text starts hidden, so the first income has to switch it on.
  EXPECT_FALSE(Active(pop));
  game::MainManager::Instance().AddBankNoteNum(7);
  EXPECT_TRUE(Active(pop));
  EXPECT_EQ(pop->text, "+7");
  // Times count from the income: full by 1.6 s, still full at 4.4 s, fading at 5.4 s and hidden by
  // 6.2 s.
  Seconds(1.6f);
  EXPECT_FLOAT_EQ(pop->color.a, 1.0f);
  Seconds(2.8f);  // 4.4 s: still held
  EXPECT_FLOAT_EQ(pop->color.a, 1.0f);
  Seconds(1.0f);  // 5.4 s: fading out
  EXPECT_LT(pop->color.a, 1.0f);
  EXPECT_TRUE(Active(pop));
  Seconds(0.8f);
  EXPECT_FALSE(Active(pop));

  // Each income writes its own amount; one arriving during a fade-out is shown in full.
  game::MainManager::Instance().AddDiamondNum(20);
  game::MainManager::Instance().AddBankNoteNum(3);
  // Two incomes in a row do not add up: the text becomes +5, not +8. The diamond pop is a text of
  // its own and keeps its +20.
  game::MainManager::Instance().AddBankNoteNum(5);
  EXPECT_EQ(pop->text, "+5");
  EXPECT_EQ(main_->diamondIncomeText->text, "+20");
  // At 5.2 s the pop is already fading out but not yet hidden.
  Seconds(5.2f);
  ASSERT_TRUE(Active(pop));
  game::MainManager::Instance().AddBankNoteNum(9);
  Seconds(1.0f);
  // The old fade would have hidden the text by now, 6.2 s after the earlier income. It must have
  // been dropped, or it would cut the new amount short.
  EXPECT_TRUE(Active(pop));
  EXPECT_EQ(pop->text, "+9");
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(pop->color.a, 1.0f);
}

// ------------------------------------------------------------------ mini-game transparency

TEST_F(MainPanelTest, WhileALevelIsOpenTheScreenIsTransparentAndLetsTapsThrough) {
  OpenMain();
  auto& level = game::LevelController::Instance();
  // The flag is set beforehand so that the check below can tell that the level change leaves it
  // alone.
  main_->canvasGroup->interactable = true;
  level.levelFlag = true;
  Raise(game::Events::onLevelChange);
  EXPECT_EQ(main_->canvasGroup->alpha, 0.0f);
  EXPECT_FALSE(main_->canvasGroup->blocksRaycasts);
  EXPECT_TRUE(main_->canvasGroup->interactable);
  // The button is still active but lets the tap through, which is what the mini-game below the
  // screen needs.
  EXPECT_FALSE(Tap("DeviceBtn").pressed);
  game::MainManager::Instance().AddBankNoteNum(11);
  EXPECT_EQ(main_->paperIncomeText->text, "+11") << "counters and pops keep updating";

  level.levelFlag = false;
  Raise(game::Events::onLevelChange);
  EXPECT_EQ(main_->canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(main_->canvasGroup->blocksRaycasts);
  // The same tap works again, so closing the level undoes both changes.
  EXPECT_TRUE(Tap("DeviceBtn").pressed);
}

// ------------------------------------------------------------------ per frame

TEST_F(MainPanelTest, ThePrizeCountdownShowsOnlyWhileItCounts) {
  OpenMain();
  auto& award = *Player().awardPopupData;
  // Status 1 means a prize is due, so there is nothing to count down and the text stays hidden.
  award.currentStatus = 1;
  Frames(2);
  EXPECT_FALSE(Active(main_->awardText));
  award.receiveCount = 1;  // rung 0 is free at once; rung 1 counts down
  award.currentStatus = 0;
  // The countdown starts now, so nearly the whole wait lies ahead and it cannot run out within the
  // two frames.
  award.startTime = eng::Clock::Format(eng::Clock::LocalNow());
  Frames(2);
  ASSERT_EQ(award.currentStatus, 0);
  EXPECT_TRUE(Active(main_->awardText));
  char expect[16];
  // The expected text is made from the time left that the prize system holds after the frames, so
  // the test need not know how long the wait is.
  game::progress::FormatMinutesSeconds(game::AwardSystem::Instance().OnCountDownTime, expect);
  EXPECT_EQ(main_->awardText->text, expect);
  // Five characters are two digits, a colon and two digits.
  EXPECT_EQ(main_->awardText->text.size(), 5u);
}

TEST_F(MainPanelTest, SponsorAndSupervisionButtonsFollowTheirCooldownsOnceUnlocked) {
  // With icon unlocking off the showing switches both buttons on, while the score stays too low
  // for the per-frame rules.
  OpenMain([] { game::GameSetting::openIconUnlock = false; });
  auto& sponsor = *Player().sponsorData;
  auto& supervision = *Player().supervisionPopupData;
  const int64_t now = game::SponsorSystem::GetTimestamp();
  // Still locked: the buttons keep what the showing gave them.
  sponsor.coolingStartTime = std::to_string(now);
  supervision.accelerationSecond = 100;
  Frames(2);
  EXPECT_TRUE(Active(main_->sponsoredBtn));
  EXPECT_TRUE(Active(main_->supervisionBtn));

  // The higher of the two thresholds reaches both rows at once.
  Res().scoreNum = std::max(NeedScore(3), NeedScore(8));
  Frames(2);
  EXPECT_FALSE(Active(main_->sponsoredBtn)) << "cooling down";
  EXPECT_EQ(sponsor.status, 0);
  EXPECT_FALSE(Active(main_->supervisionBtn)) << "a boost runs";

  // The start is moved back by the whole cool-down and one second more, so the cool-down is over
  // with a margin.
  sponsor.coolingStartTime = std::to_string(now - game::SponsorSystem::kCoolingMs - 1000);
  supervision.accelerationSecond = 0;
  // The supervision offer needs both: no boost running and a cool-down long past. The next step
  // breaks the second condition alone.
  supervision.coolingStartTime = "2000-01-01 00:00:00";
  Frames(2);
  EXPECT_TRUE(Active(main_->sponsoredBtn));
  EXPECT_TRUE(Active(main_->supervisionBtn));
  supervision.coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
  Frames(2);
  EXPECT_FALSE(Active(main_->supervisionBtn)) << "the offer cools down again";
}

TEST_F(MainPanelTest, TheSponsorAndSupervisionButtonsBobThirtyUnitsAndASecondShowingDoesNotStack) {
  OpenMain();
  eng::Transform* buttons[] = {main_->sponsoredBtn->transform(), main_->supervisionBtn->transform()};
  for (int showing = 0; showing < 2; ++showing) {
    // The second call comes while the first movement is still running, which is when two movements
    // could add up.
    main_->PlayPingPongAnimation();  // what every showing starts with
    float home[2], lo[2], hi[2];
    // The resting place is read right after the call, and the range is measured from it again for
    // each showing.
    for (int b = 0; b < 2; ++b) home[b] = lo[b] = hi[b] = buttons[b]->localPosition().x;
    for (int i = 0; i < 90; ++i) {
      Frames(1);
      for (int b = 0; b < 2; ++b) {
        lo[b] = std::min(lo[b], buttons[b]->localPosition().x);
        hi[b] = std::max(hi[b], buttons[b]->localPosition().x);
      }
    }
    for (int b = 0; b < 2; ++b) {
      // The button swings from its place to 30 units left of it. The position is sampled once per
      // frame and can miss the turning point, hence the tolerance of one unit.
      EXPECT_NEAR(lo[b], home[b] - 30, 1.0f) << b;
      // The button never goes right of its place. Stacked movements would break one of these two
      // limits.
      EXPECT_NEAR(hi[b], home[b], 1e-3) << b;
    }
  }
}

// ------------------------------------------------------------------ red-dot rules

TEST_F(MainPanelTest, RedDotRulesOnThePlayersRecords) {
  Start();
  namespace dot = game::red_dot;
  auto& cs = game::ConfigService::Instance();
  // The records are built by hand instead of taken from the player, so each rule sees a single
  // entry of each kind. The game was started just for its tables.
  game::BaseResourceData res;
  game::MapData map;
  map.isUnlock = true;
  auto device = [](int32_t status, int32_t price) {
    auto d = std::make_shared<game::DeviceItemData>();
    d->status = status;
    d->upgradePrice = price;
    return d;
  };
  auto gate = std::make_shared<game::GateData>();
  gate->status = 1;
  // The first device is owned and the others are not. 500 banknotes cover the 400 although the 900
  // comes first. 300 cover neither, and the owned device's price of 100 does not count.
  gate->deviceItemDatas = {device(1, 100), device(0, 900), device(0, 400)};
  map.gateDatas = {gate};

  const auto& amb = cs.ambienceConfig->GetDataList().front();
  auto item = std::make_shared<game::AmbienceData>();
  item->id = amb.id;
  map.ambienceDatas = {item};
  const auto& stallRow = cs.stallConfig->GetDataList().front();
  auto stall = std::make_shared<game::StallData>();
  stall->id = stallRow.id;
  map.stallDatas = {stall};
  const auto& postRow = cs.hospitalityConfig->GetDataList().front();
  auto post = std::make_shared<game::HospitalityData>();
  post->id = postRow.id;
  map.hospitalityDatas = {post};
  const auto& boardRow = cs.advertisingConfig->GetDataList().front();
  auto board = std::make_shared<game::AdvertisingData>();
  board->id = boardRow.id;
  map.advertisingDatas = {board};
  const auto& staffRow = cs.employeeConfig->GetDataList().front();
  auto staff = std::make_shared<game::EmployeeData>();
  staff->id = staffRow.id;
  map.employeeDatas = {staff};
  // The cases below read the second price of each table, so a shorter table has to stop the test
  // here.
  ASSERT_GE(amb.unlockNeedBankNoteNum.size(), 2u);
  ASSERT_GE(stallRow.unlockDiamond.size(), 2u);
  ASSERT_GE(staffRow.upgradePrice.size(), 2u);

  struct Case {
    const char* what;
    std::function<void()> shape;
    std::function<bool()> rule;
    bool shown;
  };
  auto onMap = [&](bool (*rule)(const game::MapData&, const game::BaseResourceData&)) {
    // The rule is copied because the parameter is gone when the lambda runs later. The map and the
    // resources are taken by reference, so the rule sees what the case has just shaped.
    return [&, rule] { return rule(map, res); };
  };
  // The cases build on one another: each changes what it needs and inherits the rest, so they
  // cannot be reordered or removed one by one. The case one below a score, for example, keeps the
  // offered status of the case before it.
  const Case cases[] = {
      {"an affordable device that is not the next in line", [&] { res.bankNoteNum = 500; }, onMap(dot::DeviceOnMap), true},
      {"no device affordable", [&] { res.bankNoteNum = 300; }, onMap(dot::DeviceOnMap), false},
      {"affordable devices of a locked gate",
       [&] {
         res.bankNoteNum = 5000;
         gate->status = 0;
       },
       onMap(dot::DeviceOnMap), false},
      {"environment item offered at its score",
       [&] {
         // The gate is opened again after the case with the locked one.
         gate->status = 1;
         item->status = 1;
         res.scoreNum = amb.unlockScore;
       },
       onMap(dot::AmbienceOnMap), true},
      {"environment item offered below its score", [&] { res.scoreNum = amb.unlockScore - 1; },
       onMap(dot::AmbienceOnMap), false},
      {"environment item whose next level the banknotes cover",
       [&] {
         item->status = 2;
         item->level = 1;
         // The current level is the index of the next price, so at level 1 the entry with index 1
         // pays for level 2.
         res.bankNoteNum = amb.unlockNeedBankNoteNum[1];
       },
       onMap(dot::AmbienceOnMap), true},
      {"environment item one banknote short", [&] { res.bankNoteNum = amb.unlockNeedBankNoteNum[1] - 1; },
       onMap(dot::AmbienceOnMap), false},
      {"environment item at level 5",
       [&] {
         // Level 5 is the top here, so no amount of money or score may bring the dot back.
         item->level = 5;
         res.bankNoteNum = 2000000000;
         res.scoreNum = 2000000000;
       },
       onMap(dot::AmbienceOnMap), false},
      {"stall at level 6",
       [&] {
         stall->status = 2;
         // Level 6 lies past the last stall level, so the diamonds have nothing to buy.
         stall->level = 6;
         res.diamondNum = 2000000000;
       },
       onMap(dot::StallOnMap), false},
      {"stall whose next level the diamonds cover",
       [&] {
         stall->level = 1;
         res.diamondNum = stallRow.unlockDiamond[1];
       },
       onMap(dot::StallOnMap), true},
      {"stall one diamond short", [&] { res.diamondNum = stallRow.unlockDiamond[1] - 1; }, onMap(dot::StallOnMap),
       false},
      {"stall offered at its score",
       [&] {
         stall->status = 1;
         res.scoreNum = stallRow.unlockScore;
       },
       onMap(dot::StallOnMap), true},
      {"post whose hours ran out, at no score",
       [&] {
         // Status 3 needs no score: a post whose hours ran out calls for attention by itself. An
         // offered post, status 1, needs its score.
         post->status = 3;
         res.scoreNum = 0;
       },
       onMap(dot::HospitalityOnMap), true},
      {"completed post",
       [&] {
         post->status = 4;
         res.scoreNum = 2000000000;
       },
       onMap(dot::HospitalityOnMap), false},
      {"post offered at its score",
       [&] {
         post->status = 1;
         res.scoreNum = postRow.unlockScore;
       },
       onMap(dot::HospitalityOnMap), true},
      {"post counting down", [&] { post->status = 2; }, onMap(dot::HospitalityOnMap), false},
      {"unlocked board without a contract, at no score",
       [&] {
         board->status = 2;
         res.scoreNum = 0;
       },
       onMap(dot::AdvertisingOnMap), true},
      {"unlocked board with a contract",
       [&] {
         // The board stays unlocked and just gains a contract, so the contract alone removes the
         // dot.
         board->IsContract = true;
         board->contractImage = "contract.png";
       },
       onMap(dot::AdvertisingOnMap), false},
      {"board offered at its score",
       [&] {
         board->status = 1;
         res.scoreNum = boardRow.unlockScore;
       },
       onMap(dot::AdvertisingOnMap), true},
      {"board offered below its score", [&] { res.scoreNum = boardRow.unlockScore - 1; },
       onMap(dot::AdvertisingOnMap), false},
      {"employee not hired, at its score", [&] { res.scoreNum = staffRow.unlockNeedScore; },
       onMap(dot::EmployeeOnMap), true},
      {"employee not hired, below its score", [&] { res.scoreNum = staffRow.unlockNeedScore - 1; },
       onMap(dot::EmployeeOnMap), false},
      {"hired employee whose next level the diamonds cover",
       [&] {
         staff->isUnlock = true;
         staff->level = 1;
         res.diamondNum = staffRow.upgradePrice[1];
       },
       onMap(dot::EmployeeOnMap), true},
      {"hired employee one diamond short", [&] { res.diamondNum = staffRow.upgradePrice[1] - 1; },
       onMap(dot::EmployeeOnMap), false},
      {"hired employee at the top level",
       [&] {
         // The length of the gain list is the top level, which lets the case follow the table.
         staff->level = static_cast<int32_t>(staffRow.crossSpeedGain.size());
         res.diamondNum = 2000000000;
       },
       onMap(dot::EmployeeOnMap), false},
  };
  for (const Case& c : cases) {
    // The rule runs directly after its shaping, before the next case changes the shared records.
    c.shape();
    EXPECT_EQ(c.rule(), c.shown) << c.what;
  }
  // Locked maps never show the per-map dots over the whole player.
  auto mapRecord = std::make_shared<game::MapData>(map);
  // Just this copy is locked. The map it was copied from stays unlocked.
  mapRecord->isUnlock = false;
  game::PlayerData pd;
  pd.ResouceData = std::make_shared<game::BaseResourceData>(res);
  pd.mapDatas = {mapRecord};
  // The copied map shares its entries with the first one through pointers, so the change to the
  // post reaches the copy too. The post would show a dot, and the locked map alone holds it back.
  post->status = 3;
  EXPECT_FALSE(dot::Hospitality(pd));
  mapRecord->isUnlock = true;
  EXPECT_TRUE(dot::Hospitality(pd));
}

TEST_F(MainPanelTest, RedDotRulesOfThePlayerWideRecords) {
  Start();
  namespace dot = game::red_dot;
  auto& pd = Player();
  // The number of rows is the number of rungs. Expected values below are computed from it where
  // they depend on the table's length.
  const int32_t awardRows = static_cast<int32_t>(game::ConfigService::Instance().awardConfig->GetDataList().size());
  const auto& awardRow0 = game::ConfigService::Instance().awardConfig->GetDataList().front();
  const auto& welfareRow0 = game::ConfigService::Instance().welfareConfig->GetDataList().front();
  const auto& level0 = game::ConfigService::Instance().quickspotConfig->GetDataByID(pd.quickSpotLevelDatas.front()->id);
  const auto& normal = game::TourisSystem::Instance().normalTouristConfigDatas;
  ASSERT_NE(level0, nullptr);
  struct Case {
    const char* what;
    std::function<void()> shape;
    bool (*rule)(const game::PlayerData&);
    bool shown;
  };
  auto& award = *pd.awardPopupData;
  auto& welfare = *pd.welfarePopupData;
  auto& tourist = *pd.tourisDatas.front();
  // These cases build on one another as well, this time on the running player's own records.
  const Case cases[] = {
      {"a prize never taken", [&] { award.receiveCount = 0; award.currentStatus = 0; }, dot::Award, true},
      {"a prize due with rungs left",
       [&] {
         award.receiveCount = 1;
         // A due prize counts while rungs are left. After one taken that needs a table of at least
         // two rows, so the expected value is a comparison.
         award.currentStatus = 1;
       },
       dot::Award, awardRows > 1},
      {"every rung and milestone taken",
       [&] {
         award.receiveCount = awardRows;
         // The milestones are marked as taken along with the rungs, since one that is reached and
         // not taken would keep the dot on.
         award.firstRewardReceiveStatus = award.secondRewardReceiveStatus = award.thirdRewardReceiveStatus = 1;
       },
       dot::Award, false},
      {"a reached prize milestone not taken", [&] { award.thirdRewardReceiveStatus = 0; }, dot::Award,
       awardRows >= awardRow0.thirdFullNum},
      {"one welfare boost at 2999 s",
       [&] {
         welfare.incomeDoubleSecond = 2999;
         // One boost is full at 3000 and the other one second short, so the dot shows that a
         // single boost with room is enough.
         welfare.gateAccelerateSecond = 3000;
       },
       dot::Welfare, true},
      {"both welfare boosts at 3000 s, no milestone", [&] { welfare.incomeDoubleSecond = 3000; }, dot::Welfare, false},
      {"a reached welfare milestone not taken", [&] { welfare.adsRewardCount = welfareRow0.firstFullNum; },
       dot::Welfare, true},
      {"an open level at its score", [&] { Res().scoreNum = level0->needScore; }, dot::Level, true},
      {"open levels below their score", [&] { Res().scoreNum = level0->needScore - 1; }, dot::Level, false},
      {"a finished level at its score",
       [&] {
         Res().scoreNum = level0->needScore;
         // All levels are finished, because any open one whose score is reached would also show
         // the dot.
         for (auto& l : pd.quickSpotLevelDatas) l->stateNum = 1;
       },
       dot::Level, false},
      {"a locked map at its score", [&] { Res().scoreNum = Map(2)->unlockScore; }, dot::MapIcon, true},
      {"locked maps below their score", [&] { Res().scoreNum = Map(2)->unlockScore - 1; }, dot::MapIcon, false},
      {"a tourist type whose next level the diamonds cover",
       [&] {
         // A score of 0 keeps the new-type rule out, so the diamonds alone have to bring the dot.
         Res().scoreNum = 0;
         Res().diamondNum = tourist.lvelUpNeedDiamond;
       },
       dot::Tourist, true},
      {"at its top level",
       [&] {
         // Every owned type is raised, since one that can still go up would keep the dot on with
         // this many diamonds.
         for (auto& t : pd.tourisDatas) game::TourisSystem::Instance().SetTourisLevel(*t, 100);
         Res().diamondNum = 2000000000;
       },
       dot::Tourist, false},
      {"the next list type's score reached",
       [&] { Res().scoreNum = normal[pd.tourisDatas.size()]->unlockNeedScore; }, dot::Tourist, true},
      {"a finished achievement", [&] { pd.achievementDatas.back()->isFinish = true; }, dot::Achievement, true},
      {"a finished achievement of kind 0", [&] { pd.achievementDatas.back()->type = 0; }, dot::Achievement, false},
      {"no ranking list yet", [] {}, dot::Ranking, false},
  };
  // All finish marks are cleared before the cases run, so the single achievement that a case
  // finishes decides the result.
  for (auto& a : pd.achievementDatas) a->isFinish = false;
  for (const Case& c : cases) {
    c.shape();
    EXPECT_EQ(c.rule(pd), c.shown) << c.what;
  }
  // This has to stay behind the loop: award and welfare are references into the two records
  // released here, and the cases write through them.
  pd.awardPopupData.reset();
  pd.welfarePopupData.reset();
  EXPECT_FALSE(dot::Award(pd));
  EXPECT_FALSE(dot::Welfare(pd)) << "missing records hide their dots";
  // An empty tourist list is a list: the first list type is offered at its score.
  pd.tourisDatas.clear();
  // With no type owned the index is 0, so the first list type's score is the limit, and one point
  // less hides the dot.
  Res().scoreNum = normal.front()->unlockNeedScore;
  EXPECT_TRUE(dot::Tourist(pd));
  Res().scoreNum = normal.front()->unlockNeedScore - 1;
  EXPECT_FALSE(dot::Tourist(pd));
}

// ------------------------------------------------------------------ mission strip

class MissionStripTest : public MainPanelTest {
 protected:
  game::MainPanelMissionArea* Strip() const { return main_->mainPanelMissionArea; }
  // The strip is redrawn by hand because the tests write into the record without raising an event.
  void Redraw() { Strip()->UpdateShow(); }
};

TEST_F(MissionStripTest, AnUnfinishedMissionShowsItsNumbersAndGoToAFinishedOneTheClaimAndTheFrame) {
  OpenMain();
  auto& m = Mission();
  m.isFinish = false;
  m.finishedStr = "3";
  m.targetStr = "10";
  Redraw();
  EXPECT_EQ(Strip()->missionNameText->text, m.name);
  EXPECT_EQ(Strip()->finishedNumText->text, "3");
  // The target carries its own slash, so the two texts read together as 3/10.
  EXPECT_EQ(Strip()->targetNumText->text, "/10");
  EXPECT_TRUE(Active(Strip()->unFinishButton));
  EXPECT_FALSE(Active(Strip()->finishMissionBtn));
  EXPECT_TRUE(Active(Strip()->notFinishedSkeletonGo));
  EXPECT_FALSE(Active(Strip()->finishedSkeletonGo));
  // An empty track 0 means that the frame animation is not playing.
  EXPECT_EQ(Strip()->missionFrameSkeleton->animationState().GetCurrent(0), nullptr);

  m.isFinish = true;
  Redraw();
  EXPECT_FALSE(Active(Strip()->finishedNumText));
  EXPECT_FALSE(Active(Strip()->targetNumText));
  EXPECT_FALSE(Active(Strip()->unFinishButton));
  EXPECT_TRUE(Active(Strip()->finishMissionBtn));
  // The button to the mission screen stays in both states. It is the go-to button that gives way
  // to the claim.
  EXPECT_TRUE(Active(Strip()->missionPopupBtn));
  EXPECT_FALSE(Active(Strip()->completeText->gameObject()));
  auto frame = Strip()->missionFrameSkeleton->animationState().GetCurrent(0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->name, "animation");
  // The frame has to loop, because it runs for as long as the reward waits.
  EXPECT_TRUE(frame->loop);

  m.isFinish = false;
  Redraw();
  EXPECT_EQ(Strip()->missionFrameSkeleton->animationState().GetCurrent(0), nullptr) << "the frame stops";
}

TEST_F(MissionStripTest, TheClaimPaysAFinishedMissionMovesOnAndRedrawsAndOnlyClicksOtherwise) {
  OpenMain();
  auto& m = Mission();
  // The id is copied, since the claim rewrites the same record in place for the next mission. The
  // reward's kind and amount are read up front for the same reason.
  const std::string first = m.currentID;
  const int32_t diamonds = Res().diamondNum, notes = Res().bankNoteNum;
  const std::string reward = m.rewardID;
  const int32_t amount = m.rewardNum;

  // Not finished: only the click.
  Redraw();
  MarkSounds();
  EXPECT_FALSE(Tap("MissionArea/FinishButton").pressed) << "the claim button is hidden";
  // A hidden button cannot be tapped, so the handler is called directly to show that it checks the
  // mission itself.
  Strip()->MissionBtnBeClick();
  Seconds(0.1f);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
  EXPECT_EQ(m.currentID, first);

  m.isFinish = true;
  Redraw();
  ASSERT_TRUE(Tap("MissionArea/FinishButton").pressed);
  EXPECT_NE(m.currentID, first);
  // The two reward ids stand for banknotes (1000) and diamonds (1001), and the next line compares
  // the matching balance.
  ASSERT_TRUE(reward == "1000" || reward == "1001");
  EXPECT_EQ(reward == "1000" ? Res().bankNoteNum - notes : Res().diamondNum - diamonds, amount);
  EXPECT_EQ(Strip()->missionNameText->text, m.name) << "the strip redrew inside the claim";

  // The last mission claimed: every mission done, the strip hides itself.
  const auto& rows = game::ConfigService::Instance().missionConfig->GetDataList();
  // The record is moved to the table's last row, after which there is no next mission. The claim
  // then sets the type to 0, the mark for all missions done.
  m.currentID = rows.back().id;
  m.type = rows.back().type;
  m.isFinish = true;
  Strip()->MissionBtnBeClick();
  EXPECT_EQ(m.type, 0);
  EXPECT_FALSE(ChildShown("MissionArea"));
}

TEST_F(MissionStripTest, GoToOpensTheScreenWhereTheMissionIsAdvanced) {
  OpenMain([] {
    // Map 3 is opened and put in front while map 2 stays locked, so the cases can tell the target
    // map, the map in front and the map selection apart.
    Map(3)->isUnlock = true;
    game::MainManager::Instance().currentMapIndex = 3;
  });
  struct Case {
    int32_t type, targetMap, targetIndex;
    PanelType screen;
    int32_t mapIndex;  // the parameter's map; 0 for a screen opened without one
  };
  // The map handed over is not the target for every type. Types 3 and 5 name map 1 but open on map
  // 3, the one in front, while type 7 opens on its target, map 1. For type 6 the index decides: 10
  // leads to the level selection and 1003 to the tourist chart.
  const Case cases[] = {
      {2, 3, 1, PanelType::DevicePopup, 3},
      {2, 2, 1, PanelType::MapPopup, 0},  // a locked map: the map selection instead
      {2, 9, 1, PanelType::MapPopup, 0},  // a map the player does not have counts as locked
      {3, 1, 0, PanelType::AdvertisingPopup, 3},
      {4, 3, 1, PanelType::EmployeePopup, 3},
      {4, 4, 1, PanelType::MapPopup, 0},
      {5, 1, 0, PanelType::CultivatePopup, 3},
      {6, 0, 10, PanelType::LevelSelectPopup, 0},
      {6, 0, 1003, PanelType::TouristChartPopup, 0},
      {7, 1, 2, PanelType::AmbiencePopup, 1},
      {7, 2, 2, PanelType::MapPopup, 0},
      {8, 0, 0, PanelType::TouristChartPopup, 0},
  };
  auto& m = Mission();
  m.isFinish = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " map " << c.targetMap << " index " << c.targetIndex);
    m.type = c.type;
    m.targetMapIndex = c.targetMap;
    m.targetIndex = c.targetIndex;
    // The parameter starts at 0, so a 0 afterwards proves that the screen was opened without it.
    Strip()->sceneParameter->mapIndex = 0;
    Redraw();
    MarkSounds();
    ASSERT_TRUE(Tap("MissionArea/UnFinishButton").pressed);
    ASSERT_TRUE(RunUntil([&] { return Shown(c.screen); })) << game::PanelName(c.screen);
    EXPECT_EQ(Sounds().front(), "UIButtonClick");
    if (c.mapIndex != 0) {
      EXPECT_EQ(Strip()->sceneParameter->mapIndex, c.mapIndex);
      EXPECT_EQ(Strip()->sceneParameter->panelType, c.screen);
    } else {
      EXPECT_EQ(Strip()->sceneParameter->mapIndex, 0) << "no parameter";
    }
    Seconds(0.3f);
    game::UISystem::Instance().ClosePanel(c.screen);
  }
  // Earning banknotes: the payout without its cool-down, unlike the main screen's sponsor button.
  m.type = 1;
  Redraw();
  ASSERT_TRUE(Tap("MissionArea/UnFinishButton").pressed);
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::SponsorPopup); }));
  // The main screen's own button passes true here, so the two ways to the same popup differ in
  // this flag alone.
  EXPECT_FALSE(Panel<game::SponsorPopup>(PanelType::SponsorPopup)->isCoolingTime);
  // The popup is closed first, so finding it hidden below shows that the finished mission did not
  // open it again.
  game::UISystem::Instance().ClosePanel(PanelType::SponsorPopup);

  // A finished mission goes nowhere; the mission screen button opens the mission screen.
  m.isFinish = true;
  // The go-to button is hidden once the mission is finished, so its handler is called directly to
  // reach its own check.
  Strip()->UnMissionBtnBeClick();
  Seconds(0.3f);
  EXPECT_FALSE(Shown(PanelType::SponsorPopup));
  ASSERT_TRUE(Tap("MissionArea/MissionPopupBtn").pressed);
  EXPECT_TRUE(RunUntil([] { return Shown(PanelType::MissionPopup); }));
}

}  // namespace
