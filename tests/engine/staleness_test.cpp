// The guard of an awaited step that may be stale: a stamp holds until its owner redraws, hides
// (when the guard watches hides) or is destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/staleness.h"
#include "engine/task.h"

using namespace eng;

namespace {
class StalenessTest : public EngineTest {};

// Carries one guard of each kind, so a single step on the row can be checked against both. The
// shown field counts how many awaited steps got through.
struct StampedRow : Component {
  ENG_COMPONENT(StampedRow)
  Staleness redraws;
  Staleness redrawsOrHides{Stale::OnBumpOrHide};
  int shown = 0;
};

// What may happen to a stamp's owner between the stamp and the check.
enum class OwnerStep { Nothing, Bump, HideAndShow, Hide, HideParent, DestroyRow, DestroyObject, OtherBumped };

// Each step against a guard that only watches bumps and one that also watches hides.
struct StaleCase {
  const char* name;
  OwnerStep step;
  // Whether a stamp taken before the step should still hold after it, for each kind of guard.
  bool bumpGuardHolds, hideGuardHolds;
};

// Applies one step between stamping and checking. After a destroy step row, and for DestroyObject
// go as well, point to dead objects, so the caller may ask only the stamps.
void ApplyOwnerStep(OwnerStep step, GameObject* parent, GameObject* go, StampedRow* row, StampedRow* other) {
  switch (step) {
    case OwnerStep::Nothing: break;
    case OwnerStep::Bump:
      row->redraws.Bump();
      row->redrawsOrHides.Bump();
      break;
    case OwnerStep::HideAndShow:
      // The object is active again by the time of the check, so the guard has to remember the
      // hide; looking at the current active state would miss it.
      go->SetActive(false);
      go->SetActive(true);
      break;
    case OwnerStep::Hide: go->SetActive(false); break;
    case OwnerStep::HideParent: parent->SetActive(false); break;
    case OwnerStep::DestroyRow: Object::DestroyImmediate(row); break;
    case OwnerStep::DestroyObject: Object::DestroyImmediate(go); break;
    case OwnerStep::OtherBumped:
      // Another row's guards have counts of their own, so bumping them must leave this row's
      // stamps valid.
      other->redraws.Bump();
      other->redrawsOrHides.Bump();
      break;
  }
}

TEST_F(StalenessTest, AStampHoldsUntilItsOwnerRedrawsHidesOrIsDestroyed) {
  const std::vector<StaleCase> cases{
      {"nothing happened", OwnerStep::Nothing, true, true},
      {"a redraw", OwnerStep::Bump, false, false},
      {"hidden and shown again", OwnerStep::HideAndShow, true, false},
      {"hidden", OwnerStep::Hide, true, false},
      {"its parent hidden", OwnerStep::HideParent, true, false},
      {"the component destroyed", OwnerStep::DestroyRow, false, false},
      {"its object destroyed", OwnerStep::DestroyObject, false, false},
      {"another row redrawn", OwnerStep::OtherBumped, true, true},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = GameObject::Create("Content");
    GameObject* go = GameObject::Create("Row");
    // The parent lets HideParent hide the row through the hierarchy while the row's own object is
    // not switched off itself.
    go->transform()->SetParent(parent->transform());
    StampedRow* row = go->AddComponent<StampedRow>();
    StampedRow* other = GameObject::Create("Other")->AddComponent<StampedRow>();
    Fresh<StampedRow> byBump = row->redraws.Stamp(row);
    Fresh<StampedRow> byHide = row->redrawsOrHides.Stamp(row);
    // Copied before the step, so it has to follow the owner by itself and not just keep the answer
    // it had when copied.
    Current erased = byHide;
    ASSERT_EQ(byBump.get(), row);
    ASSERT_EQ(byHide.get(), row);
    ApplyOwnerStep(c.step, parent, go, row, other);
    EXPECT_EQ(static_cast<bool>(byBump), c.bumpGuardHolds);
    // The bool test and get() must agree: a stale stamp yields null, never a pointer to a hidden
    // or destroyed owner.
    EXPECT_EQ(byBump.get() != nullptr, c.bumpGuardHolds);
    EXPECT_EQ(static_cast<bool>(byHide), c.hideGuardHolds);
    EXPECT_EQ(erased.holds(), c.hideGuardHolds) << "a stamp passed on as Current answers the same";
    // Clears this case's objects so that the next one starts afresh.
    ResetEngine();
  }
}

TEST_F(StalenessTest, RenewSupersedesEveryEarlierStampAndMarksFollowTheCount) {
  StampedRow* row = GameObject::Create("Row")->AddComponent<StampedRow>();
  // Renew bumps and stamps in one call, so the second call makes the first stamp stale while its
  // own holds.
  Fresh<StampedRow> first = row->redraws.Renew(row);
  Fresh<StampedRow> second = row->redraws.Renew(row);
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), row);
  EXPECT_FALSE(Current{}) << "a stamp never taken never holds";
  EXPECT_FALSE(Fresh<StampedRow>{});
  EXPECT_FALSE(row->redraws.Stamp<StampedRow>(nullptr)) << "nor does one of no owner";

  // Owners kept by shared_ptr take marks.
  Staleness starts;
  // Next advances the count and returns the new mark, so only the latest mark holds. A mark has no
  // owner pointer, so it cannot tell whether the owner is still alive.
  const Staleness::Mark a = starts.Next();
  EXPECT_TRUE(starts.Holds(a));
  const Staleness::Mark b = starts.Next();
  EXPECT_FALSE(starts.Holds(a));
  EXPECT_TRUE(starts.Holds(b));
  // Reading mark() does not advance the count, so b is still the current one.
  EXPECT_EQ(starts.mark(), b);
}

