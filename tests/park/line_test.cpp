// Queue lines: admission, the crossing time and fee, the bar and the door, holds, waves and
// leaving the map mid-crossing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "economy/prop_item_system.h"
#include "engine/invoke.h"
#include "facilities/game_event_logic.h"
#include "park/gate_system.h"
#include "park_scene_fixture.h"

using namespace game;
using parktest::kStep;

namespace {

// Time here is counted in physics steps, 64 to the second: 32 steps are half a second and an
// eight-second crossing takes 512. The helpers place tourists and set bonuses directly, so a test
// can start from an exact queue.
class LineTest : public parktest::ParkSceneTest {
 protected:
  // Puts a tourist in the queue at a slot, standing there.
  static TourisObjBase* Queue(ALineObjectBase& line, int slot, size_t typeIndex = 0) {
    TourisObjBase* t = SpawnTourist(line.Slot(slot), typeIndex);
    // Skips admission, so the flag and the trigger collider that admission would set are set by
    // hand. No walking target or sorting order is given; a test that reads those has to set them
    // first.
    t->haveLine = true;
    t->myCollider->SetIsTrigger(true);
    line.tourisObjList.emplace_back(t);
    return t;
  }
  // Physics steps until the banknotes change; the step count, or -1.
  static int StepsUntilFee(int limit = 2000) {
    // Any change of the balance ends the wait, not just a rise. A result of 1 means that the very
    // first step paid. The default limit of 2000 steps is about 31 seconds, well beyond the
    // longest crossing tested.
    const int32_t before = Banknotes();
    for (int step = 1; step <= limit; ++step) {
      Steps(1);
      if (Banknotes() != before) return step;
    }
    return -1;
  }
  static eng::Vec2 Entry(ALineObjectBase& line) { return line.checkEnterPoint->position().xy(); }
  // Reads the end of the path, so the tourist must already have been given a target; back() on an
  // empty list is undefined.
  static eng::Vec2 LastTarget(TourisObjBase* t) { return t->targetPositions.back().xy(); }
  // Gain 0 locks the employee, which gives the case without a bonus. Other values are percent
  // taken off the crossing time.
  static void SetEmployeeGain(int gain) {
    auto& e = *MapData(1).employeeDatas[0];
    e.isUnlock = gain > 0;
    e.crossSpeedGain = gain;
    e.entryList.clear();
  }
  // Changes the loaded table that the whole program shares, so the value stays until it is set
  // again; each fee case therefore writes its own.
  static void SetEarning(const std::string& id, int32_t earning) {
    for (auto& row : ConfigService::Instance().touristConfig->dataList)
      if (row.id == id) row.crossEarning = earning;
  }
};

// An incident with no behaviour beyond its base, so a test can have one running without it moving
// or releasing anyone.
struct HoldingIncident : GameEventBase {};

TEST_F(LineTest, AdmissionStartsAfterASecondTakesOneTouristEachHalfSecondAndNeverANinth) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;  // nobody crosses: the queue only fills
  line.SetData(&Map(), line.currentGateData);
  std::vector<int> admittedAt;
  TourisObjBase* candidate = SpawnTourist(Entry(line) + eng::Vec2{0, -0.3f});
  Map().tourisObjs.emplace_back(candidate);
  // Seven seconds are 448 steps. The eighth admission falls on step 64 + 7 * 32 = 288, which
  // leaves five more checks, from 320 to 448, in which a ninth could wrongly get in.
  for (int frame = 1; frame <= 64 * 7; ++frame) {
    Steps(1);
    if (line.GetTourisObjNum() > static_cast<int>(admittedAt.size())) {
      admittedAt.push_back(frame);
      TourisObjBase* in = line.tourisObjList.back().get();
      EXPECT_TRUE(in->haveLine);
      EXPECT_TRUE(in->myCollider->isTrigger());
      // The number counts the newcomer, so the first in the queue gets 1 + 9 + 3 = 13 and the
      // eighth gets 20.
      EXPECT_EQ(in->sortingGroup->sortingOrder, line.GetTourisObjNum() + 9 + 3);
      EXPECT_EQ(LastTarget(in), line.Slot(line.GetTourisObjNum() - 1));
      EXPECT_TRUE(Map().tourisObjs.empty()) << "an admitted tourist leaves the walking list";
      // Out of the way, standing in its slot; the next one waits at the entry.
      in->myRigidbody->SetPosition(line.Slot(line.GetTourisObjNum() - 1));
      // A new candidate appears only after an admission, so one tourist is waiting at each check
      // and the gaps between admissions measure the line's timer alone.
      candidate = SpawnTourist(Entry(line) + eng::Vec2{0, -0.3f});
      Map().tourisObjs.emplace_back(candidate);
    }
  }
  ASSERT_EQ(admittedAt.size(), 8u) << "a ninth was admitted or fewer than eight";
  EXPECT_EQ(admittedAt[0], 64);
  for (size_t i = 1; i < admittedAt.size(); ++i) EXPECT_EQ(admittedAt[i] - admittedAt[i - 1], 32) << i;
  EXPECT_EQ(LastTarget(line.tourisObjList[7].get()), line.Slot(7));
}

