// Tourists: the body a spawn prepares, steering through waypoints, the spawner's clock and
// entrance choice, and the ways back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "park_scene_fixture.h"

using namespace game;
using parktest::kStep;

namespace {

class TouristTest : public parktest::ParkSceneTest {
 protected:
  // Compares by pointer identity across the map's three tourist lists and then the queue of each
  // line in lineDic. Tests call it after a tourist has gone back to the pool: an entry left in one
  // of these lists would let the map go on handling a pooled body.
  static bool InAnyList(const TourisObjBase* t) {
    auto has = [t](const std::vector<eng::Ref<TourisObjBase>>& l) {
      return std::any_of(l.begin(), l.end(), [t](auto& r) { return r.get() == t; });
    };
    AMapObj& map = Map();
    bool found = has(map.tourisObjs) || has(map.moveTourisObjList) || has(map.gameEventTwoTourisObjs);
    for (auto& [p, line] : map.lineDic) found = found || has(line->tourisObjList);
    return found;
  }
};

TEST_F(TouristTest, ASpawnPreparesASolidBodyThatKeepsItsMassThroughTypeChanges) {
  ASSERT_TRUE(QuietPark());
  TourisObjBase* t = SpawnTourist({0, -8});
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->moveSpeed, 30);
  EXPECT_FLOAT_EQ(t->myRigidbody->mass(), 5);
  EXPECT_EQ(t->sortingGroup->sortingOrder, 94);
  EXPECT_FALSE(t->myCollider->isTrigger());
  // The radius is checked as a range, from 0.3 to 0.35, because spawns need not share one value.
  EXPECT_GE(t->myCollider->radius(), 0.3f);
  EXPECT_LE(t->myCollider->radius(), 0.35f);
  EXPECT_TRUE(t->tween.IsActive()) << "the figure bobs";
  // Switching to Static and back is where the mass could get lost, so it is read again after the
  // return to Dynamic and must still be 5. The map's gameEventTwoMove flag has to rise and fall
  // with the same two calls.
  t->SetToGameEventTwo();
  EXPECT_EQ(t->myRigidbody->bodyType(), eng::RigidbodyType2D::Static);
  EXPECT_TRUE(Map().gameEventTwoMove);
  t->SetExitGameEventTwo();
  EXPECT_EQ(t->myRigidbody->bodyType(), eng::RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(t->myRigidbody->mass(), 5);
  EXPECT_FALSE(Map().gameEventTwoMove);
  t->SetMass(15);
  // A new radius changes the collider's area. The mass must stay at the 15 set before it, so it
  // may not be worked out again from the shape.
  t->myCollider->SetRadius(0.32f);
  EXPECT_FLOAT_EQ(t->myRigidbody->mass(), 15);
}

TEST_F(TouristTest, OnePushTurnsAtAReachedWaypointAndStopsAtTheLast) {
  ASSERT_TRUE(QuietPark());
  TourisObjBase* t = SpawnTourist({0, -8});
  t->canMove = true;
  const eng::Vec2 pos = t->transform()->position().xy();
  // The first waypoint is 0.29 away, which already counts as reached. One CheckMove therefore
  // moves the index from 0 to 1 and pushes towards the second waypoint in the same call. That one
  // lies straight above the tourist's own x, so the push is (0, 30), the full moveSpeed of 30 with
  // no sideways part.
  t->SetMoveTarget(pos.x + 0.29f, pos.y);
  t->AddMoveTarget2(pos.x, pos.y + 3);
  t->CheckMove();
  EXPECT_EQ(t->currentTargetIndex, 1);
  EXPECT_NEAR(t->myRigidbody->accumulatedForce().x, 0, 1e-4);
  EXPECT_NEAR(t->myRigidbody->accumulatedForce().y, 30, 1e-4);

  // A second tourist gets a single waypoint at the same reached distance. With nothing after it,
  // the call must add no force, where the first tourist was pushed on.
  TourisObjBase* u = SpawnTourist({3, -8});
  u->canMove = true;
  const eng::Vec2 at = u->transform()->position().xy();
  u->SetMoveTarget(at.x + 0.29f, at.y);
  u->CheckMove();
  EXPECT_EQ(u->myRigidbody->accumulatedForce(), eng::Vec2(0, 0)) << "no push at the last waypoint";
  // The new target is 2 away, well out of reach, so canMove is the one thing that can hold the
  // push back here.
  u->canMove = false;
  u->SetMoveTarget(at.x + 2, at.y);
  u->CheckMove();
  EXPECT_EQ(u->myRigidbody->accumulatedForce(), eng::Vec2(0, 0)) << "a held tourist is not pushed";
  // AddMoveTarget lowers the order while it is above 1; AddMoveTarget2 leaves it.
  u->sortingGroup->sortingOrder = 2;
  // From 2, the first call lowers the order to 1 and the second finds it at 1 and leaves it there,
  // so repeated calls cannot drive it to 0 or below.
  u->AddMoveTarget(0, 0);
  u->AddMoveTarget(0, 0);
  EXPECT_EQ(u->sortingGroup->sortingOrder, 1);
  u->AddMoveTarget2(0, 0);
  EXPECT_EQ(u->sortingGroup->sortingOrder, 1);
}

TEST_F(TouristTest, OneSpawnedTouristWalksToItsEntranceQueuesCrossesAndLeavesThroughTheExit) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  auto& spawner = *map.normalTourisObjCreater;
  spawner.ReStart();
  ASSERT_TRUE(RunUntil([&] { return !map.tourisObjs.empty(); }, 200));
  // Stopped as soon as the first tourist appears, so the counts of exactly one below cannot be
  // upset by a second spawn.
  spawner.Stop();
  ASSERT_EQ(map.tourisObjs.size(), 1u);
  // A reference of the test's own, because the map's list drops its entry on admission while the
  // test follows the same tourist to the pool.
  eng::Ref<TourisObjBase> t = map.tourisObjs[0];
  EXPECT_EQ(t->transform()->parent(), map.normalEnters[0]) << "only gate 1 is open";
  // Taken before the crossing, so the later difference is the fee for this one tourist. The status
  // line has to report the same amount.
  const int32_t before = Banknotes();
  ASSERT_TRUE(RunUntil([&] { return Line(1).GetTourisObjNum() == 1; }, 64 * 30)) << "never admitted";
  EXPECT_TRUE(map.tourisObjs.empty());
  ASSERT_TRUE(RunUntil([&] { return !map.moveTourisObjList.empty(); }, 64 * 30)) << "never crossed";
  EXPECT_GT(Banknotes(), before);
  const std::string status = game::StatusLine();
  EXPECT_NE(status.find("crossings 1 (fees " + std::to_string(Banknotes() - before) + ")"), std::string::npos) << status;
  ASSERT_TRUE(RunUntil([&] { return t->inPool(); }, 64 * 40)) << "never reached the exit";
  EXPECT_TRUE(map.moveTourisObjList.empty());
  EXPECT_FALSE(InAnyList(t.get()));
}

