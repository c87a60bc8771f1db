// The map scene object: the frame-rate watchdog, the incident push and queries, a re-entry of the
// map that returns every tourist to its pool, and the order in which it drives its facility objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_service.h"
#include "economy/ad_system.h"
#include "park/map_facility_hooks.h"
#include "park_scene_fixture.h"

using namespace game;
using parktest::kStep;

namespace {

// Steps advances by 1/64 s. The frame-rate tests call Application::Step with a frame length of
// their own instead, since the measured rate depends on it.
class MapObjTest : public parktest::ParkSceneTest {};

TEST_F(MapObjTest, TheRateIsPublishedOnlyAfterMoreThanHalfASecond) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  // Frames from entering the map have already been counted, so both sums start from zero;
  // otherwise the first publication would come early and mix two frame lengths.
  map.frameCount = 0;
  map.deltaTime = 0;
  MM().fps = 0;
  // Sixteen frames of 1/32 s make exactly 0.5 s, with no rounding in binary, and that is not yet
  // more than half a second. The seventeenth reaches 17/32 s and publishes 17 / (17/32) = 32.
  for (int frame = 1; frame <= 16; ++frame) {
    eng::Application::Get().Step(1.0f / 32.0f);
    ASSERT_EQ(MM().fps, 0.0f) << frame;
  }
  eng::Application::Get().Step(1.0f / 32.0f);
  EXPECT_EQ(MM().fps, 32.0f);
  EXPECT_EQ(map.fps, 32.0f);
}

TEST_F(MapObjTest, ASteadyRateIsPublishedAsThatRate) {
  // 1/30 s in single precision is a little long: the raw quotient reads just under 30, which
  // would keep the ">= 30" rules (the tourist wave) from ever holding at a steady 30.
  ASSERT_TRUE(QuietPark());
  for (int rate : {25, 30, 32, 60}) {
    SCOPED_TRACE(rate);
    AMapObj& map = Map();
    map.frameCount = 0;
    map.deltaTime = 0;
    MM().fps = 0;
    // Stops at the first publication, which comes just after half a second; the bound of one
    // second of frames only keeps a rate that is never published from looping on.
    for (int frame = 0; frame < rate && MM().fps == 0.0f; ++frame) eng::Application::Get().Step(1.0f / static_cast<float>(rate));
    EXPECT_EQ(MM().fps, static_cast<float>(rate));
  }
}

// Runs 25 seconds at 16 frames per second and counts only the frames in which the watchdog's
// condition holds, so the expected moments are plain products: 8 * 16 = 128 for the clean-up and
// 18 * 16 = 288 for the end of the game.
TEST_F(MapObjTest, ASteadyLowRateCleansUpAndReentersAtEightSecondsAndEndsTheGameAtEighteen) {
  ASSERT_TRUE(QuietPark());
  auto& app = eng::Application::Get();
  AMapObj* first = &Map();
  UISystem& ui = UISystem::Instance();
  const int unload0 = app.unloadCount();
  int low = 0, cleanupAt = -1, gcAtCleanup = 0, gameOverAt = -1;
  AMapObj* second = nullptr;
  bool maskShown = false, maskHiddenAtGameOver = false;
  for (int frame = 0; frame < 16 * 25; ++frame) {
    // Read before the frame, so the difference afterwards belongs to the very frame in which the
    // clean-up happened.
    const int gcBefore = app.gcCount();
    app.Step(1.0f / 16.0f);
    if (MM().fps <= 3 || MM().fps >= 25) continue;  // the first publication may mix in faster frames
    ++low;
    if (cleanupAt < 0 && app.unloadCount() > unload0) {
      cleanupAt = low;
      gcAtCleanup = app.gcCount() - gcBefore;
    }
    // There may be no map at all during the switch, hence the null check. The first map that is
    // not the old one is remembered, and its rate is looked at in that same frame.
    if (AMapObj* now = MapOrNull(); now && now != first && !second) {
      second = now;
      EXPECT_EQ(second->fps, 0.0f) << "the new map measures from zero";
    }
    // Remembered once seen, because the mask has to be gone again by the time the game ends.
    if (ui.CachedShown(PanelType::FPSMaskPopup)) maskShown = true;
    if (gameOverAt < 0 && UISystem::HasPanel(PanelType::GameOverPopup)) {
      gameOverAt = low;
      maskHiddenAtGameOver = !ui.CachedShown(PanelType::FPSMaskPopup);
    }
  }
  EXPECT_EQ(cleanupAt, 128) << "8 s of frames at 16 per second";
  EXPECT_GE(gcAtCleanup, 1);
  EXPECT_EQ(app.unloadCount() - unload0, 1) << "one clean-up per low phase";
  EXPECT_TRUE(maskShown);
  ASSERT_NE(second, nullptr) << "the map was not entered again";
  EXPECT_FALSE(first->gameObject()->activeSelf()) << "the map left behind is back in its pool";
  // The timers stand still while no map is in front during the switch.
  EXPECT_GE(gameOverAt, 288);
  EXPECT_LE(gameOverAt, 288 + 16);
  EXPECT_TRUE(maskHiddenAtGameOver);
  EXPECT_TRUE(second->tourisObjs.empty()) << "nothing spawns below 25 frames per second";
}