TEST_F(LineTest, TheNearestTouristWithinRadiusOneIsAdmittedAndOnlyIt) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;
  const eng::Vec2 e = Entry(line);
  // Distances from the entry are about 0.81 for this one and 0.5 for the next. The farther one is
  // spawned first, so picking by order of creation would fail. None of the three is put in the
  // walking list: the search goes by colliders.
  TourisObjBase* far = SpawnTourist(e + eng::Vec2{0.8f, -0.1f});
  TourisObjBase* near = SpawnTourist(e + eng::Vec2{-0.4f, -0.3f});
  TourisObjBase* outside = SpawnTourist(e + eng::Vec2{0, -1.5f});  // its edge stays outside radius 1
  line.CheckAndEnterTourist();
  ASSERT_EQ(line.GetTourisObjNum(), 1);
  EXPECT_EQ(line.tourisObjList[0].get(), near);
  // The queued tourist is still the nearest: no other hit is tried.
  line.CheckAndEnterTourist();
  EXPECT_EQ(line.GetTourisObjNum(), 1);
  // Once the admitted tourist stands in its slot it no longer hides the other one, and the next
  // check can reach the tourist at 0.81.
  near->myRigidbody->SetPosition(line.Slot(0));
  line.CheckAndEnterTourist();
  ASSERT_EQ(line.GetTourisObjNum(), 2);
  EXPECT_EQ(line.tourisObjList[1].get(), far);
  far->myRigidbody->SetPosition(line.Slot(1));
  line.CheckAndEnterTourist();
  EXPECT_EQ(line.GetTourisObjNum(), 2);
  EXPECT_FALSE(outside->haveLine);

  // The search finds queued and leaving tourists (triggers) by a setting the map makes.
  eng::Physics2D::queriesHitTriggers = false;
  Map().SetData(Map().currentMapData);
  EXPECT_TRUE(eng::Physics2D::queriesHitTriggers);
}

TEST_F(LineTest, AGateWithoutDevicesAdmitsNobodyUntilItsFirstDevice) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(2);
  GateData& gate = *MapData(1).gateDatas[1];
  ASSERT_EQ(gate.level, 0);
  EXPECT_FALSE(line.canWork);
  SpawnTourist(Entry(line) + eng::Vec2{0, -0.3f});
  Steps(64 * 2);
  EXPECT_EQ(line.GetTourisObjNum(), 0);
  GateSystem::SetGateToLv(gate, 1);
  // SetGateToLv tells only the gate's own listeners. The line takes its state from this event, so
  // the test raises it by hand.
  EventService::Instance().CallEvent(Events::onGateChange);
  EXPECT_TRUE(line.canWork);
  // The check repeats every 32 steps, so 33 steps contain at least one, wherever in its interval
  // the timer stands.
  Steps(33);
  EXPECT_EQ(line.GetTourisObjNum(), 1);
}

