// The tourist wave: its start on the map in front, the spawner's pace, rate gate and tourists, the
// line quota and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "facilities/game_gain_event.h"
#include "facilities/game_gain_event_system.h"
#include "incident_fixture.h"
#include "minigame/level_controller.h"

using namespace game;
using namespace inctest;

namespace {

// Begin plays the scheduler's part: it puts a wave record and the one wave object into the main
// manager and starts the wave, after which the tests step frames. The wave takes over the map's
// current spawner, sends flagged tourists, and hands back to the normal spawner when it ends.
// Managers, map and player data are shared singletons, so StartGame or QuietPark must run before
// the helpers that read them. Waves are numbered, and the number ties tourists to their record on
// the map.
class WaveTest : public IncidentTest {
 protected:
  static GameGainEvent& Wave() { return *GameGainEventSystem::Instance().gameGainEventBase; }
  // A wave record whose tourist types are the given ids.
  static std::shared_ptr<GameGainEventData> WaveRecord(std::vector<std::string> types, int32_t touristNum) {
    // The player's record is copied, so changing types and quota here leaves the player's own data
    // as it was.
    auto r = std::make_shared<GameGainEventData>(*Player().gameGainEventDatas[0]);
    r->touristType = std::move(types);
    r->touristNum = touristNum;
    return r;
  }
  // Starts the first wave row with its tourist types and quota replaced, as the scheduler does.
  static void Begin(std::vector<std::string> types, int32_t touristNum) {
    // The config row gets the same types and quota as the record, so both sources agree. The types
    // are copied here because the record below takes them by move.
    for (auto& row : ConfigService::Instance().gameGainConfig->dataList)
      if (row.id == Player().gameGainEventDatas[0]->id) {
        row.touristType = types;
        row.touristNum = touristNum;
      }
    MainManager& mm = MM();
    mm.currentGameGainEventData = WaveRecord(std::move(types), touristNum);
    // These fields must be in place before the begin call, which goes through the current event
    // and takes its id from the current record. Counting is off while the wave runs; the tests
    // expect it back on afterwards.
    mm.haveUnlockGameGainEvent = true;
    mm.canCountGameGainEvent = false;
    mm.currentGameGainEvent = GameGainEventSystem::Instance().gameGainEventBase;
    mm.currentGameGainEvent->OnGameGainEventBegin(mm.currentGameGainEventData->id);
  }
  static std::string OwnedType() { return Player().tourisDatas[0]->id; }
  // Selection is by flag, so a wave tourist that has become ordinary drops out of this list even
  // while it still walks. Tests that follow such tourists keep an earlier list.
  static std::vector<TourisObjBase*> WaveWalkers() {
    std::vector<TourisObjBase*> out;
    for (auto& t : Map().tourisObjs)
      if (t && t->isGameGainEventTouris) out.push_back(t.get());
    return out;
  }
  static GameGainTourisObjCreater& Spawner() { return *Wave().gameGainTourisObjCreater; }
  // The end of a wave shows as a null current event.
  static bool WaveRuns() { return MM().currentGameGainEvent != nullptr; }
  // Holds the published frame rate where the test puts it.
  static void HoldFps(float fps) {
    // The huge interval keeps the map from publishing a measured rate over the one set here.
    Map().updateInterval = 1e9f;
    MM().fps = fps;
  }
};

TEST_F(WaveTest, StartUpHandsTheOneWaveToTheSchedulerAndRecordsStartLocked) {
  ASSERT_TRUE(StartGame());
  auto& sys = GameGainEventSystem::Instance();
  ASSERT_NE(sys.gameGainEventBase, nullptr);
  EXPECT_EQ(GameEventLogics::Instance().gameGainEventBase, sys.gameGainEventBase);
  // There is only one wave object, so any id leads to it.
  EXPECT_EQ(sys.GetGameGainEventLogicByID("anything"), sys.gameGainEventBase);
  const auto records = sys.CreateOriGameGainEventData();
  ASSERT_EQ(records.size(), sys.gameGainConfigDatas.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]->touristType, sys.gameGainConfigDatas[i].touristType);
    EXPECT_FALSE(records[i]->isUnlock);
  }
}