TEST_F(MapObjTest, AtTwentyFiveTheTimersResetAndSpawningWorksAtThreeOrWithTheAdFlagAllHolds) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  // Without this the map would soon publish its own measured rate over the value that the test
  // sets.
  map.updateInterval = 1e9f;  // the rate stays what the test sets
  auto& spawner = *map.normalTourisObjCreater;
  spawner.ReStart();
  Player().welfarePopupData->gateAccelerateSecond = 1000;  // the lines' glow would come on
  ALineObjectBase& line = Line(1);
  ASSERT_NE(line.welfareAni, nullptr);

  // 25 belongs to the good side: it resets both timers, where 24.9 below lets them run.
  MM().fps = 25.0f;
  MM().fpsTime = MM().fpsTime2 = 5;
  Steps(1);
  EXPECT_EQ(MM().fpsTime, 0.0f);
  EXPECT_EQ(MM().fpsTime2, 0.0f);
  EXPECT_TRUE(line.welfareAni->enabled());
  EXPECT_TRUE(RunUntil([&] { return spawner.spawnsStarted >= 1; }, 40));

  MM().fps = 24.9f;
  Steps(64);
  // 64 steps of 1/64 s add up to exactly 1, so equality is meant here.
  EXPECT_EQ(MM().fpsTime, 1.0f);
  EXPECT_EQ(MM().fpsTime2, 1.0f);

  // 3 is excluded from the low range, and it does not reset the timers either: they keep the value
  // they had.
  MM().fps = 3.0f;
  Steps(64);
  EXPECT_EQ(MM().fpsTime, 1.0f) << "at 3 frames per second nothing counts";

  // The bonus has run out, so the next update would switch the glow off. That it stays on shows
  // that the ad flag stops the update.
  Player().welfarePopupData->gateAccelerateSecond = 0;
  MM().fps = 16.0f;
  AdSystem::Instance().adFlag = true;
  const int spawns = spawner.spawnsStarted;
  const float clock = spawner.createTourisObjIntervalCounter;
  Steps(64);
  EXPECT_EQ(MM().fpsTime, 1.0f);
  EXPECT_EQ(MM().fpsTime2, 1.0f);
  EXPECT_EQ(spawner.spawnsStarted, spawns);
  EXPECT_EQ(spawner.createTourisObjIntervalCounter, clock);
  EXPECT_TRUE(line.welfareAni->enabled()) << "the glow is not updated while the ad flag holds";
  AdSystem::Instance().adFlag = false;
  MM().fps = 30.0f;
  Steps(1);
  EXPECT_FALSE(line.welfareAni->enabled());
}