// The step count is the time in seconds times 64: 8 s less 25 % is 6 s, or 384 steps. The review
// setting gives one second, 64 steps, whatever the bonus. From 100 % up no time is left, and the
// fee falls in the step that starts the crossing.
TEST_F(LineTest, TheCrossingTimeIsTheTypesTimeShortenedByTheBonusInPhysicsSteps) {
  ASSERT_TRUE(QuietPark());
  struct Case {
    const char* what;
    int employeeGain;
    bool review;
    int feeStep;  // counting the step that starts the crossing as 1
  };
  const Case cases[] = {
      {"8 s less 25 %", 25, false, 384},
      {"no bonus", 0, false, 512},
      {"review build", 25, true, 64},
      {"a bonus of 100 %", 100, false, 1},
      {"a bonus above 100 %", 150, false, 1},
  };
  ALineObjectBase& line = Line(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEmployeeGain(c.employeeGain);
    GameSetting::inReview = c.review;
    TourisObjBase* t = Queue(line, 0);
    // The step counts in the table are worked out for 8 seconds; this stops the case early if the
    // type's time in the config changes.
    ASSERT_EQ(t->tourisData->crossTime, 8);
    EXPECT_EQ(StepsUntilFee(), c.feeStep);
    // With a bonus of 100 % the crossing time is 0. A bar computed as 0 / 0 would be NaN, which
    // fails this comparison, so the check covers that case as well.
    EXPECT_TRUE(line.crossBarTrans->Progress() >= 1.0f) << "the bar shows a finished crossing";
    // Empties the line, so the next case's tourist is at its head and starts at once.
    ReturnAll(Map());
  }
}

TEST_F(LineTest, TheFeeIsTheEarningTimesTheWaveAndDoublingFactorsTruncated) {
  ASSERT_TRUE(QuietPark());
  GameSetting::inReview = true;
  struct Case {
    int32_t earning;
    bool wave;
    bool doubling;
    int32_t fee;
  };
  // With the wave, 7 pays 8, but 3 stays 3, as the extra is less than a whole banknote and is cut
  // off. With both, 7 pays 15 and not 16: the wave's extra is added to the doubled fee, not
  // doubled with it.
  const Case cases[] = {{7, false, false, 7}, {7, true, false, 8}, {7, false, true, 14}, {7, true, true, 15}, {3, true, false, 3}};
  ALineObjectBase& line = Line(1);
  const std::string id = Player().tourisDatas[0]->id;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.earning) + (c.wave ? " wave" : "") + (c.doubling ? " doubling" : ""));
    SetEarning(id, c.earning);
    // Doubling lasts as long as seconds remain. A thousand is far more than the one second a
    // crossing takes here, so it cannot run out before the fee.
    Player().welfarePopupData->incomeDoubleSecond = c.doubling ? 1000 : 0;
    TourisObjBase* t = Queue(line, 0);
    t->isGameGainEventTouris = c.wave;
    const int32_t before = Banknotes();
    ASSERT_GT(StepsUntilFee(), 0);
    EXPECT_EQ(Banknotes() - before, c.fee);
    ReturnAll(Map());
  }
  // Six banknote icons leave the bar for the counter.
  eng::Transform* counter = PropItemSystem::GetTargetPropItemParent(PropItemType::Paper);
  ASSERT_NE(counter, nullptr);
  auto icons = [counter] {
    std::vector<PropFlyItem*> found;
    counter->gameObject()->GetComponentsInChildren(found);
    return found.size();
  };
  // The fees above sent icons too. They have to land first, or they would be counted among the six
  // of the next fee.
  ASSERT_TRUE(RunUntil([&] { return icons() == 0; }, 64 * 4)) << "earlier icons never landed";
  Queue(line, 0);
  ASSERT_GT(StepsUntilFee(), 0);
  EXPECT_TRUE(RunUntil([&] { return icons() == 6; }, 30));
  // Ten steps later the count must still be six, so no seventh icon follows and none lands too
  // early.
  Steps(10);
  EXPECT_EQ(icons(), 6u);
}

