// The tutorial manager: the record, the unlock rules at their thresholds, the start order, the
// finish and the clean end of a chain that cannot go on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "app/ui_system.h"
#include "economy/economy_fixture.h"
#include "economy/score_unlock_system.h"
#include "engine/log.h"
#include "tutorial/guide_system.h"

namespace {

using game::GuideSystem;
using game::GuideType;
using T = GuideType;

// Stands in for a tutorial class: writes its start and its own end into a shared log.
class FakeGuide : public game::IGuide {
 public:
  // The log is borrowed, not owned. Each fake writes into the one vector it was given, so entries
  // of different tutorials and the uploads between them can be compared as one sequence.
  FakeGuide(GuideType t, std::vector<std::string>* log) : type_(t), log_(log) {}
  void StartGuide() override { log_->push_back(std::string("start ") + game::GuideTypeName(type_)); }
  void EndGuide() override {
    // The state is read at the moment of the call, so the line tells whether the finish was stored
    // before the tutorial's own end (3) or the tutorial is still pending (2).
    log_->push_back(std::string("own end ") + game::GuideTypeName(type_) + " state " +
                    std::to_string(GuideSystem::Instance().State(type_)));
    // The hook runs after the line is written, so whatever it raises is logged behind "own end".
    if (onEnd) onEnd();
  }
  std::function<void()> onEnd;

 private:
  GuideType type_;
  std::vector<std::string>* log_;
};

class GuideSystemTest : public econ_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    recorder_ = std::make_unique<econ_test::EventRecorder>();
    // Uploads are logged with the states as they are when the event is raised. A state changed
    // after its upload would therefore show up as a wrong digit string.
    recorder_->onRaise = [this](const std::string& name) {
      if (name == game::Events::CallGuideUpdate) log.push_back("upload " + States());
    };
    // The factory is the seam between the manager and the real tutorial classes. A null result
    // means the type has no chain to run, which the priority test uses through the missing set.
    GuideSystem::Instance().createGuide = [this](GuideType t) -> std::unique_ptr<game::IGuide> {
      if (missing.count(t)) return nullptr;
      auto g = std::make_unique<FakeGuide>(t, &log);
      // The hook is copied into the tutorial when it is created. A test that needs it must set
      // onOwnEnd before the tutorial starts, and later changes reach the next tutorial made.
      g->onEnd = onOwnEnd;
      return g;
    };
  }
  void TearDown() override {
    // The recorder was made after the base set-up, so it is released before the base tear-down.
    recorder_.reset();
    EconomyTest::TearDown();
  }

  // The ten states in type order, as "2111111111".
  static std::string States() {
    std::string s;
    // Types count from 1, so digit n of the string is type n. The states used here are 1 for not
    // unlocked, 2 for pending and 3 for finished.
    for (int i = 1; i <= game::kGuideTypeCount; ++i) s += std::to_string(GuideSystem::Instance().State(GuideType(i)));
    return s;
  }
  static void SetStates(const std::string& s) {
    // The digits go straight into the record: no event, no upload and no clamping, so a case can
    // also store a state such as 4 or 0. The string needs one digit for each type, and the record
    // must exist.
    auto& g = *econ_test::Player().guideData;
    for (int i = 1; i <= game::kGuideTypeCount; ++i) g.*game::GuideField(GuideType(i)) = s[i - 1] - '0';
  }
  // The main screen counts as created once (the unlock rules wait for it).
  void CacheMainPanel() {
    mainPanel_ = eng::GameObject::Create("MainPanel");
    // A plain panel is put in the cache under the main screen's type. The unlock rules look for
    // that entry, so the real screen need not be built.
    game::UISystem::Instance().CachePanel(game::PanelType::MainPanel,
                                          mainPanel_->AddComponent<game::PlainPanel>("MainPanel"));
  }
  static void Mission(const std::string& id) {
    // The id is stored before the event is raised, because the listeners read the record and get
    // no id with the event.
    econ_test::Player().missionData->currentID = id;
    game::EventService::Instance().CallEvent(game::Events::onCurrentMissionChange);
  }
  static void Score(int32_t score) {
    // This sets the total rather than adding to it, so a case can land exactly on a threshold.
    econ_test::Res().scoreNum = score;
    game::EventService::Instance().CallEvent(game::Events::onBaseResourceScoreNumChange);
  }
  static void ScoreRows(std::vector<std::pair<int32_t, int32_t>> needAndType) {
    auto& rows = game::ScoreUnlockSystem::Instance().scoreUnlockConfigDataList;
    // The rows replace the loaded table, so the thresholds of a case depend on nothing but its own
    // pairs.
    rows.clear();
    for (auto [need, type] : needAndType) rows.push_back({"r", need, type});
  }

  std::vector<std::string> log;
  std::set<GuideType> missing;  // types whose class the factory does not make
  std::function<void()> onOwnEnd;

 private:
  std::unique_ptr<econ_test::EventRecorder> recorder_;
  eng::GameObject* mainPanel_ = nullptr;
};