TEST_F(MapObjTest, TheEventPointPushesCaughtTouristsAwayByQuadrantAndKeepsEachOnce) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  // The push grows with the number of walking tourists: ten in this list give 10 per axis. The
  // caught ones are not put in it, so they do not change the strength.
  for (int i = 0; i < 10; ++i) map.tourisObjs.emplace_back(SpawnTourist({-9.0f + 2.0f * static_cast<float>(i), -12}));
  const eng::Vec2 p = map.gameEventTwoPoint->position().xy();
  struct Case {
    eng::Vec2 offset;
    eng::Vec2 force;
  };
  // The force points away from the event point on both axes, by the signs of the offset: a tourist
  // to the lower left is pushed by (-10, -10).
  const Case cases[] = {{{-0.4f, -0.4f}, {-10, -10}}, {{-0.4f, 0.4f}, {-10, 10}}, {{0.4f, 0.4f}, {10, 10}}, {{0.4f, -0.4f}, {10, -10}}};
  std::vector<TourisObjBase*> caught;
  for (const Case& c : cases) {
    caught.push_back(SpawnTourist(p + c.offset));
    caught.back()->canMove = true;
  }
  map.gameEventTwoMove = true;
  // Called directly because the force is read right afterwards; a full step would have the physics
  // use it up first.
  map.OnFixedUpdate();
  for (size_t i = 0; i < caught.size(); ++i) {
    EXPECT_FALSE(caught[i]->canMove) << i;
    EXPECT_EQ(caught[i]->myRigidbody->accumulatedForce(), cases[i].force) << i;
  }
  // A physics step uses up the forces gathered so far, so the next reading starts from zero.
  Steps(1);
  // Both incidents are on now and each pushes separately, so a tourist gets twice the force, yet
  // it must still be listed once.
  map.gameEventFourMove = true;
  map.OnFixedUpdate();
  for (size_t i = 0; i < caught.size(); ++i)
    EXPECT_EQ(caught[i]->myRigidbody->accumulatedForce(), cases[i].force * 2.0f) << "both pushes, " << i;
  EXPECT_EQ(map.gameEventTwoTourisObjs.size(), caught.size()) << "each caught tourist is listed once";

  // With nobody walking the push is zero, but the caught ones still stop steering.
  Steps(1);
  map.gameEventFourMove = false;
  // Runs over a copy, because returning a tourist takes it out of the list being walked.
  for (auto& t : std::vector<eng::Ref<TourisObjBase>>(map.tourisObjs)) t->ReturnPool();
  // Set again to show that stopping the steering does not depend on there being a force.
  caught[0]->canMove = true;
  map.OnFixedUpdate();
  EXPECT_FALSE(caught[0]->canMove);
  EXPECT_EQ(caught[0]->myRigidbody->accumulatedForce(), eng::Vec2(0, 0));
  map.gameEventTwoMove = false;
}

TEST_F(MapObjTest, TheIncidentQueriesAnswerOnlyWhenSomethingQualifies) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  ALineObjectBase& line = Line(1);
  // Keeps the first line from letting anyone cross, so the numbers queued stay as the test puts
  // them.
  line.SetEnterGameEventFive();
  auto queueAt = [](ALineObjectBase& l, int slot) {
    TourisObjBase* t = SpawnTourist(l.Slot(slot));
    t->haveLine = true;
    t->myCollider->SetIsTrigger(true);
    l.tourisObjList.emplace_back(t);
  };
  for (int s = 0; s < 3; ++s) queueAt(line, s);
  for (int s = 0; s < 4; ++s) queueAt(Line(2), s);  // a gate without devices
  EXPECT_EQ(map.GetGameEventOneLineObj(), nullptr);
  queueAt(line, 3);
  EXPECT_EQ(map.GetGameEventOneLineObj(), &line);
  EXPECT_EQ(map.GetGameEventFiveLineObj(), &line);

  const eng::Vec2 p = map.gameEventTwoPoint->position().xy();
  EXPECT_EQ(map.GetGameEventTwoAndFourRoundTourisObj(), nullptr);
  TourisObjBase* one = SpawnTourist(p + eng::Vec2{0.1f, 0});
  EXPECT_EQ(map.GetGameEventTwoTourisObj(), one);
  EXPECT_EQ(map.GetGameEventFourTourisObjs(), nullptr) << "it takes two within 0.3";
  auto* round = map.GetGameEventTwoAndFourRoundTourisObj();
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->size(), 1u);
  SpawnTourist(p + eng::Vec2{-0.1f, 0});
  auto* four = map.GetGameEventFourTourisObjs();
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->size(), 2u);
  // At 0.6 this one is outside the 0.3 that the query for two uses. The wider query stays at two
  // however many stand around.
  SpawnTourist(p + eng::Vec2{0, 0.6f});
  EXPECT_EQ(map.GetGameEventTwoAndFourRoundTourisObj()->size(), 2u) << "at most two";
}