TEST_F(TouristTest, TheSpawnClockRunsHalfASecondAndTheSpawningCallCountsNoTime) {
  ASSERT_TRUE(QuietPark());
  // A spawner apart from the map's own, so its clock is advanced by nothing but the one call per
  // step in the loop.
  auto spawner = std::make_shared<NormalTourisObjCreater>();
  spawner->OnInit(&Map());
  std::vector<int> spawnCalls;
  for (int call = 1; call <= 51; ++call) {
    // 1/32 s is exact in binary, so the counter reaches 0 without rounding. Sixteen calls take off
    // 16/32 = 0.5 s, and the 17th finds the time used up, spawns and refills the counter without
    // taking its own frame off. The period is therefore 17 calls, giving 17, 34 and 51; if the
    // spawning call counted its time, the second spawn would come at 33.
    eng::Application::Get().Step(1.0f / 32.0f);
    const int before = spawner->spawnsStarted;
    spawner->UpdateCreateTouris();
    if (spawner->spawnsStarted > before) spawnCalls.push_back(call);
  }
  EXPECT_EQ(spawnCalls, (std::vector<int>{17, 34, 51}));
  spawner->Stop();
  // The interval has run out, so a running spawner would spawn now; the total staying at 3 shows
  // that Stop wins over the clock. ReStart then begins with a full 0.5 s instead of spawning at
  // once.
  spawner->createTourisObjIntervalCounter = 0;
  spawner->UpdateCreateTouris();
  EXPECT_EQ(spawner->spawnsStarted, 3);
  spawner->ReStart();
  EXPECT_FLOAT_EQ(spawner->createTourisObjIntervalCounter, 0.5f);
}