TEST_F(GuideSystemTest, ANewRecordIsAllNotUnlockedAndTheFirstEntryPendsOnlyWithTutorialsOn) {
  struct Case {
    bool openGuide;
    const char* states;
    std::vector<std::string> log;
  };
  // With tutorials on, type 1 goes from 1 to 2 in the new record, and the single upload already
  // carries the 2. With them off the record is still made, but nothing pends and nothing is sent.
  const Case cases[] = {{true, "2111111111", {"upload 2111111111"}}, {false, "1111111111", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openGuide);
    game::GameSetting::openGuide = c.openGuide;
    econ_test::Player().guideData = nullptr;
    log.clear();
    GuideSystem::Instance().CreateOriData();
    ASSERT_TRUE(econ_test::Player().guideData);
    EXPECT_EQ(States(), c.states);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(GuideSystemTest, AReceivedRecordIsClampedAndListensOnceHoweverOftenItComes) {
  struct Case {
    std::vector<int32_t> states;
    const char* after;
    size_t missionListeners, scoreListeners;  // the tutorial system's, after two records
    int uploads;
  };
  // In the last row 0 and -5 are raised to 1 and 4 and 99 lowered to 3, and then type 1 pends,
  // which gives 2133321333. Type 2 at 1 still needs the mission listener and type 7 at 1 the score
  // listener. A record with nothing left to unlock by a rule adds no listener.
  const Case cases[] = {
      {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, "3333333333", 0, 0, 0},
      {{3, 3, 3, 3, 3, 1, 3, 3, 3, 3}, "3333313333", 0, 1, 0},
      {{3, 1, 3, 3, 3, 3, 3, 3, 3, 3}, "3133333333", 1, 0, 0},
      {{0, -5, 4, 99, 3, 2, 1, 3, 3, 3}, "2133321333", 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    // A fresh game whose new player made no record yet.
    game::SingletonRegistry::ResetAll();
    game::GameSetting::loginType = game::LoginType::local;
    game::ConfigService::Instance().LoadAll(game::config::FolderTextSource(IDLEPARK_ASSET_DIR));
    // Tutorials are off while the data manager starts and on again before the records arrive, so
    // the uploads counted below come from the two records.
    game::GameSetting::openGuide = false;
    game::DataManager::Instance().OnInit();
    game::GameSetting::openGuide = true;
    econ_test::EventRecorder recorder;
    auto& bus = game::EventService::Instance();
    // The counts are taken after the recorder exists, and the checks compare differences, so
    // listeners of other systems do not matter.
    const size_t missionBefore = bus.ListenerCount(game::Events::onCurrentMissionChange);
    const size_t scoreBefore = bus.ListenerCount(game::Events::onBaseResourceScoreNumChange);
    int uploads = 0;
    recorder.onRaise = [&](const std::string& n) { uploads += n == game::Events::CallGuideUpdate; };
    // The second round hands over a new record object with the same states. It must replace the
    // first without adding a second listener.
    for (int round = 0; round < 2; ++round) {
      auto g = std::make_shared<game::GuideData>();
      for (int i = 1; i <= game::kGuideTypeCount; ++i) (*g).*game::GuideField(GuideType(i)) = c.states[i - 1];
      GuideSystem::Instance().OnReceiveGuideData(g);
    }
    EXPECT_EQ(States(), c.after);
    EXPECT_EQ(bus.ListenerCount(game::Events::onCurrentMissionChange) - missionBefore, c.missionListeners);
    EXPECT_EQ(bus.ListenerCount(game::Events::onBaseResourceScoreNumChange) - scoreBefore, c.scoreListeners);
    EXPECT_EQ(uploads, c.uploads) << "a first-entry 0 reads as 1, so each record unlocks it";
  }
}

TEST_F(GuideSystemTest, MissionIdsUnlockInRuleOrderAndStartTheFirstByPriority) {
  CacheMainPanel();
  struct Case {
    const char* id;
    std::vector<std::string> log;
  };
  // The thresholds add up: 1011 also unlocks what 1005 does. Types 2, 3, 5 and 8 are unlocked in
  // that order with one upload each, and the start comes once, after the last of them. An id must
  // be a number as a whole, so 1011x unlocks nothing.
  const Case cases[] = {
      {"1004", {}},
      {"1005", {"upload 3211111111", "start EmployeeSystemGuide"}},
      {"1011",
       {"upload 3211111111", "upload 3221111111", "upload 3221211111", "start EmployeeSystemGuide"}},
      {"1087",
       {"upload 3211111111", "upload 3221111111", "upload 3221211111", "upload 3221211211",
        "start EmployeeSystemGuide"}},
      {"1011x", {}},
      {"", {}},
      {"99999999999", {}},  // out of the 32-bit range: no rule applies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The case before may have left a tutorial running, and nothing starts while one runs.
    GuideSystem::Instance().currentGuide.reset();
    SetStates("3111111111");
    // A score of 0 keeps the score rules out, so the uploads come from the mission id alone.
    econ_test::Res().scoreNum = 0;
    log.clear();
    Mission(c.id);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(GuideSystemTest, ScoreRulesAndScoreUnlockRowsUnlockAtTheirThresholdsAndOnce) {
  CacheMainPanel();
  struct Case {
    int32_t score;
    std::vector<std::pair<int32_t, int32_t>> rows;  // (needScore, unlockType)
    const char* states;
    int uploads;
  };
  // Score 120 unlocks type 10 and 315 adds type 9, with the value just below each left out. In the
  // last case all four rows are reached, but they unlock just types 4 and 6, hence two uploads.
  const Case cases[] = {
      {119, {}, "3111111111", 0},
      {120, {}, "3111111112", 1},
      {314, {}, "3111111112", 1},
      {315, {}, "3111111122", 2},
      {50, {{50, 7}, {40, 7}}, "3111112111", 1},  // two reached rows of one type: one unlock
      {49, {{50, 7}}, "3111111111", 0},
      {60, {{10, 2}, {20, 5}, {30, 1}, {60, 3}}, "3112121111", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    ScoreRows(c.rows);
    game::GameSetting::openGuide = true;
    // A tutorial in the running place blocks every start, so the log holds uploads and its size is
    // their number.
    GuideSystem::Instance().currentGuide = std::make_unique<FakeGuide>(T::Null, &log);  // nothing starts
    SetStates("3111111111");
    log.clear();
    Score(c.score);
    EXPECT_EQ(States(), c.states);
    EXPECT_EQ(static_cast<int>(log.size()), c.uploads);
  }
}

TEST_F(GuideSystemTest, NoRuleAppliesBeforeTheMainScreenWasCreated) {
  SetStates("3111111111");
  Mission("1087");
  Score(1000);
  EXPECT_EQ(States(), "3111111111");
  EXPECT_TRUE(log.empty());
  CacheMainPanel();
  Score(1000);
  // The score event alone also unlocks types 2, 3, 5 and 8, because the id 1087 stored earlier is
  // checked in the same pass. Nothing was lost by the events that came too early.
  EXPECT_EQ(States(), "3221211222");
}

TEST_F(GuideSystemTest, ThePendingTutorialThatStartsFollowsThePriorityOrder) {
  struct Case {
    const char* states;
    bool openLevel;
    std::set<GuideType> missing;
    const char* started;  // null: none
  };
  // The order is not the numeric one. With types 7 to 10 pending, type 10 (hospitality) goes
  // first, and once it is out of the way 7, 8 and 9 follow as stall, cultivate and map. States
  // other than 2 are not picked.
  const Case cases[] = {
      {"2222222222", true, {}, "FirstEnterGameGuide"},
      {"3222222222", true, {}, "EmployeeSystemGuide"},
      {"3322222222", true, {}, "AdvertisingSystemGuide"},
      {"3332222222", true, {}, "WelfareSystemGuide"},
      {"3333222222", true, {}, "AmbienceSystemGuide"},
      {"3333322222", true, {}, "QuickSpotSystemGuide"},
      {"3333322222", false, {}, "HospitalityGuide"},  // the mini-game waits while it is off
      {"3333332222", true, {}, "HospitalityGuide"},
      {"3333332221", true, {}, "StallSystemGuide"},
      {"3333333221", true, {}, "CultivateSystemGuide"},
      {"3333333321", true, {}, "MapSystemGuide"},
      {"1111111111", true, {}, nullptr},
      {"3333333333", true, {}, nullptr},
      {"4000000000", true, {}, nullptr},
      {"3222222222", true, {T::EmployeeSystemGuide}, "AdvertisingSystemGuide"},  // no chain: passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.states) + (c.openLevel ? "" : " openLevel off"));
    auto& guide = GuideSystem::Instance();
    // Both the running tutorial and the flag are cleared, so the flag checked below was set by
    // this pick.
    guide.currentGuide.reset();
    guide.startGuideFlag = false;
    game::GameSetting::openLevel = c.openLevel;
    missing = c.missing;
    SetStates(c.states);
    log.clear();
    guide.CheckCanStartGuide();
    EXPECT_EQ(log, c.started ? std::vector<std::string>{std::string("start ") + c.started} : std::vector<std::string>{});
    EXPECT_EQ(guide.startGuideFlag, c.started != nullptr);
    EXPECT_EQ(guide.runningType() != T::Null, c.started != nullptr);
    // While one runs, nothing else starts.
    log.clear();
    guide.CheckCanStartGuide();
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(GuideSystemTest, NothingStartsWithTutorialsOffOrWithoutARecord) {
  SetStates("2222222222");
  game::GameSetting::openGuide = false;
  GuideSystem::Instance().CheckCanStartGuide();
  game::GameSetting::openGuide = true;
  // The switch is back on here, so the missing record alone has to stop the start.
  econ_test::Player().guideData = nullptr;
  GuideSystem::Instance().CheckCanStartGuide();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(GuideSystem::Instance().currentGuide);
}

TEST_F(GuideSystemTest, EndGuideFinishesAndUploadsBeforeTheTutorialsOwnEventsWhichStartNothing) {
  CacheMainPanel();
  auto& guide = GuideSystem::Instance();
  SetStates("2111111111");
  // The id is stored without its event, so the employee tutorial stays locked until the end hook
  // raises it.
  econ_test::Player().missionData->currentID = "1005";
  // The tutorial's own events run the unlock rules: they unlock, but start nothing.
  onOwnEnd = [] { game::EventService::Instance().CallEvent(game::Events::onCurrentMissionChange); };
  guide.CheckCanStartGuide();
  ASSERT_EQ(guide.runningType(), T::FirstEnterGameGuide);
  eng::Log::StartCapture();
  log.clear();
  guide.EndGuide(T::FirstEnterGameGuide);
  // The finish is stored and sent first, so the tutorial's own end sees 3. The hook then unlocks
  // type 2, and the absence of a start line shows that the ending tutorial still holds the place.
  EXPECT_EQ(log, (std::vector<std::string>{"upload 3111111111", "own end FirstEnterGameGuide state 3",
                                           "upload 3211111111"}));
  bool logged = false;
  for (const auto& e : eng::Log::Entries()) logged |= e.text == "结束指引：FirstEnterGameGuide";
  eng::Log::StopCapture();
  EXPECT_TRUE(logged);
  EXPECT_FALSE(guide.currentGuide);
  EXPECT_FALSE(guide.startGuideFlag);
  // With none running: the state and its upload, nothing else.
  log.clear();
  // Type 4 goes from 1 straight to 3 without ever having pended or run.
  guide.EndGuide(T::WelfareSystemGuide);
  EXPECT_EQ(log, std::vector<std::string>{"upload 3213111111"});
  log.clear();
  // The null type and 11 lie outside the range 1 to 10. They change no state and send nothing.
  guide.ChangeGuideStateToFinish(T::Null);
  guide.ChangeGuideStateToFinish(GuideType(11));
  EXPECT_TRUE(log.empty());
}

TEST_F(GuideSystemTest, AChainThatCannotGoOnEndsUnfinishedWithNoBlockerLeftAndIsNotPickedAgainBeforeTheNextStart) {
  auto& guide = GuideSystem::Instance();
  // Types 1 and 3 are pending, so one is left to pick after the first is given up.
  SetStates("2121111111");
  guide.CheckCanStartGuide();
  ASSERT_EQ(guide.runningType(), T::FirstEnterGameGuide);
  guide.firstGuide5Flag = guide.welfareGuideFlag = guide.guideMaskFlag = true;
  eng::GameObject* waiting = eng::GameObject::Create("Waiting");
  eng::GameObject* mask = eng::GameObject::Create("GuideMask");
  guide.currentGuideObj = waiting;
  guide.guideMask = mask;
  // Its own end events run the unlock rules while it still counts as running: nothing starts.
  onOwnEnd = [&] { guide.CheckCanStartGuide(); };
  log.clear();
  guide.AbortGuide("test");
  // One frame passes before the lookups by name, so objects that are removed at the end of a frame
  // are gone too.
  eng::Application::Get().Step(1.0f / 60);
  EXPECT_FALSE(guide.firstGuide5Flag || guide.welfareGuideFlag || guide.guideMaskFlag);
  EXPECT_EQ(eng::GameObject::FindAny("Waiting"), nullptr);
  EXPECT_EQ(eng::GameObject::FindAny("GuideMask"), nullptr);
  // Still pending, so no progress upload; its own events send what it held back.
  EXPECT_EQ(log, std::vector<std::string>{"own end FirstEnterGameGuide state 2"});
  EXPECT_EQ(States(), "2121111111");
  EXPECT_FALSE(guide.currentGuide);
  EXPECT_FALSE(guide.startGuideFlag);
  // The mark is kept per type and apart from the record: the state is still 2, yet the type is
  // passed over.
  EXPECT_TRUE(guide.SetAside(T::FirstEnterGameGuide));
  EXPECT_FALSE(guide.SetAside(T::AdvertisingSystemGuide));
  // The next pick passes over it; once the other one is given up too, nothing is left to start.
  onOwnEnd = nullptr;
  log.clear();
  guide.CheckCanStartGuide();
  ASSERT_EQ(guide.runningType(), T::AdvertisingSystemGuide);
  guide.AbortGuide("test");
  // Both pending types are now set aside. Asking twice must neither start one of them again nor
  // add to the log.
  guide.CheckCanStartGuide();
  guide.CheckCanStartGuide();
  EXPECT_EQ(guide.runningType(), T::Null);
  EXPECT_EQ(log, (std::vector<std::string>{"start AdvertisingSystemGuide", "own end AdvertisingSystemGuide state 2"}));
  // A new start replays the first pending one from its start.
  log.clear();
  // Initialising drops the marks but not the states, so type 1, still at 2, can be picked again.
  guide.InitSystem();
  EXPECT_FALSE(guide.SetAside(T::FirstEnterGameGuide));
  guide.CheckCanStartGuide();
  EXPECT_EQ(log, std::vector<std::string>{"start FirstEnterGameGuide"});
}

}  // namespace