TEST_F(WaveTest, AWaveOfNoOwnedTypeRevertsAtOnceWithoutBannerOrSpawner) {
  ASSERT_TRUE(QuietPark());
  // A value other than zero, so that the reset checked below is visible.
  MM().gameGainEventCounter = 300;
  Begin({"no-such-tourist", "9999"}, 5);
  // Checked before any frame is stepped: the wave must already be over when the begin call
  // returns.
  EXPECT_FALSE(WaveRuns());
  EXPECT_TRUE(MM().canCountGameGainEvent);
  EXPECT_FLOAT_EQ(MM().gameGainEventCounter, 0.0f) << "the next counted frame draws again";
  // A few frames give a late banner or spawner the chance to appear before their absence is
  // checked.
  Steps(5);
  EXPECT_EQ(UISystem::Instance().CachedShown(PanelType::GameGainPopup), nullptr);
  EXPECT_EQ(Map().currentTourisObjCreater, Map().normalTourisObjCreater);
  EXPECT_TRUE(eng::Log::Contains("进入游戏增益事件："));
}

TEST_F(WaveTest, AWaveShowsItsBannerThenSendsThirtyTwoFastHeavyTouristsToTheFirstTwoEntrancesAndEnds) {
  ASSERT_TRUE(QuietPark());
  // Read before Begin, because starting the wave raises the number by one.
  const int32_t waveNumber = MM().gameGainNum + 1;
  // With nobody joining, the quota of 40 isn't used up and the tourists keep their wave flag,
  // speed and mass for the checks below.
  Line(1).canEnter = false;  // the wave stays on the paths
  // The normal spawner is set running first; otherwise finding it paused later would prove
  // nothing.
  Map().normalTourisObjCreater->ReStart();
  Begin({OwnedType(), OwnedType()}, 40);
  ASSERT_TRUE(RunUntil([] { return Map().currentTourisObjCreater == Wave().gameGainTourisObjCreater; }));
  auto* banner = dynamic_cast<GameGainPopup*>(UISystem::Instance().CachedShown(PanelType::GameGainPopup));
  ASSERT_NE(banner, nullptr) << "the banner is up before the spawner starts";
  EXPECT_EQ(banner->nameText->text, MM().currentGameGainEventData->name);
  EXPECT_EQ(banner->desText->text, MM().currentGameGainEventData->describe);
  EXPECT_FALSE(Map().normalTourisObjCreater->canCreate) << "the normal spawner pauses";
  EXPECT_EQ(MM().gameGainNum, waveNumber);
  ASSERT_EQ(Map().gainTouristDic.count(waveNumber), 1u);
  EXPECT_EQ(Map().gainTouristDic[waveNumber]->targetNum, 40);

  std::set<TourisObjBase*> seen;
  ASSERT_TRUE(RunUntil(
      [&] {
        // Collected on every poll; the set counts a tourist once however often it is seen.
        for (auto* t : WaveWalkers()) seen.insert(t);
        return !WaveRuns();
      },
      20 * kSecond));
  EXPECT_EQ(Spawner().spawnsStarted, 32);
  // The wave ends once its last spawn has started, not finished. Waiting for the pending ones and
  // collecting again brings in the last arrivals.
  ASSERT_TRUE(RunUntil([] { return Spawner().pendingSpawns == 0; }));
  for (auto* t : WaveWalkers()) seen.insert(t);
  EXPECT_EQ(seen.size(), 32u);
  for (auto* t : seen) {
    EXPECT_EQ(t->key, waveNumber);
    // Ordinary tourists have speed 30 and mass 5, as the quota test shows; the wave's have 90 and
    // 15.
    EXPECT_FLOAT_EQ(t->moveSpeed, 90);
    EXPECT_EQ(t->mass(), 15);
    eng::Transform* enter = t->transform()->parent();
    EXPECT_TRUE(enter == Map().normalEnters[0] || enter == Map().normalEnters[1]) << enter->gameObject()->name();
    // The walk ends where it began: the last target has the same x and y as the entrance the
    // tourist hangs under.
    EXPECT_EQ(t->targetPositions.back().xy(), enter->position().xy());
  }
  EXPECT_EQ(Map().gainTouristDic[waveNumber]->gainTourists.size(), 32u);
  // Ended: the normal spawner runs again and the scheduler counts.
  EXPECT_EQ(Map().currentTourisObjCreater, Map().normalTourisObjCreater);
  EXPECT_TRUE(Map().normalTourisObjCreater->canCreate);
  EXPECT_TRUE(MM().canCountGameGainEvent);
  EXPECT_TRUE(eng::Log::Contains("结束游戏增益事件"));
  EXPECT_FALSE(banner->isShow) << "the banner hid itself after 2.5 s";
}

