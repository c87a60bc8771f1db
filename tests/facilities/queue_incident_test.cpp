// The three queue incidents: the quarrel, the thief and the weeping child freeze tourists from
// the third place of a line on, and their ends put everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_setting.h"
#include "facilities/game_event_three.h"
#include "facilities/queue_game_event.h"
#include "incident_fixture.h"

using namespace game;
using namespace inctest;

namespace {

// One row describes one incident, and a single test runs all the rows through the same steps. A
// new queue incident of this kind needs only a new row.
struct QueueCase {
  const char* id;
  const char* startLog;
  int held;                     // tourists frozen
  bool hasMood;
  // Read only when hasMood is true; the value in the "1003" row is never compared.
  TourisExpressionType mood;
  // False means that the faces of the held tourists are not compared at the end, not that they
  // must differ. Tourists who were not held are compared in every row.
  bool faceRestored;            // the end gives the frozen tourists their faces back
  const char* effect;           // the effect's root name, found under a held tourist's ShowArea
  int effects;                  // how many of them
};

// The effect count is a total over the held tourists: the quarrel has 2 for two tourists, while
// the thief has 1 for two, so only one of that pair carries it.
const QueueCase kCases[] = {
    {"1001", "进去游戏事件1", 2, true, TourisExpressionType::angry, true, "EventOneQuarrelEffect", 2},
    {"1003", "进去游戏事件3", 2, false, TourisExpressionType::normal, false, "EventThreeThiefEffect", 1},
    {"1006", "进去游戏事件6", 1, true, TourisExpressionType::cry, true, "EventSixCryEffect", 1},
};

class QueueIncidentTest : public IncidentTest {
 protected:
  // The held tourists of a queue incident, in order.
  static std::vector<TourisObjBase*> HeldOf(GameEventBase& e) {
    // The cast throws for an incident that is not a queue incident. Empty places are skipped, so
    // the size of the result is the number of tourists held: 1 for the weeping child and 2 for the
    // others.
    auto& q = dynamic_cast<AQueueGameEvent&>(e);
    std::vector<TourisObjBase*> out;
    if (TourisObjBase* t = q.tourisObjOne.get()) out.push_back(t);
    if (TourisObjBase* t = q.tourisObjTwo.get()) out.push_back(t);
    return out;
  }
  // Only direct children of showArea that are themselves active are counted, so a switched-off
  // effect left under a tourist does not add to the number.
  static int EffectsUnder(TourisObjBase* t, const std::string& name) {
    int n = 0;
    for (int i = 0; i < t->showArea->childCount(); ++i) {
      eng::GameObject* c = t->showArea->GetChild(i)->gameObject();
      if (c->name() == name && c->activeSelf()) ++n;
    }
    return n;
  }
};

// Each pass fills four slots, records faces and diamonds, stages the incident, lets it time out
// and compares with the record. The passes share one line, so each must leave it empty and unheld
// for the next.
TEST_F(QueueIncidentTest, EachTakesTouristsFromTheThirdPlaceOfALineOfFourStagesThemAndTimesOutCleanly) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;  // nobody crosses: the line stays as queued
  for (const QueueCase& c : kCases) {
    SCOPED_TRACE(c.id);
    eng::Log::Clear();
    std::vector<TourisObjBase*> q;
    for (int slot = 0; slot < 4; ++slot) q.push_back(Queue(line, slot));
    auto eyeOf = [](TourisObjBase* t) { return dynamic_cast<NormalTourisObj&>(*t).eye->spritePath(); };
    // The face sprites arrive some time after spawning. Recording them earlier would store empty
    // paths, and the comparison at the end would then mean nothing.
    ASSERT_TRUE(RunUntil([&] {
      return std::all_of(q.begin(), q.end(), [&](TourisObjBase* t) { return !eyeOf(t).empty(); });
    })) << "the faces arrive";
    std::vector<std::string> eyes;
    for (auto* t : q) eyes.push_back(dynamic_cast<NormalTourisObj&>(*t).eye->spritePath());
    const int32_t diamonds = Diamonds();

    GameEventBase& e = Start(c.id);
    EXPECT_TRUE(eng::Log::Contains(c.startLog));
    ASSERT_TRUE(Staged(e));
    const std::vector<TourisObjBase*> held = HeldOf(e);
    ASSERT_EQ(static_cast<int>(held.size()), c.held);
    // Places count from 0, so the third place is index 2. In a line of four a pair can only be
    // indices 2 and 3, while a single tourist may be either of them.
    if (c.held == 2) {
      EXPECT_EQ(held[0], q[2]) << "a line of exactly four gives the pair at places 2 and 3";
      EXPECT_EQ(held[1], q[3]);
    } else {
      EXPECT_TRUE(held[0] == q[2] || held[0] == q[3]);
    }
    for (auto* t : held) {
      EXPECT_FALSE(t->canReSetLinePosition);
      if (c.hasMood) {
        EXPECT_EQ(t->expression, c.mood);
      }
    }
    EXPECT_TRUE(q[0]->canReSetLinePosition && q[1]->canReSetLinePosition) << "the head is never taken";
    // Index 3 is the last occupied place of the line of four. It is expected in every row, even
    // when the one held tourist stands at index 2.
    EXPECT_EQ(line.eventIndex, 3);
    int effects = 0;
    for (auto* t : held) effects += EffectsUnder(t, c.effect);
    EXPECT_EQ(effects, c.effects);
    MapGameEvent* marker = Marker(e);
    ASSERT_NE(marker, nullptr);
    // The marker stands over a single tourist, or over the midpoint of a pair, and 1.5 above that
    // in y.
    eng::Vec3 expected = held[0]->transform()->position();
    if (c.held == 2) expected = (expected + held[1]->transform()->position()) / 2;
    EXPECT_NEAR(marker->transform()->position().x, expected.x, 1e-4);
    EXPECT_NEAR(marker->transform()->position().y, expected.y + 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(marker->bottom->GetMaterialFloat("_Fill", -1), 0.0f);

    // The ring fills with the countdown, then the incident ends by itself.
    Steps(15 * kSecond);
    // Half full after 15 s means 30 s for the whole countdown, so the tolerance of 0.02 allows
    // about 0.6 s of drift.
    EXPECT_NEAR(marker->bottom->GetMaterialFloat("_Fill", -1), 0.5f, 0.02f);
    EXPECT_TRUE(Current(e));
    RunOut();
    EXPECT_FALSE(Current(e));
    EXPECT_EQ(MM().currentGameEvent, nullptr);
    EXPECT_TRUE(MM().canCountGameEvent);
    // The diamonds were read before Start, so this covers the whole life of the incident, its
    // staging included.
    EXPECT_EQ(Diamonds(), diamonds) << "a time-out pays nothing";
    EXPECT_EQ(line.eventIndex, -1);
    EXPECT_TRUE(line.canEnter);
    EXPECT_FALSE(marker->gameObject()->activeInHierarchy()) << "the marker is back in the pool";
    EXPECT_EQ(LiveObjects(c.effect), 0) << "the effects are back in the pool";
    for (size_t i = 0; i < q.size(); ++i) {
      EXPECT_TRUE(q[i]->canReSetLinePosition);
      const std::string eye = dynamic_cast<NormalTourisObj&>(*q[i]).eye->spritePath();
      // In the "1003" row this skips the two held tourists and still checks the two at the head,
      // whose faces must not have changed.
      if (c.faceRestored || std::find(held.begin(), held.end(), q[i]) == held.end()) {
        EXPECT_EQ(eye, eyes[i]) << i;
      }
    }
    // Frees slots 0 to 3, which the next row fills again from the front.
    ReturnAll(Map());
  }
}

TEST_F(QueueIncidentTest, TheFrozenTouristsAndThoseBehindWaitWhileTheHeadPaysAndMoveUpAtTheEnd) {
  ASSERT_TRUE(QuietPark());
  GameSetting::inReview = true;  // one-second crossings
  ALineObjectBase& line = Line(1);
  std::vector<TourisObjBase*> q;
  // The fifth tourist makes the line longer than the four that a pair needs, so the start of the
  // pair is no longer fixed at index 2.
  for (int slot = 0; slot < 5; ++slot) q.push_back(Queue(line, slot));
  GameEventBase& e = Start("1001");
  ASSERT_TRUE(Staged(e));
  const auto held = HeldOf(e);
  ASSERT_EQ(held.size(), 2u);
  const int32_t before = Banknotes();
  ASSERT_TRUE(RunUntil([&] { return Banknotes() > before; }, 3 * kSecond)) << "the head crosses and pays";
  // Everybody from the first frozen tourist back keeps the slot it had.
  const int first = static_cast<int>(std::find(q.begin(), q.end(), held[0]) - q.begin());
  // The index is the place in the original queue, not in the line's current list. Once the head
  // has left, a tourist first queued at index 2 is one place further forward in the list but must
  // still head for Slot(2).
  for (int i = first; i < 5; ++i)
    EXPECT_EQ(q[static_cast<size_t>(i)]->targetPositions.back().xy(), line.Slot(i)) << i;
  // Ending the incident directly saves waiting for the countdown. Afterwards the index into
  // tourisObjList is the one that counts, because the gap left by the head must have closed.
  dynamic_cast<AQueueGameEvent&>(e).OnGameEventEnd();
  // Moved up: each queued tourist heads for the slot of its place.
  for (size_t i = 0; i < line.tourisObjList.size(); ++i)
    EXPECT_EQ(line.tourisObjList[i]->targetPositions.back().xy(), line.Slot(static_cast<int>(i))) << i;
}

TEST_F(QueueIncidentTest, WithATypeTwoRecordNewcomersQueueBehindUpToSlotSevenThenNobodyUntilTheEnd) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;
  for (int slot = 0; slot < 4; ++slot) Queue(line, slot);
  GameEventBase& e = Start("1006");
  // The type is changed on a copy, so the shared record behind Record keeps its own value. The
  // swap comes after Start and before staging, so that staging works with the changed record.
  MM().currentGameEventData = std::make_shared<GameEventData>(*Record("1006"));
  MM().currentGameEventData->eventType = 2;
  ASSERT_TRUE(Staged(e));
  ASSERT_EQ(line.eventIndex, 3);
  // Slots 0 to 3 are taken, so newcomers 4, 5, 6 and 7 are admitted and the fifth one, expected at
  // 8, is refused. The eventIndex rises with each admission, from 3 to 7.
  for (int expectedSlot = 4; expectedSlot <= 8; ++expectedSlot) {
    TourisObjBase* t = SpawnTourist(line.checkEnterPoint->position().xy() + eng::Vec2{0, -0.3f});
    line.CheckAndEnterTourist();
    if (expectedSlot <= 7) {
      ASSERT_TRUE(t->haveLine) << expectedSlot;
      EXPECT_EQ(t->targetPositions.back().xy(), line.Slot(expectedSlot));
      // The newcomer is put straight onto its slot instead of being walked there.
      t->myRigidbody->SetPosition(line.Slot(expectedSlot));
      EXPECT_EQ(line.eventIndex, expectedSlot);
    } else {
      EXPECT_FALSE(t->haveLine) << "a line held up to slot 7 admits nobody";
      // The refused tourist is returned so that it is not still standing at the entry when the
      // late one is tried below.
      t->ReturnPool();
    }
  }
  dynamic_cast<AQueueGameEvent&>(e).OnGameEventEnd();
  EXPECT_EQ(line.eventIndex, -1);
  TourisObjBase* late = SpawnTourist(line.checkEnterPoint->position().xy() + eng::Vec2{0, -0.3f});
  line.CheckAndEnterTourist();
  // The hold is gone, yet the four first tourists and the four newcomers fill slots 0 to 7. With
  // canWork off nobody has left, so the refusal now comes from the length of the line.
  EXPECT_FALSE(late->haveLine) << "the line is full";
}