TEST_F(TouristTest, ASpawnWaitingForItsTemplateLandsOnlyWhileItsSpawnerStillHoldsTheMapAsItWas) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and get the map as their
    // argument.
    void (*meanwhile)(AMapObj&);
    bool lands;
  };
  const Case cases[] = {
      {"nothing happens", [](AMapObj&) {}, true},
      {"the map is bound anew", [](AMapObj& m) { m.SetData(m.currentMapData); }, false},
      {"the map is hidden and shown again", [](AMapObj& m) {
         m.gameObject()->SetActive(false);
         m.gameObject()->SetActive(true);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quiet();
    // Holding the spawner here keeps it readable after the map is bound anew, even if the map then
    // lets go of it. The pending count has to be read from the spawner that started the spawn.
    std::shared_ptr<NormalTourisObjCreater> spawner = map.normalTourisObjCreater;
    spawner->CreateTouris(map.normalEnters[0]);
    ASSERT_EQ(spawner->pendingSpawns, 1) << "the template is awaited";
    c.meanwhile(map);
    // The count must come back to 0 in all three cases: a spawn that is dropped still finishes its
    // wait. What differs is whether a tourist then stands in the map's list. Binding the very same
    // map data again is enough to drop it, so comparing the data would not do.
    ASSERT_TRUE(RunUntil([&] { return spawner->pendingSpawns == 0; }, 64));
    EXPECT_EQ(map.tourisObjs.size(), c.lands ? 1u : 0u);
  }
}

TEST_F(TouristTest, AnOpenedGateTakesTwentyLiveTouristsBeforeTheClosedEntrancesGetAny) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  MapData(1).gateDatas[0]->level = 0;  // opened, but admitting nobody, so all stay live
  map.normalTourisObjCreater->ReStart();
  ASSERT_TRUE(RunUntil([&] { return map.tourisObjs.size() >= 26; }, 64 * 30));
  // The wait ends at 26 live tourists. The open gate fills to its limit of 20 first, and the
  // remaining 6 are spread over the seven closed entrances.
  EXPECT_EQ(map.normalEnters[0]->childCount(), 20);
  int others = 0;
  for (int i = 1; i < 8; ++i) others += map.normalEnters[static_cast<size_t>(i)]->childCount();
  EXPECT_EQ(others, 6);

  // Every entrance full: nothing spawns and the clock starts again.
  for (int i = 0; i < 8; ++i)
    while (map.normalEnters[static_cast<size_t>(i)]->childCount() < 20)
      eng::GameObject::Create("filler", map.normalEnters[static_cast<size_t>(i)]);
  // The fillers are plain objects, not tourists, and still make an entrance full, because the
  // limit counts children. The counter is set to 0 so that this call would spawn if it found room;
  // instead it refills to 0.5 and starts nothing.
  auto spawner = std::make_shared<NormalTourisObjCreater>();
  spawner->OnInit(&map);
  spawner->createTourisObjIntervalCounter = 0;
  spawner->UpdateCreateTouris();
  EXPECT_EQ(spawner->spawnsStarted, 0);
  EXPECT_FLOAT_EQ(spawner->createTourisObjIntervalCounter, 0.5f);
}

TEST_F(TouristTest, ASpecialTypeGetsTheSpecialFigureWithoutBubbleOrFaceTimer) {
  ASSERT_TRUE(QuietPark());
  auto special = TourisSystem::Instance().UnlockTourisData("1013");
  ASSERT_NE(special, nullptr);
  ASSERT_NE(special->typeIndex, 1);
  // With this type alone in the player's list, a draw has no other choice, so the three tourists
  // awaited below must all be special.
  Player().tourisDatas = {special};
  AMapObj& map = Map();
  map.normalTourisObjCreater->ReStart();
  ASSERT_TRUE(RunUntil([&] { return map.tourisObjs.size() >= 3; }, 64 * 5));
  for (auto& t : map.tourisObjs) {
    ASSERT_NE(dynamic_cast<SpecialTouristObj*>(t.get()), nullptr);
    EXPECT_TRUE(t->isSpecialTouris);
    EXPECT_EQ(t->changeTime(), 0);
    EXPECT_EQ(t->changeBubbleTime(), 0);
    EXPECT_EQ(t->bubbleExpression, TourisExpressionType::normal);
  }
}

