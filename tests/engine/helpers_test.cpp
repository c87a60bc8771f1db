// The shared helpers screens and timers are written with: child lookup, show/hide, countdowns,
// callbacks bound to an object that may be gone, subscription handles.
#include <gtest/gtest.h>

#include <vector>

#include "engine/alive.h"
#include "engine/countdown.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/listeners.h"
#include "engine/log.h"
#include "engine/subscription.h"
#include "engine/ui.h"

using namespace eng;

namespace {
class HelpersTest : public EngineTest {};

// Hit and Take share the calls count, so a test can check how many calls got through in total;
// last keeps the argument of the newest Take.
struct Counter : Component {
  ENG_COMPONENT(Counter)
  int calls = 0;
  int last = 0;
  void Hit() { ++calls; }
  void Take(int v) {
    ++calls;
    last = v;
  }
};
}  // namespace

TEST_F(HelpersTest, LookupFindsTypedDescendantsThroughInactiveObjectsAndWarnsOnlyWhenAsked) {
  GameObject* root = GameObject::Create("Panel");
  GameObject* bg = GameObject::Create("BG", root->transform());
  GameObject* label = GameObject::Create("Label", bg->transform());
  Text* text = label->AddComponent<Text>();
  // BG is switched off before the lookups, so the paths below have to pass through an inactive
  // object.
  bg->SetActive(false);
  Counter* owner = root->AddComponent<Counter>();

  EXPECT_EQ(owner->Lookup<Text>("BG/Label"), text);
  EXPECT_EQ(root->Lookup<Text>("BG/Label"), text);
  EXPECT_EQ(owner->Lookup<GameObject>("BG/Label"), label);
  EXPECT_EQ(owner->Lookup<Transform>("BG"), bg->transform());
  EXPECT_EQ(LookupUnder<Text>(bg->transform(), "Label"), text);
  EXPECT_EQ(LookupUnder<Text>(nullptr, "Label"), nullptr);
  // A child without the component is a miss like a missing child.
  EXPECT_EQ(owner->Lookup<Image>("BG/Label"), nullptr);
  EXPECT_EQ(owner->Lookup<Text>("BG/Nothing"), nullptr);
  EXPECT_TRUE(Log::Entries().empty());

  // The same miss as above, now logged. The text names the object the search began at and the
  // whole path, though Label exists and just its Image is lacking. The successful lookup that
  // follows adds no entry, so the count stays at 1.
  EXPECT_EQ(owner->Lookup<Image>("BG/Label", OnMiss::Warn), nullptr);
  ASSERT_EQ(Log::Entries().size(), 1u);
  EXPECT_EQ(Log::Entries()[0].level, LogLevel::Warning);
  EXPECT_EQ(Log::Entries()[0].text, "Panel: no child BG/Label");
  EXPECT_EQ(owner->Lookup<Text>("BG/Label", OnMiss::Warn), text);
  EXPECT_EQ(Log::Entries().size(), 1u);
}

TEST_F(HelpersTest, ActivateAndShownIgnoreNull) {
  GameObject* go = GameObject::Create("A");
  Counter* c = go->AddComponent<Counter>();
  // The casts pick the overload: a bare nullptr fits both GameObject* and Component* and would not
  // compile.
  Activate(static_cast<GameObject*>(nullptr), true);
  Activate(static_cast<Component*>(nullptr), true);
  EXPECT_FALSE(Shown(static_cast<GameObject*>(nullptr)));
  Activate(c, false);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_FALSE(Shown(c));
  Activate(go, true);
  EXPECT_TRUE(Shown(go));
}