TEST_F(QueueIncidentTest, ALineShorterThanFourKeepsTheIncidentSearchingEveryThreeSeconds) {
  ASSERT_TRUE(QuietPark());
  ALineObjectBase& line = Line(1);
  line.canWork = false;
  for (int slot = 0; slot < 3; ++slot) Queue(line, slot);
  GameEventBase& e = Start("1001");
  // Ten seconds span at least three retries, so the search must fail repeatedly without giving up
  // or starting the countdown.
  Steps(10 * kSecond);
  EXPECT_TRUE(Current(e));
  EXPECT_FALSE(e.canCount);
  EXPECT_EQ(Marker(e), nullptr);
  EXPECT_EQ(line.eventIndex, -1);
  // The fourth tourist joins while the same incident is still searching; it is not started again.
  Queue(line, 3);
  // The next retry comes at most 3 s later and finds the fourth.
  EXPECT_TRUE(Staged(e, 3 * kSecond + 10));
  EXPECT_EQ(line.eventIndex, 3);
}

TEST_F(QueueIncidentTest, TheThiefAppearsAfterOnePuffOfSmokeAndThenLoops) {
  ASSERT_TRUE(QuietPark());
  Line(1).canWork = false;
  for (int slot = 0; slot < 4; ++slot) Queue(Line(1), slot);
  GameEventBase& e = Start("1003");
  ASSERT_TRUE(Staged(e));
  auto* thief = dynamic_cast<GameEventThree&>(e).thiefEffect->GetComponent<EventThreeThiefEffect>();
  ASSERT_NE(thief, nullptr);
  // Right after staging only the smoke is active. Its animation does not loop, so it can come to
  // an end and hand over to the thief.
  EXPECT_TRUE(thief->smokeAni->gameObject()->activeSelf());
  EXPECT_FALSE(thief->thiefAni->gameObject()->activeSelf());
  auto smoke = thief->smokeAni->animationState().GetCurrent(0);
  ASSERT_NE(smoke, nullptr);
  EXPECT_FALSE(smoke->loop);
  // The handover is polled for, with 2 s as the limit, so the test does not depend on the exact
  // length of the smoke.
  ASSERT_TRUE(RunUntil([&] { return thief->thiefAni->gameObject()->activeSelf(); }, 2 * kSecond));
  auto loop = thief->thiefAni->animationState().GetCurrent(0);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->name, "animation");
  EXPECT_TRUE(loop->loop);
}

}  // namespace
