// The incidents at the map's incident point (the manhole, the fight) and the gate breakdown.
#include <gtest/gtest.h>

#include "app/game_setting.h"
#include "facilities/game_event_five.h"
#include "facilities/game_event_four.h"
#include "facilities/game_event_two.h"
#include "incident_fixture.h"

using namespace game;
using namespace inctest;

namespace {

// The two predicates here read the live object rather than remembered state, so the manhole test
// can ask the same question while the incident holds the tourist and again after it ends.
class PointIncidentTest : public IncidentTest {
 protected:
  static bool Static(TourisObjBase* t) { return t->myRigidbody->bodyType() == eng::RigidbodyType2D::Static; }
  // The tourist's showArea must have a "face" child with a SpriteRenderer, because both lookups
  // are dereferenced directly.
  static bool Masked(TourisObjBase* t) {
    auto* face = t->showArea->Find("face")->gameObject()->GetComponent<eng::SpriteRenderer>();
    return face->maskInteraction == eng::SpriteMaskInteraction::VisibleInsideMask;
  }
};

TEST_F(PointIncidentTest, TheManholeSinksTheTouristAtThePointAmazesABystanderAndLetsBothWalkOnAtTheEnd) {
  ASSERT_TRUE(QuietPark());
  // The distances decide the roles: 0.05 from the point is taken as the target, 0.7 is near enough
  // to be amazed, and 3 is too far to react.
  TourisObjBase* target = Walker({0.05f, 0});
  TourisObjBase* bystander = Walker({0.7f, 0});
  TourisObjBase* far = Walker({3, 0});
  GameEventBase& e = Start("1002");
  // A cast to a reference throws std::bad_cast when the id starts another kind of incident, so a
  // wrong mapping of "1002" fails here and not in the later checks.
  auto& two = dynamic_cast<GameEventTwo&>(e);
  ASSERT_TRUE(Staged(e));
  EXPECT_EQ(two.targetTourisObj.get(), target);
  EXPECT_EQ(target->expression, TourisExpressionType::cry);
  EXPECT_EQ(bystander->expression, TourisExpressionType::amazed);
  EXPECT_NE(far->expression, TourisExpressionType::amazed);
  EXPECT_TRUE(Static(target));
  EXPECT_TRUE(Masked(target));
  EXPECT_FALSE(target->canMove);
  // The tourist started 0.05 beside the point, so exact equality proves that staging moved it
  // there.
  EXPECT_EQ(target->transform()->position().xy(), EventPoint()) << "moved onto the manhole";
  EXPECT_TRUE(Map().gameEventTwoMove) << "walkers are pushed away from the point";
  ASSERT_NE(Marker(e), nullptr);
  EXPECT_NEAR(Marker(e)->transform()->position().y, EventPoint().y + 1.5f, 1e-4);
  EXPECT_EQ(LiveObjects("EventTwoWellLidEffect"), 1);
  EXPECT_EQ(LiveObjects("EventTwoWellLidStarEffect"), 1);
  EXPECT_TRUE(two.wellLidEffect->transform()->position().xy() == EventPoint());

  // From here on the checks mirror those above: the body type, the mask, canMove and the map's
  // push flag must each be undone once the countdown has run out.
  RunOut();
  EXPECT_FALSE(Current(e));
  EXPECT_FALSE(Static(target));
  EXPECT_FALSE(Masked(target));
  EXPECT_TRUE(target->canMove);
  // This is what sets the manhole apart from the fight, whose two tourists must be in the pool
  // when it ends.
  EXPECT_FALSE(target->inPool()) << "the tourist walks on";
  EXPECT_FALSE(Map().gameEventTwoMove);
  EXPECT_TRUE(Map().gameEventTwoTourisObjs.empty());
  EXPECT_EQ(LiveObjects("EventTwoWellLidEffect") + LiveObjects("EventTwoWellLidStarEffect"), 0);
}

TEST_F(PointIncidentTest, TheFightHoldsTwoTouristsAtThePointAndSendsBothOutOfTheParkTappedOrNot) {
  ASSERT_TRUE(QuietPark());
  // Both endings run in one scene and must leave the same result, so each pass has to clear away
  // its own tourists before the next one spawns new ones.
  for (bool tapped : {false, true}) {
    SCOPED_TRACE(tapped ? "tapped" : "timed out");
    TourisObjBase* a = Walker({-0.1f, 0});
    TourisObjBase* b = Walker({0.1f, 0});
    TourisObjBase* watcher = Walker({0, 0.75f});
    GameEventBase& e = Start("1004");
    auto& four = dynamic_cast<GameEventFour&>(e);
    EXPECT_TRUE(eng::Log::Contains("进去游戏事件4"));
    EXPECT_TRUE(eng::Log::Contains("游客进入事件4"));
    ASSERT_TRUE(Staged(e));
    // The fighters may be stored in either order, so both assignments pass. The later checks use a
    // and b and do not depend on which one came first.
    const bool pair = (four.tourisObjOne.get() == a && four.tourisObjTwo.get() == b) ||
                      (four.tourisObjOne.get() == b && four.tourisObjTwo.get() == a);
    EXPECT_TRUE(pair);
    for (auto* t : {a, b}) {
      EXPECT_EQ(t->expression, TourisExpressionType::angry);
      EXPECT_TRUE(Static(t));
    }
    // The bystander search keeps two hits, which the fighters take: the watcher stays as it was.
    EXPECT_NE(watcher->expression, TourisExpressionType::seeTheFun);
    EXPECT_TRUE(Map().gameEventFourMove);
    EXPECT_FLOAT_EQ(four.effectInterval, 100);
    auto* fight = four.fightEffect->GetComponentInChildren<eng::SkeletonAnimation>();
    // These pointers are dereferenced below, so a missing one has to stop the test with ASSERT and
    // not just be reported with EXPECT.
    ASSERT_NE(fight, nullptr);
    ASSERT_NE(fight->animationState().GetCurrent(0), nullptr);
    EXPECT_EQ(fight->animationState().GetCurrent(0)->name, "animation");
    EXPECT_TRUE(fight->animationState().GetCurrent(0)->loop);
    // The marker follows the midpoint of the fighters.
    const eng::Vec3 mid = (a->transform()->position() + b->transform()->position()) / 2;
    // The midpoint comes from where the fighters stand now, not from their spawn offsets, so the
    // check holds wherever staging puts them. The 1.5 lift applies to y only.
    EXPECT_NEAR(Marker(e)->transform()->position().x, mid.x, 1e-3);
    EXPECT_NEAR(Marker(e)->transform()->position().y, mid.y + 1.5f, 1e-3);

    // A tap is reproduced by calling the finish handler directly, and a time-out by letting the
    // countdown run down. Everything after the branch must hold for both.
    if (tapped)
      e.OnGameEventFinish();
    else
      RunOut();
    EXPECT_FALSE(Current(e));
    EXPECT_TRUE(a->inPool());
    EXPECT_TRUE(b->inPool());
    EXPECT_FALSE(watcher->inPool());
    EXPECT_FALSE(Map().gameEventFourMove);
    EXPECT_EQ(LiveObjects("EventFourFightEffect"), 0);
    // The watcher is still in the park at this point. Left there, it would stand near the point
    // during the second pass, next to that pass's own watcher.
    ReturnAll(Map());
    Steps(2);
  }
}

TEST_F(PointIncidentTest, TooFewAtThePointKeepsTheIncidentSearchingAndLogsIt) {
  ASSERT_TRUE(QuietPark());
  struct Case {
    const char* id;
    int walkers;  // standing on the point
  };
  // Each case is one tourist short: the manhole needs one and gets none, the fight needs two and
  // gets one.
  for (const Case& c : {Case{"1002", 0}, Case{"1004", 1}}) {
    SCOPED_TRACE(c.id);
    // Both cases look for the same message, so without clearing the log the second could pass on
    // the line written by the first.
    eng::Log::Clear();
    for (int i = 0; i < c.walkers; ++i) Walker({0.05f, 0});
    GameEventBase& e = Start(c.id);
    Steps(7 * kSecond);
    EXPECT_TRUE(Current(e));
    EXPECT_FALSE(e.canCount);
    EXPECT_EQ(Marker(e), nullptr);
    EXPECT_TRUE(eng::Log::Contains("未选中人"));
    // An incident that is still searching has no countdown to end it, so it is ended through the
    // manager before the next case starts its own.
    MM().OnGameEventEnd();
    ReturnAll(Map());
  }
}

TEST_F(PointIncidentTest, ABrokenGatePaysNothingUntilTheEndThenRestoresFacesAndWorksAgain) {
  ASSERT_TRUE(QuietPark());
  GameSetting::inReview = true;  // one-second crossings
  ALineObjectBase& line = Line(1);
  // Two tourists wait in the line, so there is somebody who would pay if the gate went on working.
  TourisObjBase* head = Queue(line, 0);
  Queue(line, 1);
  Steps(2);
  GameEventBase& e = Start("1005");
  auto& five = dynamic_cast<GameEventFive&>(e);
  ASSERT_TRUE(Staged(e));
  EXPECT_EQ(five.targetLine.get(), &line) << "the only gate with a device";
  EXPECT_FALSE(line.canWork);
  EXPECT_EQ(head->expression, TourisExpressionType::query);
  EXPECT_EQ(Marker(e)->transform()->position(), Map().GetGatePostionByIndex(1)) << "on the gate, no offset";
  ASSERT_NE(five.breakDownEffect.get(), nullptr);
  EXPECT_EQ(five.breakDownEffect->transform()->parent()->gameObject()->name(), "GameEventFiveEffectPosition");
  EXPECT_EQ(five.breakDownEffect->transform()->localPosition(), eng::Vec3{});
  // A newcomer joins the broken line meanwhile.
  TourisObjBase* newcomer = SpawnTourist(line.checkEnterPoint->position().xy() + eng::Vec2{0, -0.3f});
  // Entry is triggered by hand here, which lets the test check haveLine at once without waiting
  // for the line's own check.
  line.CheckAndEnterTourist();
  ASSERT_TRUE(newcomer->haveLine);
  // The baseline is taken after the breakdown, so money paid before it does not count.
  const int32_t before = Banknotes();
  // Crossings take one second here, so a working gate would have paid within these five.
  Steps(5 * kSecond);
  EXPECT_EQ(Banknotes(), before) << "no crossing is timed while broken";
  RunOut();
  EXPECT_FALSE(Current(e));
  EXPECT_TRUE(line.canWork);
  EXPECT_EQ(LiveObjects("EventFiveBreakDownEffect"), 0);
  // The balance has not moved since the baseline, so any rise now comes from the repaired gate.
  EXPECT_TRUE(RunUntil([&] { return Banknotes() > before; }, 3 * kSecond)) << "and pays again";
}

TEST_F(PointIncidentTest, NoGateWithADeviceLogsNoLine) {
  ASSERT_TRUE(QuietPark());
  // Level 0 on every gate of the map leaves the incident no gate to choose. This has to be set
  // before Start, or the search could still find one.
  for (auto& gate : MapData(1).gateDatas) gate->level = 0;
  GameEventBase& e = Start("1005");
  Steps(4 * kSecond);
  EXPECT_TRUE(eng::Log::Contains("未选通道"));
  EXPECT_FALSE(e.canCount);
  EXPECT_TRUE(Current(e));
}

}  // namespace