TEST_F(StalenessTest, UntilHiddenHoldsWithoutAGuardTillTheObjectLeavesTheHierarchy) {
  GameObject* go = GameObject::Create("Tourist");
  // Needs no Staleness member in the owner, so it also works for a plain GameObject.
  Fresh<GameObject> held = Fresh<GameObject>::UntilHidden(go);
  Fresh<StampedRow> row = Fresh<StampedRow>::UntilHidden(go->AddComponent<StampedRow>());
  EXPECT_EQ(held.get(), go);
  EXPECT_TRUE(row);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_FALSE(held) << "pooled and spawned again is somebody else";
  EXPECT_FALSE(row);
  // A stamp taken after the object is shown again holds anew, until the object is destroyed.
  Fresh<GameObject> again = Fresh<GameObject>::UntilHidden(go);
  Object::DestroyImmediate(go);
  EXPECT_FALSE(again);
}

// The stamp is taken by value so that it lives in the coroutine frame across the await; a
// reference to the caller's temporary would dangle by then.
Task<void> ApplyAfterAFrame(Fresh<StampedRow> self) {
  co_await NextFrame();
  // Must come after the await and before any use of self, since the row may have been redrawn,
  // hidden or destroyed during the frame.
  if (!self) co_return;
  ++self->shown;
}

TEST_F(StalenessTest, AnAwaitedStepGoesOnOnlyWithAFreshStamp) {
  GameObject* go = GameObject::Create("Row");
  StampedRow* row = go->AddComponent<StampedRow>();
  FireAndForget(ApplyAfterAFrame(row->redrawsOrHides.Renew(row)), "first");
  // Renewed before the first task's frame has passed, so the first wakes with a stale stamp and
  // returns; shown goes up once, not twice.
  FireAndForget(ApplyAfterAFrame(row->redrawsOrHides.Renew(row)), "second");
  Frames(2, 1.0f / 60);
  EXPECT_EQ(row->shown, 1) << "only the latest redraw lands";
  FireAndForget(ApplyAfterAFrame(row->redrawsOrHides.Renew(row)), "hidden");
  // Hidden and shown again before the task resumes, so the row is active when it wakes and only
  // the stamp stops it.
  go->SetActive(false);
  go->SetActive(true);
  Frames(2, 1.0f / 60);
  EXPECT_EQ(row->shown, 1) << "a hidden row stops filling";
  FireAndForget(ApplyAfterAFrame(row->redrawsOrHides.Renew(row)), "destroyed");
  Object::DestroyImmediate(go);
  Frames(2, 1.0f / 60);  // nothing to touch
  for (const LogEntry& e : Log::Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

}  // namespace