TEST_F(TouristTest, TheExitCheckAndTheExitAreaReturnATouristOutOfEveryList) {
  ASSERT_TRUE(QuietPark());
  AMapObj& map = Map();
  // The raw pointer stays readable after the return because the tourist goes to the pool and is
  // not destroyed.
  TourisObjBase* atExit = SpawnTourist(At("Forward4"));
  map.moveTourisObjList.emplace_back(atExit);
  Steps(1);
  EXPECT_TRUE(atExit->inPool());
  EXPECT_FALSE(InAnyList(atExit));

  // A leaver the exit trigger meets: also out of the leaving list, its bobbing stopped.
  TourisObjBase* leaver = SpawnTourist({0, -8});
  // The leaver is put in two lists at once, so a return that stopped at the first list holding it
  // would fail the check.
  map.moveTourisObjList.emplace_back(leaver);
  map.tourisObjs.emplace_back(leaver);
  auto* exitArea = map.transform()->Find("ExitArea")->gameObject()->GetComponent<ExitArea>();
  // The trigger handler is called directly with the collider, so no physics contact has to happen
  // first.
  exitArea->OnTriggerEnter2D(leaver->myCollider);
  EXPECT_TRUE(leaver->inPool());
  EXPECT_FALSE(InAnyList(leaver));
  EXPECT_FALSE(leaver->tween.IsActive());
  Steps(4);
  EXPECT_EQ(leaver->myRigidbody->accumulatedForce(), eng::Vec2(0, 0)) << "a pooled tourist is steered";
}

TEST_F(TouristTest, AReusedTouristKeepsItsPictureListsAndAtMostOneGoodsAnimation) {
  ASSERT_TRUE(QuietPark());
  // Counts the skeleton animations under showArea, which would reveal old goods left behind even
  // when the goods field already points to the new ones.
  auto goodsCount = [](TourisObjBase* t) {
    int n = 0;
    for (int i = 0; i < t->showArea->childCount(); ++i)
      if (t->showArea->GetChild(i)->gameObject()->GetComponent<eng::SkeletonAnimation>()) ++n;
    return n;
  };
  for (int spawn = 0; spawn < 3; ++spawn) {
    TourisObjBase* t = SpawnTourist({0, -8});
    auto* normal = dynamic_cast<NormalTourisObj*>(t);
    ASSERT_NE(normal, nullptr);
    normal->showGoodsNum = 100;  // this spawn's draw succeeds
    // The draw is made while binding, so the tourist is bound again after showGoodsNum is set to
    // 100.
    t->SetData(t->tourisData, &Map());
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(normal->goods); }, 30));
    EXPECT_EQ(goodsCount(t), 1);
    t->SetData(t->tourisData, &Map());  // bound again: the old goods go first
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(normal->goods); }, 30));
    EXPECT_EQ(goodsCount(t), 1);
    // These sizes must stay the same through repeated binding and reuse. If binding appended to
    // the lists, the 10 crowd entries would be 20 after a second round.
    EXPECT_EQ(normal->crowdExpression.size(), 10u);
    EXPECT_EQ(normal->waitExpression.size(), 11u);
    EXPECT_EQ(normal->seeTheFunExpressionBubble.size(), 4u);
    t->ReturnPool();
  }
  auto* again = dynamic_cast<NormalTourisObj*>(SpawnTourist({0, -8}));
  again->showGoodsNum = 0;
  // The spawn may already have drawn goods before the threshold was set to 0. Binding again must
  // remove them, and the ten steps leave time for a wrongly started load to show.
  again->SetData(again->tourisData, &Map());
  Steps(10);
  EXPECT_EQ(goodsCount(again), 0) << "a failed draw shows no goods";
}

TEST_F(TouristTest, TheCrowdFaceComesOnlyAfterTwentySecondsOutsideALine) {
  ASSERT_TRUE(QuietPark());
  auto* t = dynamic_cast<NormalTourisObj*>(SpawnTourist({0, -8}));
  ASSERT_NE(t, nullptr);
  t->crowdChangeNum = 100;  // every draw is at most the threshold
  t->SetChangeTime(20);
  t->SetChangeBubbleTime(10);
  t->SetExpressionBubble(TourisExpressionType::cry);
  // At 64 steps a second the bubble's 10 s are 640 steps. The checks stand two steps either side,
  // at 638 and 642. The face timer runs alongside, so its 20 s end at step 1280 and are checked at
  // 1278 and 1282.
  Steps(64 * 10 - 2);
  EXPECT_EQ(t->bubbleExpression, TourisExpressionType::cry);
  Steps(4);
  EXPECT_EQ(t->bubbleExpression, TourisExpressionType::normal) << "the bubble hides after 10 s";
  EXPECT_EQ(t->expression, TourisExpressionType::normal);
  Steps(64 * 10 - 4);
  EXPECT_EQ(t->expression, TourisExpressionType::normal);
  Steps(4);
  EXPECT_EQ(t->expression, TourisExpressionType::crowd);
  EXPECT_TRUE(t->updatePaused()) << "both timers ran out: no more per-frame work";
  t->SetExpressionBubble(TourisExpressionType::angry);
  // Setting a timer has to wake the paused update, or the new bubble would never hide. The 70
  // steps cover the 64 of one second.
  t->SetChangeBubbleTime(1);
  EXPECT_FALSE(t->updatePaused());
  Steps(70);
  EXPECT_EQ(t->bubbleExpression, TourisExpressionType::normal) << "a timer set later counts down again";
  EXPECT_TRUE(t->updatePaused());

  auto* queued = dynamic_cast<NormalTourisObj*>(SpawnTourist({3, -8}));
  queued->crowdChangeNum = 100;
  queued->SetChangeTime(1);
  // The timer of 1 s runs out within the 70 steps and the draw would succeed, so haveLine alone
  // keeps the face normal.
  queued->haveLine = true;
  Steps(70);
  EXPECT_EQ(queued->expression, TourisExpressionType::normal) << "a queued tourist never turns to the crowd face";
}

}  // namespace

