// Entering the game from the login screen, the entry's guard and offline offer, map switches,
// and the incident and tourist-wave schedulers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "engine/clock.h"
#include "facilities/game_event_logic.h"
#include "net/login_panel.h"
#include "park_scene_fixture.h"

using namespace game;
using parktest::kStep;

namespace {

// These tests play the game through the park fixture: start it, enter, step frames until the entry
// has finished, then read the managers, the player data and the panels. Entry takes many frames,
// so each test that triggers one waits for IsEnteringGame to turn false before judging the result.
// The scheduler tests plug fake events into GameEventLogics and set the counters a step or two
// from zero instead of waiting out whole minutes.
class GameEntryTest : public parktest::ParkSceneTest {
 protected:
  // The cast result is dereferenced directly, so the login panel must already exist; the caller
  // here first asserts that StartGame succeeded.
  static LoginPanel& Login() {
    return *dynamic_cast<LoginPanel*>(UISystem::Instance().GetDicPanel(PanelType::LoginPanel));
  }
  // Tells whether the panel is showing now, which differs from HasPanel: after an entry the login
  // mask still counts as a panel there but is no longer shown.
  static bool Shown(PanelType t) { return UISystem::Instance().CachedShown(t) != nullptr; }
};

// Records what the scheduler calls, with the frame it came in.
struct FakeIncident : GameEventBase {
  std::vector<std::string> calls;
  void OnGameEventBegin() override { calls.push_back("begin@" + std::to_string(eng::Time::frameCount())); }
  void OnGameEventUpdate() override { calls.push_back("update@" + std::to_string(eng::Time::frameCount())); }
};

// With revert set it calls back into MainManager from inside its own begin callback, so the
// manager must cope with the wave being withdrawn before its start call has returned.
struct FakeWave : GameGainEvent {
  std::vector<std::string> begun;
  bool revert = false;
  void OnGameGainEventBegin(const std::string& id) override {
    begun.push_back(id);
    if (revert) MainManager::Instance().OnRevertGameGain();
  }
};

TEST_F(GameEntryTest, TheStartButtonEntersOnlyWithTheAgreementTickedAndEveryShowingTicksIt) {
  ASSERT_TRUE(StartGame());
  LoginPanel& login = Login();
  ASSERT_NE(login.agreementToggle, nullptr);
  EXPECT_TRUE(login.agreementToggle->isOn()) << "the box is ticked when the screen shows";
  login.agreementToggle->Press();
  ASSERT_FALSE(login.agreementToggle->isOn());
  login.startGameButton->Press();
  Steps(10);
  EXPECT_FALSE(MM().IsEnteringGame());
  EXPECT_EQ(MapOrNull(), nullptr);
  EXPECT_TRUE(Shown(PanelType::TipsPanel)) << "the tip asks for the agreement";
  // Hiding and showing the panel again must tick the box that was just cleared, so an earlier
  // refusal does not carry over to the next showing.
  login.HidePanel();
  login.ShowPanel(nullptr);
  EXPECT_TRUE(login.agreementToggle->isOn());

  login.startGameButton->Press();
  EXPECT_TRUE(MM().IsEnteringGame());
  ASSERT_TRUE(RunUntil([] { return !MM().IsEnteringGame(); }, 600));
  EXPECT_NE(MapOrNull(), nullptr);
  EXPECT_TRUE(Shown(PanelType::MainPanel));
  EXPECT_FALSE(Shown(PanelType::LoginPanel));
  EXPECT_FALSE(Shown(PanelType::LoginMaskPopup));
  EXPECT_TRUE(UISystem::HasPanel(PanelType::LoginMaskPopup)) << "the login mask was opened";
  EXPECT_EQ(MM().currentMapIndex, 1);
}

TEST_F(GameEntryTest, EntriesRunOneAfterAnotherAndOnlyTheFirstInitialises) {
  ASSERT_TRUE(StartGame());
  auto& bus = EventService::Instance();
  MM().EnterGame();
  MM().EnterGame();  // a second download ends while the first entry is suspended
  MM().EnterGame();
  ASSERT_TRUE(RunUntil([] { return !MM().IsEnteringGame(); }, 1200));
  EXPECT_EQ(MM().EnterGameCount(), 2) << "waiting entries run once more, after the first";
  EXPECT_TRUE(MM().isInited);
  // Taken after the first entry as the baseline: an entry that initialised a second time would add
  // its listeners again and raise this count.
  const size_t scoreListeners = bus.ListenerCount(Events::onBaseResourceScoreNumChange);
  AMapObj* first = MapOrNull();
  ASSERT_NE(first, nullptr);
  // Counts over the pools instead of asking for the current map, because a map left active by an
  // overlapping entry would not show up as the one in front.
  int liveMaps = 0;
  for (ObjectPool* pool : PoolService::Instance().pools())
    for (auto& used : pool->usedList)
      if (used && used->GetComponent<AMapObj>()) ++liveMaps;
  EXPECT_EQ(liveMaps, 1);

  // Closed first, so that finding it shown afterwards proves the new entry opened it.
  UISystem::Instance().ClosePanel(PanelType::MainPanel);
  MM().EnterGame();
  ASSERT_TRUE(RunUntil([] { return !MM().IsEnteringGame(); }, 1200));
  EXPECT_EQ(bus.ListenerCount(Events::onBaseResourceScoreNumChange), scoreListeners) << "no second set of listeners";
  EXPECT_TRUE(Shown(PanelType::MainPanel)) << "the main screen opens again";
  EXPECT_NE(MapOrNull(), first) << "the map is entered again";
  EXPECT_FALSE(first->gameObject()->activeSelf());
}

TEST_F(GameEntryTest, TheOfflineRevenueIsOfferedFromScoreFiftyACapAndOneWholeMinuteAway) {
  ASSERT_TRUE(StartGame());
  struct Case {
    const char* what;
    int32_t score;
    int32_t cap;
    int64_t awayMs;
    bool unreadable;
    bool offered;
  };
  // Each refused row departs from the offered one in a single condition, so a failure names the
  // check that broke. The offered row stands last because the loop itself never closes the popup.
  const Case cases[] = {
      {"score 49", 49, 1, 60000, false, false},   {"no cap", 50, 0, 60000, false, false},
      {"59 s away", 50, 1, 59000, false, false},  {"unreadable start", 50, 1, 60000, true, false},
      {"offered", 50, 1, 60000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a whole second, so the stored start (whole seconds) is exactly awayMs back.
    eng::Clock::SetUtcNowMs((eng::Clock::UtcNowMs() / 1000 + 1) * 1000);
    Player().ResouceData->scoreNum = c.score;
    Player().offlineMaxTime = c.cap;
    Player().offlineStartTime =
        c.unreadable ? "not a time" : eng::Clock::Format(eng::Clock::FromUtcMs(eng::Clock::UtcNowMs() - c.awayMs));
    MM().EnterGame();
    ASSERT_TRUE(RunUntil([] { return !MM().IsEnteringGame(); }, 1200));
    EXPECT_EQ(Shown(PanelType::OfflineRevenuePopup), c.offered);
  }
}

TEST_F(GameEntryTest, SwitchingToTheMapInFrontDoesNothingAndABadMapIsRefused) {
  ASSERT_TRUE(StartGame() && EnterGame());
  AMapObj* front = MapOrNull();
  MM().EnterMap(1);
  MM().EnterMap(9);
  // Gives a switch that was wrongly started the frames it would need to replace the map.
  Steps(30);
  EXPECT_EQ(MapOrNull(), front);
  EXPECT_EQ(MM().currentMapIndex, 1);
  EXPECT_TRUE(eng::Log::Contains("no map 9"));
}

TEST_F(GameEntryTest, AnIncidentStartsAfter180CountedSecondsAndIsUpdatedFromItsFirstFrame) {
  ASSERT_TRUE(StartGame() && EnterGame());
  auto incident = std::make_shared<FakeIncident>();
  // Every id gets the same fake, so the test sees the start whichever incident the random pick
  // chooses.
  for (const auto& e : Player().gameEventDatas) GameEventLogics::Instance().RegisterGameEvent(e->id, incident);
  EXPECT_FALSE(MM().haveUnlockGameEvent);
  const float before = MM().gameEventCounter;
  Steps(64);
  EXPECT_EQ(MM().gameEventCounter, before) << "nothing unlocked, nothing counts";

  // Adds just the difference, which lands the score exactly on the unlock threshold and shows that
  // reaching it is enough.
  MM().AddScoreNum(Player().gameEventDatas[0]->unlockScore - Player().ResouceData->scoreNum);
  EXPECT_TRUE(MM().haveUnlockGameEvent);
  EXPECT_TRUE(MM().canCountGameEvent);
  Steps(64);
  EXPECT_FLOAT_EQ(MM().gameEventCounter, 179.0f);

  // Paused with no map in front and while a mini-game holds the counter.
  MapController::Instance().ExitMap();
  Steps(64);
  EXPECT_FLOAT_EQ(MM().gameEventCounter, 179.0f);
  ASSERT_TRUE(EnterGame());
  // Read again because counting may have resumed during the frames the entry took.
  const float entered = MM().gameEventCounter;
  MM().canCountGameEvent = false;
  Steps(64);
  EXPECT_FLOAT_EQ(MM().gameEventCounter, entered);
  MM().canCountGameEvent = true;

  // Two steps from zero: the first leaves one step on the counter and starts nothing, the second
  // uses it up and both begins and updates the incident.
  MM().gameEventCounter = 2 * kStep;
  Steps(1);
  EXPECT_TRUE(incident->calls.empty());
  Steps(1);
  ASSERT_EQ(incident->calls.size(), 2u);
  const std::string& begin = incident->calls[0];
  ASSERT_EQ(begin.rfind("begin@", 0), 0u);
  // The prefix "begin@" is six characters long, so substr(6) leaves the frame number to compare.
  EXPECT_EQ(incident->calls[1], "update@" + begin.substr(6)) << "updated in the frame it began";
  EXPECT_EQ(MM().currentGameEvent, incident);
  EXPECT_FLOAT_EQ(MM().gameEventCounter, 180.0f);
  Steps(3);
  EXPECT_EQ(incident->calls.size(), 5u) << "and every frame after";

  // An id without a logic object starts nothing; counting resumes from 180.
  MM().OnGameEventEnd();
  GameEventLogics::Instance().UnregisterAll();
  MM().gameEventCounter = kStep;
  Steps(1);
  EXPECT_EQ(MM().currentGameEvent, nullptr);
  EXPECT_TRUE(MM().canCountGameEvent);
  EXPECT_FLOAT_EQ(MM().gameEventCounter, 180.0f);
}

TEST_F(GameEntryTest, EverySecondHandledIncidentOffersHugeDiamondsAndUnhandledOnesDoNotCount) {
  ASSERT_TRUE(StartGame() && EnterGame());
  // Closes the popup after reading it, so each call reports a fresh offer and not one left from
  // the call before.
  auto offered = [] {
    Steps(10);
    const bool shown = Shown(PanelType::HugeDiamondsPopup);
    UISystem::Instance().ClosePanel(PanelType::HugeDiamondsPopup);
    return shown;
  };
  MM().OnGameEventFinish();
  EXPECT_FALSE(offered());
  MM().OnGameEventFinish();
  EXPECT_TRUE(offered());
  MM().OnGameEventFinish();
  EXPECT_FALSE(offered());
  MM().OnGameEventEnd();
  EXPECT_FALSE(offered());
  MM().OnGameEventFinish();
  EXPECT_TRUE(offered()) << "the end in between neither counts nor resets";
}

TEST_F(GameEntryTest, APickTakesEitherKindWithHalfTheChanceWhateverTheListSizes) {
  ASSERT_TRUE(StartGame());
  auto record = [](const char* id, int type) {
    auto e = std::make_shared<GameEventData>();
    e->id = id;
    e->eventType = type;
    return e;
  };
  MM().unlockedTypeOneGameEventDatas.clear();
  MM().unlockedTypeTwoGameEventDatas = {record("1002", 2), record("1004", 2), record("1005", 2)};
  // With one list empty the pick must fall back to the other kind every time, not return null for
  // half the draws.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(MM().CheckAndRunGameEvent()->eventType, 2);
  MM().unlockedTypeOneGameEventDatas = {record("1001", 1)};
  int typeOne = 0;
  const int picks = 4000;
  for (int i = 0; i < picks; ++i) typeOne += MM().CheckAndRunGameEvent()->eventType == 1 ? 1 : 0;
  // For a fair choice over 4000 picks the standard deviation is about 0.008, so 0.04 allows
  // roughly five of them. Drawing evenly from the four records would give 0.25 and fail clearly.
  EXPECT_NEAR(static_cast<double>(typeOne) / picks, 0.5, 0.04);
  MM().unlockedTypeTwoGameEventDatas.clear();
  MM().unlockedTypeOneGameEventDatas.clear();
  EXPECT_EQ(MM().CheckAndRunGameEvent(), nullptr);
}

TEST_F(GameEntryTest, TheWaveCounterRunsOnlyAtThirtyFramesPerSecondAndARevertPicksAgain) {
  ASSERT_TRUE(StartGame() && EnterGame());
  Map().updateInterval = 1e9f;  // the rate stays what the test sets
  auto wave = std::make_shared<FakeWave>();
  GameEventLogics::Instance().gameGainEventBase = wave;
  MM().AddScoreNum(Player().gameGainEventDatas[0]->unlockScore - Player().ResouceData->scoreNum);
  ASSERT_TRUE(MM().haveUnlockGameGainEvent);
  // The limit is inclusive: 29.9 leaves the counter at 600, while 30.0 lets 64 steps take one
  // second off it.
  MM().fps = 29.9f;
  Steps(64);
  EXPECT_FLOAT_EQ(MM().gameGainEventCounter, 600.0f);
  MM().fps = 30.0f;
  Steps(64);
  EXPECT_FLOAT_EQ(MM().gameGainEventCounter, 599.0f);
  MM().gameGainEventCounter = kStep;
  Steps(1);
  ASSERT_EQ(wave->begun.size(), 1u);
  EXPECT_EQ(wave->begun[0], MM().currentGameGainEventData->id);
  EXPECT_EQ(MM().currentGameGainEvent, wave);
  EXPECT_FALSE(MM().canCountGameGainEvent);
  EXPECT_FLOAT_EQ(MM().gameGainEventCounter, 600.0f);
  Steps(64);
  EXPECT_EQ(wave->begun.size(), 1u) << "nothing counts while a wave runs";
  // Entering a map while the wave runs begins it again there.
  eng::Task<void> entry = MapController::Instance().EnterMap(Map().currentMapData);
  ASSERT_TRUE(RunUntil([&] { return entry.IsDone(); }, 200));
  EXPECT_EQ(wave->begun.size(), 2u);
  // An entry can put a different map object in front, so the interval is pushed out again;
  // otherwise the measured rate could replace the one set below.
  Map().updateInterval = 1e9f;

  // A wave whose tourist types the player lacks reverts; the next counted frame picks again.
  MM().OnGameGainEventEnd();
  wave->revert = true;
  MM().fps = 30.0f;
  MM().gameGainEventCounter = kStep;
  Steps(1);
  // Two begins came from the first wave and its re-entry; this third one reverts at once, which is
  // why no current wave remains.
  EXPECT_EQ(wave->begun.size(), 3u);
  EXPECT_EQ(MM().currentGameGainEvent, nullptr);
  // A single step is enough for the next pick, so a revert does not cost another 600 seconds.
  Steps(1);
  EXPECT_EQ(wave->begun.size(), 4u);
  // The retry obeys the frame rate limit too: below 30 the reverting wave is not begun again.
  MM().fps = 29.0f;
  Steps(3);
  EXPECT_EQ(wave->begun.size(), 4u);
}

}  // namespace