TEST_F(MapObjTest, EnteringTheMapAgainReturnsEveryTouristAndAddsNoListeners) {
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(EnterGame());
  // Half a minute of play fills the walking list, the moving list and the queues, so the re-entry
  // has tourists to clear in each place.
  Steps(64 * 30);
  AMapObj* old = &Map();
  // Holds its own references, since the old map's lists are empty after the switch and the
  // tourists must still be checked one by one.
  std::vector<eng::Ref<TourisObjBase>> all = old->tourisObjs;
  all.insert(all.end(), old->moveTourisObjList.begin(), old->moveTourisObjList.end());
  for (auto& [p, line] : old->lineDic) all.insert(all.end(), line->tourisObjList.begin(), line->tourisObjList.end());
  ASSERT_GT(all.size(), 20u);
  ASSERT_GT(old->QueuedCount(), 0);
  auto& bus = EventService::Instance();
  // Counts from the first entry. The second must end with the same numbers; listeners left by the
  // old map would add to them on each entry.
  const size_t gateListeners = bus.ListenerCount(Events::onGateChange);
  const size_t levelListeners = MapData(1).gateDatas[0]->levelChanged.Count();

  eng::Task<void> entry = MapController::Instance().EnterMap(old->currentMapData);
  ASSERT_TRUE(RunUntil([&] { return entry.IsDone(); }, 200));
  EXPECT_FALSE(entry.HasError());
  ASSERT_NE(MapOrNull(), old);
  EXPECT_FALSE(old->gameObject()->activeSelf());
  EXPECT_TRUE(old->tourisObjs.empty());
  EXPECT_TRUE(old->moveTourisObjList.empty());
  EXPECT_EQ(old->QueuedCount(), 0);
  for (auto& t : all) EXPECT_TRUE(t->inPool());
  EXPECT_EQ(bus.ListenerCount(Events::onGateChange), gateListeners);
  EXPECT_EQ(MapData(1).gateDatas[0]->levelChanged.Count(), levelListeners);
  Steps(10);
  for (auto& t : all) {
    // The new map may already have taken some of them out of the pool within these ten steps;
    // those are rightly steered and are passed over.
    if (!t->inPool()) continue;
    EXPECT_EQ(t->myRigidbody->accumulatedForce(), eng::Vec2(0, 0)) << "a pooled tourist is steered";
  }
}

// Each call of the facility table, as "<call> <kind>", through to the start-up's own calls.
template <class Calls>
void RecordFacilityCalls(Calls& kind, const std::string& name, std::vector<std::string>& log) {
  // The wrappers call the functions kept in this copy. Reading them from the table at call time
  // would find the wrapper itself and recurse without end.
  Calls real = kind;
  // Takes the log by reference, so the list must outlive every call made through the table; the
  // name is copied into each wrapper.
  kind.find = [&log, name, f = real.find](eng::GameObject& g) {
    log.push_back("find " + name);
    return f(g);
  };
  // A kind without an init keeps none. Wrapping an empty function would make it look present and
  // throw when called.
  if (real.init)
    kind.init = [&log, name, f = real.init](auto& o) {
      log.push_back("init " + name);
      f(o);
    };
  kind.bind = [&log, name, f = real.bind](auto& o, const auto& r) {
    log.push_back("bind " + name);
    f(o, r);
  };
  kind.exit = [&log, name, f = real.exit](auto& o) {
    log.push_back("exit " + name);
    f(o);
  };
}