TEST_F(LineTest, TheBarFillsStepByStepAndTheDoorStaysOpenTwoSecondsAfterTheLastFee) {
  ASSERT_TRUE(QuietPark());
  GameSetting::inReview = true;
  ALineObjectBase& line = Line(1);
  AGateObjectBase& gate = *Map().gateDic.at(1);
  ASSERT_NE(gate.closeGameObject, nullptr);
  ASSERT_NE(gate.openGameObject, nullptr);
  Queue(line, 0);
  for (int step = 1; step < 64; ++step) {
    Steps(1);
    ASSERT_TRUE(line.crossBarTrans->IsShown()) << step;
    // Compared exactly: multiples of 1/64 have an exact float value, so the bar must show the
    // steps without rounding error. The loop stops at 63 because step 64 is the one that pays.
    ASSERT_EQ(line.crossBarTrans->Progress(), step / 64.0f) << step;
  }
  const int32_t before = Banknotes();
  Steps(1);
  EXPECT_GT(Banknotes(), before);
  EXPECT_FALSE(line.crossBarTrans->IsShown()) << "the bar hides in the fee step";
  EXPECT_TRUE(gate.openGameObject->activeSelf());
  EXPECT_FALSE(gate.closeGameObject->activeSelf());
  // Two seconds are 128 steps after the fee: the door is still open at 127 and closes on the next
  // one.
  Steps(127);
  EXPECT_TRUE(gate.openGameObject->activeSelf());
  Steps(1);
  EXPECT_FALSE(gate.openGameObject->activeSelf());
  EXPECT_TRUE(gate.closeGameObject->activeSelf());

  // Two fees one second apart: the door closes two seconds after the second.
  Queue(line, 0);
  ASSERT_EQ(StepsUntilFee(), 64);
  ReturnAll(Map());
  Queue(line, 0);
  ASSERT_EQ(StepsUntilFee(), 64);
  // The first fee's two seconds would end 64 steps after the second fee. Still open at 127 means
  // the second fee started the wait anew.
  Steps(127);
  EXPECT_TRUE(gate.openGameObject->activeSelf());
  Steps(1);
  EXPECT_FALSE(gate.openGameObject->activeSelf());
}

TEST_F(LineTest, AHeldTouristAndThoseBehindItKeepTheirSlotsWhenTheHeadPays) {
  ASSERT_TRUE(QuietPark());
  GameSetting::inReview = true;
  ALineObjectBase& line = Line(1);
  std::vector<TourisObjBase*> q;
  for (int slot = 0; slot < 5; ++slot) q.push_back(Queue(line, slot));
  // Gives each tourist its own slot as target, so one that is not moved up afterwards still reads
  // as its old slot.
  for (int slot = 0; slot < 5; ++slot) q[static_cast<size_t>(slot)]->SetMoveTarget(line.Slot(slot).x, line.Slot(slot).y);
  q[3]->SetToCannotReSetLine();
  ASSERT_EQ(StepsUntilFee(), 64);
  EXPECT_EQ(LastTarget(q[1]), line.Slot(0));
  EXPECT_EQ(LastTarget(q[2]), line.Slot(1));
  EXPECT_EQ(LastTarget(q[3]), line.Slot(3)) << "held";
  EXPECT_EQ(LastTarget(q[4]), line.Slot(4)) << "behind the held one";
  // The sorting order follows the place in the list, not the slot. With the head gone the held
  // tourist is at index 2, which gives 15, although it still stands in slot 3.
  EXPECT_EQ(q[3]->sortingGroup->sortingOrder, 2 + 9 + 4);
}

TEST_F(LineTest, DuringAHoldingIncidentNewcomersQueueBehindTheLastHeldSlot) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.SetEnterGameEventFive();  // nobody crosses meanwhile
  for (int slot = 0; slot < 5; ++slot) Queue(line, slot);
  auto record = std::make_shared<GameEventData>();
  record->eventType = 2;
  MM().currentGameEventData = record;
  MM().currentGameEvent = std::make_shared<HoldingIncident>();
  // Slot 4 is the last held one, so the newcomer must be sent to slot 5, and eventIndex has to
  // move on with it.
  line.eventIndex = 4;
  TourisObjBase* newcomer = SpawnTourist(Entry(line) + eng::Vec2{0, -0.3f});
  line.CheckAndEnterTourist();
  ASSERT_EQ(line.GetTourisObjNum(), 6);
  EXPECT_EQ(LastTarget(newcomer), line.Slot(5));
  EXPECT_EQ(line.eventIndex, 5);
  newcomer->myRigidbody->SetPosition(line.Slot(5));
  // 7 is the last slot, so nobody can queue behind it. The list holds just six tourists; the
  // refusal comes from the slot, not from the number waiting.
  line.eventIndex = 7;
  SpawnTourist(Entry(line) + eng::Vec2{0, -0.3f});
  line.CheckAndEnterTourist();
  EXPECT_EQ(line.GetTourisObjNum(), 6);
}