TEST_F(WaveTest, TheSpawnerPausesBelowThirtyFramesASecondAndResumesWhereItStopped) {
  ASSERT_TRUE(QuietPark());
  LevelController::Instance().levelFlag = true;  // no banner to wait for
  Begin({OwnedType()}, 5);
  // Stopping partway leaves spawns still to come, so a count that stands still can only mean a
  // pause.
  ASSERT_TRUE(RunUntil([] { return Spawner().spawnsStarted >= 3; }));
  EXPECT_EQ(UISystem::Instance().CachedShown(PanelType::GameGainPopup), nullptr) << "no banner in the mini-game";
  // 29.5 is just below the limit and 30 exactly on it, so the pair shows that 30 itself lets the
  // spawner run.
  HoldFps(29.5f);
  const int made = Spawner().spawnsStarted;
  Steps(3 * kSecond);
  EXPECT_EQ(Spawner().spawnsStarted, made);
  HoldFps(30);
  Steps(kSecond);
  EXPECT_GT(Spawner().spawnsStarted, made);
}

TEST_F(WaveTest, TheFirstQuotaOfWaveTouristsToJoinALinePayMoreAndTheRestBecomeOrdinary) {
  ASSERT_TRUE(QuietPark());
  Line(1).canWork = false;
  LevelController::Instance().levelFlag = true;
  Begin({OwnedType()}, 2);
  // Four walkers are the least that works: two fill the quota, and at least two remain to become
  // ordinary.
  ASSERT_TRUE(RunUntil([] { return WaveWalkers().size() >= 4; }, 10 * kSecond));
  // No new wave tourists may appear once the list is taken, or the checks on the rest would miss
  // them.
  Spawner().Stop();
  const int32_t key = MM().gameGainNum;
  GameGainTouristData& data = *Map().gainTouristDic.at(key);
  const size_t listeners = EventService::Instance().ListenerCount(Events::onGameGainEventTourisEnterLine);
  ASSERT_GE(listeners, 1u);
  std::vector<TourisObjBase*> w = WaveWalkers();
  ALineObjectBase& line = Line(1);
  for (int i = 0; i < 2; ++i) {
    TourisObjBase* t = w[static_cast<size_t>(i)];
    // The tourist is held still and placed just below the line's check point, and the check is
    // called directly, so joining doesn't depend on its walk.
    t->canMove = false;
    t->myRigidbody->SetPosition(line.checkEnterPoint->position().xy() + eng::Vec2{0, -0.2f});
    line.CheckAndEnterTourist();
    ASSERT_TRUE(t->haveLine) << i;
    // Moving it to its slot clears the check point for the next one.
    t->myRigidbody->SetPosition(line.Slot(i));
    EXPECT_TRUE(t->isGameGainEventTouris) << "a joining wave tourist keeps its flag";
    EXPECT_FLOAT_EQ(t->moveSpeed, 30);
    // The quota counts down as the joined count rises: 2 becomes 1 and then 0, while enterLineNum
    // goes 1, 2.
    EXPECT_EQ(data.targetNum, 1 - i);
    EXPECT_EQ(Wave().enterLineNum, i + 1);
  }
  // Filling the quota converts everyone left over at once: flag off, speed from 90 to 30, mass
  // from 15 to 5. The list from before the joins is used because WaveWalkers() would no longer
  // return them.
  for (size_t i = 2; i < w.size(); ++i) {
    EXPECT_FALSE(w[i]->isGameGainEventTouris) << i;
    EXPECT_FLOAT_EQ(w[i]->moveSpeed, 30);
    EXPECT_EQ(w[i]->mass(), 5);
  }
  EXPECT_EQ(EventService::Instance().ListenerCount(Events::onGameGainEventTourisEnterLine), listeners - 1)
      << "the wave stops listening once its quota joined";
}