TEST_F(HelpersTest, CountdownModesFireOnTheirOwnStep) {
  struct Case {
    const char* mode;
    float start;
    std::vector<bool> fires;  // over steps of 0.25
    float after;
  };
  // A quarter is exact in binary, so the timers land exactly on 0 and 0.5 and the ties are really
  // tested. Down from 0.5 gives 0.25, 0, -0.25: it fires at 0, DownPast one step later. Lapsed
  // tests before it subtracts, so it fires on the step after the timer reaches 0 and leaves it
  // there.
  const float step = 0.25f;
  const Case cases[] = {
      {"Down", 0.5f, {false, true, true}, -0.25f},
      {"DownPast", 0.5f, {false, false, true}, -0.25f},
      {"Repeat", 0.5f, {false, true, false, true}, 0.5f},
      {"Lapsed", 0.5f, {false, false, true, true}, 0.0f},
      {"EveryAtLeast", 0.0f, {false, true, false, true}, 0.0f},
      {"EveryPast", 0.0f, {false, false, true, false}, 0.25f},
      {"ReachedAtLeast", 0.0f, {false, true, true}, 0.75f},
      {"ReachedPast", 0.0f, {false, false, true}, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    float t = c.start;
    std::vector<bool> got;
    for (size_t i = 0; i < c.fires.size(); ++i) {
      const std::string m = c.mode;
      if (m == "Down") got.push_back(Countdown::Down(t, step));
      if (m == "DownPast") got.push_back(Countdown::Down(t, step, Reach::Past));
      if (m == "Repeat") got.push_back(Countdown::Repeat(t, step, 0.5f));
      if (m == "Lapsed") got.push_back(Countdown::Lapsed(t, step));
      // Every starts over from 0 when it fires and drops the overshoot: EveryPast goes 0.25, 0.5,
      // 0.75 and fires, and the fourth step then leaves 0.25, not 0.5. Reached has no restart, so
      // it goes on firing while its timer runs on to 0.75.
      if (m == "EveryAtLeast") got.push_back(Countdown::Every(t, step, 0.5f, Reach::AtLeast));
      if (m == "EveryPast") got.push_back(Countdown::Every(t, step, 0.5f, Reach::Past));
      if (m == "ReachedAtLeast") got.push_back(Countdown::Reached(t, step, 0.5f, Reach::AtLeast));
      if (m == "ReachedPast") got.push_back(Countdown::Reached(t, step, 0.5f, Reach::Past));
    }
    EXPECT_EQ(got, c.fires);
    EXPECT_FLOAT_EQ(t, c.after);
  }
}

TEST_F(HelpersTest, WhileAliveCallsOnlyWhileTheObjectLives) {
  GameObject* go = GameObject::Create("A");
  Counter* c = go->AddComponent<Counter>();
  auto hit = WhileAlive(c, &Counter::Hit);
  auto take = WhileAlive(c, &Counter::Take);
  auto bound = WhileAlive(c, &Counter::Take, 7);
  hit();
  take(3);
  EXPECT_EQ(c->last, 3);
  bound();
  EXPECT_EQ(c->calls, 3);
  EXPECT_EQ(c->last, 7);
  // After this c must not be read, so the test can only show that the three callables return.
  Object::DestroyImmediate(go);
  hit();
  take(4);
  bound();  // nothing to call, and nothing touched
}

TEST_F(HelpersTest, SubscriptionRemovesOnceOnResetMoveOrDestruction) {
  int removed = 0;
  {
    Subscription s([&] { ++removed; });
    EXPECT_TRUE(s.active());
    s.Reset();
    s.Reset();
    EXPECT_EQ(removed, 1);
    // s was already reset, so assigning a new action to it removes nothing and removed stays 1.
    s = Subscription([&] { ++removed; });
    Subscription moved = std::move(s);
    EXPECT_FALSE(s.active());
    EXPECT_EQ(removed, 1);
    moved = Subscription([&] { removed += 10; });  // replacing removes the old one
    EXPECT_EQ(removed, 2);
  }
  // Leaving the scope destroys both handles: moved adds its 10 to the 2 so far, and the emptied s
  // adds nothing.
  EXPECT_EQ(removed, 12);
}

TEST_F(HelpersTest, RecordSubscriptionRemovesOnlyItsOwnListenerAndOutlivesTheRecord) {
  struct Record {
    Listeners<int> changed;
  };
  auto record = std::make_shared<Record>();
  std::vector<int> seen;
  // The direct listener records -v and the subscribed one v, so seen tells who heard each call and
  // in which order: -1, 1 while both listen, then -2 alone after the reset.
  const int other = record->changed.Add([&](int v) { seen.push_back(-v); });
  Subscription s = Subscribe(record, &Record::changed, [&](int v) { seen.push_back(v); });
  EXPECT_TRUE(s.active());
  record->changed.Invoke(1);
  s.Reset();
  record->changed.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{-1, 1, -2}));
  EXPECT_EQ(record->changed.Count(), 1u);
  EXPECT_TRUE(record->changed.Remove(other));

  // The record goes first: the handle then removes nothing and stays safe.
  Subscription late = Subscribe(record, &Record::changed, [](int) {});
  record.reset();
  late.Reset();
  EXPECT_FALSE(late.active());
  // Nothing to listen on, or nothing to call: an empty handle.
  EXPECT_FALSE(Subscribe(std::shared_ptr<Record>(), &Record::changed, [](int) {}).active());
  auto again = std::make_shared<Record>();
  EXPECT_FALSE(Subscribe(again, &Record::changed, Listeners<int>::Fn()).active());
  EXPECT_EQ(again->changed.Count(), 0u);
}
