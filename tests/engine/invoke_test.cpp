/*
 * Schedules named callbacks on a component, steps frames of fixed length and checks when each one
 * runs and when it is dropped. Due times count from the moment of the call, and a callback runs in
 * the first frame whose time reaches them. Door notes the frame number of each ring, other
 * callbacks count or push a tag to show order. Cancelling works by name or for the whole
 * component, and an owner that is deactivated or destroyed loses what it had waiting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/invoke.h"

using namespace eng;

namespace {

struct Door : Component {
  ENG_COMPONENT(Door)
  std::vector<int64_t> frames;
  void Ring() { frames.push_back(Time::frameCount()); }
};

class InvokeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    parent = GameObject::Create("Map");
    door = GameObject::Create("Door", parent->transform())->AddComponent<Door>();
  }
  GameObject* parent = nullptr;
  Door* door = nullptr;
};

using FrameList = std::vector<int64_t>;

}  // namespace

TEST_F(InvokeTest, RepeatingFiresAtItsDueFramesUntilCancelled) {
  // A delay of 0 still waits for the next frame, so the first ring is in frame 1. The rest are due
  // at 0.5, 1.0, 1.5 and 2.0 s, which frames of 0.1 s reach at 5, 10, 15 and 20.
  InvokeRepeating(door, "Ring", 0, 0.5f, [d = door] { d->Ring(); });
  EXPECT_TRUE(IsInvoking(door, "Ring"));
  EXPECT_FALSE(IsInvoking(door, "Other"));
  Frames(20, 0.1f);
  EXPECT_EQ(door->frames, (FrameList{1, 5, 10, 15, 20}));
  CancelInvoke(door, "Ring");
  EXPECT_FALSE(IsInvoking(door, "Ring"));
  Frames(20, 0.1f);
  EXPECT_EQ(door->frames.size(), 5u);
}

TEST_F(InvokeTest, RepeatsKeepToTheirScheduleAndCatchUpAfterLongFrames) {
  // Frames of 0.2 s against a rate of 0.5 s: due at 0.5, 1.0, 1.5, 2.0 -> frames 3, 5, 8, 10.
  InvokeRepeating(door, "Ring", 0, 0.5f, [d = door] { d->Ring(); });
  Frames(10, 0.2f);
  EXPECT_EQ(door->frames, (FrameList{1, 3, 5, 8, 10}));

  // A long frame runs the calls it covered.
  int calls = 0;
  // "Ring" is still repeating, but it writes to door->frames, so calls counts the ticks alone.
  InvokeRepeating(door, "Tick", 1.0f, 0.1f, [&calls] { ++calls; });
  Frames(1, 1.5f);
  EXPECT_EQ(calls, 6);  // due at 1.0, 1.1 ... 1.5 of the 1.5 s since the call
}

TEST_F(InvokeTest, DelayedInvokeFiresOnceAndSeveralOfOneNameMayWait) {
  std::vector<int> order;
  // With frames of 0.05 s this one is due in frame 3 and the next two in frame 2. Due time decides
  // the order, and equal times keep the order of the calls: 2, 3, then 1.
  Invoke(door, "CheckAndHide", 0.15f, [&order] { order.push_back(1); });
  Invoke(door, "CheckAndHide", 0.10f, [&order] { order.push_back(2); });
  Invoke(door, "OpenGuide18", 0.10f, [&order] { order.push_back(3); });
  Frames(1, 0.05f);
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(IsInvoking(door, "CheckAndHide"));
  Frames(1, 0.05f);
  EXPECT_EQ(order, (std::vector<int>{2, 3}));
  EXPECT_TRUE(IsInvoking(door, "CheckAndHide")) << "one of the two is still pending";
  Frames(1, 0.05f);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  EXPECT_FALSE(IsInvoking(door));
  Frames(10, 0.05f);
  EXPECT_EQ(order.size(), 3u);

  // Cancelling by name leaves the others; cancelling the component clears all.
  Invoke(door, "A", 0.1f, [&order] { order.push_back(4); });
  Invoke(door, "B", 0.1f, [&order] { order.push_back(5); });
  Invoke(door, "C", 0.1f, [&order] { order.push_back(6); });
  CancelInvoke(door, "A");
  EXPECT_TRUE(IsInvoking(door, "B"));
  Frames(2, 0.05f);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 5, 6}));
  Invoke(door, "D", 0.1f, [&order] { order.push_back(7); });
  CancelInvoke(door);
  Frames(4, 0.05f);
  EXPECT_EQ(order.size(), 5u);
}

TEST_F(InvokeTest, DeactivationOrDestructionDropsTheInvocations) {
  for (Departure way : kDepartures) {
    // The reset ends the objects of the fixture or of the last round, so parent and door are made
    // anew before use.
    ResetEngine();
    parent = GameObject::Create("Map");
    GameObject* go = GameObject::Create("Door", parent->transform());
    door = go->AddComponent<Door>();
    int calls = 0;
    InvokeRepeating(door, "Ring", 0, 0.5f, [&calls] { ++calls; });
    Invoke(door, "Once", 1.0f, [&calls] { ++calls; });
    Frames(2, 0.1f);
    // The one call so far is the first ring, at delay 0. The next would be due at 0.5 s and "Once"
    // at 1.0 s, both well inside the 3 s stepped later.
    ASSERT_EQ(calls, 1);
    Component* raw = door;
    Depart(way, parent, go, door);
    EXPECT_FALSE(IsInvoking(raw, "Ring")) << static_cast<int>(way);
    // Objects that survived are switched on again to show that activation does not bring dropped
    // calls back. Destroyed ones must not be touched.
    if (!Destroys(way)) {
      go->SetActive(true);
      parent->SetActive(true);
    }
    Frames(30, 0.1f);
    EXPECT_EQ(calls, 1) << static_cast<int>(way);
  }
  // An owner that is inactive at the call gets nothing.
  door = GameObject::Create("Hidden")->AddComponent<Door>();
  door->gameObject()->SetActive(false);
  int calls = 0;
  Invoke(door, "Late", 0, [&calls] { ++calls; });
  door->gameObject()->SetActive(true);
  Frames(2, 0.1f);
  EXPECT_EQ(calls, 0);
  // A dropped invocation lets go of what its callback holds at the next pass, long before it
  // would have been due.
  auto held = std::make_shared<int>(0);
  Invoke(door, "Far", 3600, [held] { ++*held; });
  Frames(1, 0.1f);
  // One reference is the local, the other the copy inside the waiting callback. The count falls to
  // 1 when that callback is destroyed, so it shows the release directly.
  EXPECT_EQ(held.use_count(), 2);
  door->gameObject()->SetActive(false);
  Frames(1, 0.1f);
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(InvokeTest, CallbacksMayThrowAddAndCancelInvokes) {
  int fails = 0, added = 0, selfCancelled = 0;
  // Due at 0.1, 0.2 and 0.3 s, so the three frames stepped below give three failures, each caught
  // and logged without stopping the other callbacks.
  InvokeRepeating(door, "Schedule65S", 0.1f, 0.1f, [&fails] {
    ++fails;
    throw std::runtime_error("table missing");
  });
  Invoke(door, "Chain", 0, [&added, d = door] {
    // Added during the pass: fires in the next one, not this one.
    Invoke(d, "Chained", 0, [&added] { ++added; });
    EXPECT_FALSE(IsInvoking(d, "Chain")) << "a one-shot call no longer counts while it runs";
    EXPECT_TRUE(IsInvoking(d, "Chained"));
  });
  InvokeRepeating(door, "Self", 0, 0.1f, [&selfCancelled, d = door] {
    ++selfCancelled;
    // Cancels the entry that is running at this moment, so the callback has to stay valid until it
    // returns.
    CancelInvoke(d, "Self");
  });
  Frames(1, 0.1f);
  EXPECT_EQ(added, 0);
  Frames(2, 0.1f);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(selfCancelled, 1);
  EXPECT_EQ(fails, 3) << "a throwing callback keeps repeating";
  EXPECT_TRUE(Log::Contains("Schedule65S"));
  EXPECT_TRUE(Log::Contains("table missing"));
}