// Runs of the same call folded into one, and the length of each run.
std::vector<std::string> FoldRuns(const std::vector<std::string>& log, std::vector<size_t>* lengths) {
  // Only neighbours are folded: "find a", "find a", "bind a" gives two runs with lengths 2 and 1.
  // If two kinds were interleaved, the extra runs would show up in the comparison. Lengths are
  // appended, so the caller passes an empty list.
  std::vector<std::string> runs;
  for (const std::string& c : log) {
    if (!runs.empty() && runs.back() == c) {
      ++lengths->back();
      continue;
    }
    runs.push_back(c);
    lengths->push_back(1);
  }
  return runs;
}

TEST_F(MapObjTest, TheFacilityObjectsAreFoundBoundAndReleasedKindByKindInAFixedOrder) {
  ASSERT_TRUE(StartGame());
  std::vector<std::string> log;
  // The tables are wrapped before the map is entered, as the find and init calls come during
  // entry.
  RecordFacilityCalls(MapFacilityHooks::ambience, "ambience", log);
  RecordFacilityCalls(MapFacilityHooks::advertising, "advertising", log);
  RecordFacilityCalls(MapFacilityHooks::hospitality, "hospitality", log);
  RecordFacilityCalls(MapFacilityHooks::stall, "stall", log);
  ASSERT_TRUE(EnterGame());
  AMapObj& map = Map();
  // An empty kind would leave its bind and exit runs out of the folded list, so each has to hold
  // at least one object for the order to be checked in full.
  ASSERT_NE(map.aAmbienceObject, nullptr);
  ASSERT_FALSE(map.advertisingObjectDic.empty());
  ASSERT_FALSE(map.hospitalityObjectDic.empty());
  ASSERT_FALSE(map.stallObjectDic.empty());
  // The places that hold an object and a record are bound, each once.
  auto bindable = [](const auto& objects, const auto& records) {
    size_t n = 0;
    // Objects are keyed from 1 and records listed from 0, so record i belongs to place i + 1. A
    // place counts only if it has both.
    for (size_t i = 0; i < records.size(); ++i) n += objects.count(static_cast<int>(i) + 1) && records[i];
    return n;
  };
  // Written with its namespace because the fixture has a function of the same name, which hides
  // the type here.
  const game::MapData& records = *map.currentMapData;
  std::vector<size_t> lengths;
  EXPECT_EQ(FoldRuns(log, &lengths),
            (std::vector<std::string>{"find ambience", "init ambience", "find advertising", "find hospitality",
                                      "find stall", "bind ambience", "bind advertising", "bind hospitality",
                                      "bind stall"}));
  // The search runs over all kFacilityCount places of a kind, including those where nothing is
  // found; binding covers only the places that have an object and a record.
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 1, AMapObj::kFacilityCount, AMapObj::kFacilityCount,
                                          AMapObj::kFacilityCount, 1,
                                          bindable(map.advertisingObjectDic, records.advertisingDatas),
                                          bindable(map.hospitalityObjectDic, records.hospitalityDatas),
                                          bindable(map.stallObjectDic, records.stallDatas)}));

  // Taken before the map is left, in the order of release. Every object found is released, bound
  // or not, so these are the sizes of the dictionaries and not the bind counts.
  const std::vector<size_t> held = {map.advertisingObjectDic.size(), map.hospitalityObjectDic.size(),
                                    map.stallObjectDic.size(), 1};
  log.clear();
  lengths.clear();
  MapController::Instance().ExitMap();
  // Ambience comes first on the way in and last on the way out.
  EXPECT_EQ(FoldRuns(log, &lengths),
            (std::vector<std::string>{"exit advertising", "exit hospitality", "exit stall", "exit ambience"}));
  EXPECT_EQ(lengths, held);
}

}  // namespace