TEST_F(WaveTest, EnteringAMapWhileTheWaveSpawnsStartsItOverThereWithANewNumber) {
  ASSERT_TRUE(QuietPark());
  LevelController::Instance().levelFlag = true;
  Begin({OwnedType()}, 5);
  ASSERT_TRUE(RunUntil([] { return Spawner().spawnsStarted >= 2; }));
  const int32_t first = MM().gameGainNum;
  // The same map is entered again, and even that counts as a new visit: the wave takes a new
  // number and its spawner begins again at index 0.
  eng::Task<void> entry = MapController::Instance().EnterMap(Player().mapDatas[0]);
  ASSERT_TRUE(RunUntil([&] { return entry.IsDone(); }, 400));
  Steps(2);
  EXPECT_EQ(MM().gameGainNum, first + 1);
  EXPECT_EQ(Map().currentTourisObjCreater, Wave().gameGainTourisObjCreater);
  EXPECT_EQ(Map().gainTouristDic.count(first), 0u) << "the left map's record went with it";
  EXPECT_EQ(Map().gainTouristDic.count(first + 1), 1u);
  EXPECT_EQ(Spawner().currentCreateIndex, 0);
  // After its last tourist, a map change starts nothing.
  ASSERT_TRUE(RunUntil([] { return !WaveRuns(); }, 20 * kSecond));
  eng::Task<void> again = MapController::Instance().EnterMap(Player().mapDatas[0]);
  ASSERT_TRUE(RunUntil([&] { return again.IsDone(); }, 400));
  EXPECT_EQ(MM().gameGainNum, first + 1);
  EXPECT_EQ(Map().currentTourisObjCreater, Map().normalTourisObjCreater);
}

TEST_F(WaveTest, TheBannerHidesItselfTwoAndAHalfSecondsAfterShowing) {
  ASSERT_TRUE(QuietPark());
  // The banner takes its texts from the current record. No wave is begun here, so nothing but the
  // banner itself can be what hides it.
  MM().currentGameGainEventData = Player().gameGainEventDatas[1];
  eng::Task<void> open = UISystem::Instance().OpenPanel(PanelType::GameGainPopup, nullptr);
  ASSERT_TRUE(RunUntil([&] { return open.IsDone(); }));
  auto* banner = dynamic_cast<GameGainPopup*>(UISystem::Instance().GetDicPanel(PanelType::GameGainPopup));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->nameText->text, Player().gameGainEventDatas[1]->name);
  // The two waits add up to 2.4 s and 2.6 s, one on each side of the 2.5 s limit.
  Steps(static_cast<int>(2.4f * kSecond));
  EXPECT_TRUE(banner->isShow);
  Steps(static_cast<int>(0.2f * kSecond));
  EXPECT_FALSE(banner->isShow);
}

}  // namespace