TEST_F(LineTest, AdmittedWaveTouristsCountDownTheirWaveAndReleaseTheRestAtZero) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;
  AMapObj& map = Map();
  auto wave = std::make_shared<GameGainTouristData>();
  wave->targetNum = 2;
  std::vector<TourisObjBase*> t;
  for (int i = 0; i < 3; ++i) {
    TourisObjBase* w = SpawnTourist({-3.0f + 1.5f * static_cast<float>(i), -8});
    w->isGameGainEventTouris = true;
    // The key leads from a tourist to its wave's entry in gainTouristDic, where admission finds
    // the count to lower.
    w->key = 1;
    // Speed 90 and mass 15 stand for a tourist on a wave. Admission must bring them back to 30 and
    // 5, and so must the release of those left over.
    w->SetMoveSpeed(90);
    w->SetMass(15);
    wave->gainTourists.emplace_back(w);
    t.push_back(w);
  }
  map.gainTouristDic[1] = wave;
  int raised = 0;
  EventService::Instance().Listen(Events::onGameGainEventTourisEnterLine, this, "count", [&] { ++raised; });
  for (int i = 0; i < 2; ++i) {
    t[static_cast<size_t>(i)]->myRigidbody->SetPosition(Entry(line) + eng::Vec2{0, -0.3f});
    line.CheckAndEnterTourist();
    ASSERT_EQ(line.GetTourisObjNum(), i + 1);
    // Clears the entry; a queued tourist left there would stay the nearest hit and block the next
    // one.
    t[static_cast<size_t>(i)]->myRigidbody->SetPosition(line.Slot(i));
    EXPECT_EQ(wave->targetNum, 1 - i);
    EXPECT_TRUE(t[static_cast<size_t>(i)]->isGameGainEventTouris) << "an admitted wave tourist keeps its flag";
    EXPECT_FLOAT_EQ(t[static_cast<size_t>(i)]->moveSpeed, 30);
    EXPECT_FLOAT_EQ(t[static_cast<size_t>(i)]->myRigidbody->mass(), 5);
  }
  // The two admitted tourists leave the wave's list. The third stays listed but loses its flag,
  // speed and mass once targetNum reaches 0.
  EXPECT_EQ(wave->gainTourists.size(), 1u);
  EXPECT_FALSE(t[2]->isGameGainEventTouris) << "the rest become ordinary tourists";
  EXPECT_FLOAT_EQ(t[2]->moveSpeed, 30);
  EXPECT_FLOAT_EQ(t[2]->myRigidbody->mass(), 5);
  EXPECT_EQ(raised, 2);
  // Removal needs the same event, owner and name as Listen. The callback refers to the local
  // counter, so it has to go before the test returns.
  EventService::Instance().RemoveEvent<>(Events::onGameGainEventTourisEnterLine, this, "count");
}

TEST_F(LineTest, LeavingTheMapMidCrossingPaysNothingAndEmptiesAndUnbindsTheLine) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  std::vector<TourisObjBase*> q;
  for (int slot = 0; slot < 3; ++slot) q.push_back(Queue(line, slot));
  // Ten steps start the crossing but are far too few to finish it, so a fee is still outstanding
  // when the map is left.
  Steps(10);
  ASSERT_TRUE(line.currentGoingTourisObj);
  const int32_t before = Banknotes();
  const size_t listeners = EventService::Instance().ListenerCount(Events::onGateChange);
  MapController::Instance().ExitMap();
  EXPECT_EQ(Banknotes(), before);
  for (auto* t : q) EXPECT_TRUE(t->inPool());
  EXPECT_EQ(line.GetTourisObjNum(), 0);
  EXPECT_FALSE(line.currentGoingTourisObj);
  EXPECT_FALSE(line.crossBarTrans->IsShown());
  EXPECT_FALSE(eng::IsInvoking(&line, "CheckAndEnterTourist"));
  // Eight listeners go with the map. A line that stayed on the bus would take up work again at the
  // next gate change, which the lines below try out.
  EXPECT_EQ(EventService::Instance().ListenerCount(Events::onGateChange), listeners - 8);
  EventService::Instance().CallEvent(Events::onGateChange);
  EXPECT_FALSE(line.canWork) << "a line left behind ignores gate changes";
  Steps(64 * 3);
  EXPECT_EQ(Banknotes(), before);
}

}  // namespace