// The steering passes: each starts at the front of its list and pushes one tourist a frame,
// reading the list afresh; they overlap, and the map starts none over walkers below 10 fps.
TEST_F(TouristTest, SteeringPassesPushOneTouristAFrameFromTheFront) {
  ASSERT_TRUE(QuietPark());
  // Keeps the four tourists in spawn order while entries of the pass list are erased and nulled,
  // so the push counts stay comparable.
  std::vector<TourisObjBase*> ts;
  SteerPasses::List list;
  for (int i = 0; i < 4; ++i) {
    TourisObjBase* t = SpawnTourist({static_cast<float>(i) - 2, -8});
    ASSERT_NE(t, nullptr);
    t->canMove = true;
    const eng::Vec2 at = t->transform()->position().xy();
    t->SetMoveTarget(at.x, at.y + 5);  // straight up, far: each push adds (0, 30)
    ts.push_back(t);
    list.emplace_back(t);
  }
  // Turns the summed upward force back into a number of pushes: a y of 60 is 60 / 30 = 2. This
  // works while no physics step uses up the forces.
  auto pushes = [&] {
    std::vector<int> n;
    for (auto* t : ts) n.push_back(static_cast<int>(std::lround(t->myRigidbody->accumulatedForce().y / 30)));
    return n;
  };
  auto frame = [] { eng::Application::Get().Step(0); };  // a frame without a physics step

  SteerPasses passes("test pass");
  passes.Start(list);
  passes.Advance(list);  // started in this frame: nothing more yet
  EXPECT_EQ(pushes(), (std::vector<int>{1, 0, 0, 0})) << "the front at once";
  frame();
  passes.Advance(list);
  // In this frame the first pass pushes index 1 and the new pass pushes index 0 at once, which
  // makes the counts 2, 1, 0, 0.
  passes.Start(list);  // a second pass overlaps the first
  EXPECT_EQ(pushes(), (std::vector<int>{2, 1, 0, 0}));
  // The front leaves the list: each pass goes on by index, so the tourists behind shift by one.
  list.erase(list.begin());
  frame();
  passes.Advance(list);
  EXPECT_EQ(pushes(), (std::vector<int>{2, 1, 1, 1})) << "index 2 is now the fourth, index 1 the third";
  EXPECT_EQ(passes.running(), 2u);
  // The first pass is now due at index 3, past the end of a list of three, and the second at index
  // 2, the entry just emptied. Both finish without a push.
  list[2] = nullptr;
  frame();
  passes.Advance(list);
  EXPECT_EQ(pushes(), (std::vector<int>{2, 1, 1, 1})) << "one pass ran off the end, the other met an empty entry";
  EXPECT_EQ(passes.running(), 0u);

  // The map: below 10 frames per second the walkers get no pass, the leavers still do.
  AMapObj& map = Map();
  // Takes the first two entries and leaves the emptied third one out.
  map.tourisObjs.assign(list.begin(), list.begin() + 2);
  map.moveTourisObjList.assign(list.begin(), list.begin() + 1);
  map.walkingPasses.Clear();
  map.leavingPasses.Clear();
  MainManager::Instance().fps = 9.9f;
  // Called directly with no frame in between, so the fps value set by hand is the one the map
  // reads.
  map.OnFixedUpdate();
  EXPECT_EQ(map.walkingPasses.running(), 0u);
  EXPECT_EQ(map.leavingPasses.running(), 1u);
  MainManager::Instance().fps = 60;
  map.OnFixedUpdate();
  EXPECT_EQ(map.walkingPasses.running(), 1u);
  map.tourisObjs.clear();
  map.moveTourisObjList.clear();
}
