/*
 * Injects mouse, touch and key events, steps the application frame by frame and compares what
 * components read or receive with what each frame should show. Probe stores one Seen per Update,
 * so after n steps its list has n entries and index 0 is the first frame stepped. Injection comes
 * before the step that should deliver it. The later tests add a camera and a scene picker and
 * follow a pointer from screen pixels to the component that wants it, with the callbacks collected
 * as strings in one shared log. Mode and hooks are static state of Input, so the fixture clears
 * the hooks on both sides of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"

using namespace eng;

namespace {
// What a component sees of the input in its Update, frame by frame.
struct Seen {
  bool down, held, up;
  Vec2 mouse;
  Vec2 scroll;
  int touches;
  TouchPhase phase;
  Vec2 pos, delta;
  int tapCount;
  bool keyDown, key;
};

struct Probe : Component {
  std::vector<Seen> frames;
  void Update() override {
    // Touch 0 is read even in frames without a touch, so phase, position and delta mean something
    // only where touches is above 0.
    Touch t = Input::GetTouch(0);
    frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                      Input::mousePosition().xy(), Input::mouseScrollDelta(), Input::touchCount(), t.phase,
                      t.position, t.deltaPosition, t.tapCount, Input::GetKeyDown(Key::Q), Input::GetKey(Key::Q)});
  }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    Input::SetScenePicker(nullptr);
    Input::SetUiHitTest(nullptr);
    probe = GameObject::Create("Probe")->AddComponent<Probe>();
  }
  void TearDown() override {
    // The hooks may capture the fixture or a test's locals, so they have to go before those are
    // destroyed.
    Input::SetScenePicker(nullptr);
    Input::SetUiHitTest(nullptr);
    ResetEngine();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Application::Get().Step(1.0f / 60);
  }
  // Needs at least one stepped frame: back() on an empty list is undefined.
  const Seen& Last() const { return probe->frames.back(); }
  Probe* probe = nullptr;
};
}  // namespace

TEST_F(InputTest, MouseButtonDownAndUpLastOneFrame) {
  Input::SetMode(InputMode::Mouse);
  Input::InjectMouseMove({200, 300});
  Input::InjectMouseButton(0, true);
  // The press is held over frames 0 to 2 and the release is injected before frame 3. Frame 3
  // therefore shows up without held, and frame 4 shows neither.
  Frames(3);
  Input::InjectMouseButton(0, false);
  Frames(2);
  ASSERT_EQ(probe->frames.size(), 5u);
  const bool down[] = {true, false, false, false, false};
  const bool held[] = {true, true, true, false, false};
  const bool up[] = {false, false, false, true, false};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(probe->frames[i].down, down[i]);
    EXPECT_EQ(probe->frames[i].held, held[i]);
    EXPECT_EQ(probe->frames[i].up, up[i]);
    EXPECT_EQ(probe->frames[i].mouse, Vec2(200, 300));
  }
  EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "the frame's end clears per-frame flags";
}

TEST_F(InputTest, EventsInjectedDuringAFrameWaitForTheNext) {
  struct Injector : Component {
    void Update() override {
      // Frame count 2 is the second step, which the probe stores at index 1. What is injected here
      // must leave frames[1] untouched and turn up in frames[2].
      if (Time::frameCount() == 2) {
        Input::InjectKey(Key::Q, true);
        Input::InjectScroll({0, 1.5f});
        Input::InjectMouseMove({10, 20});
      }
    }
  };
  // Injected before the probe runs in frame 2, so a same-frame leak would show there.
  GameObject::Create("Injector")->transform()->SetSiblingIndex(0);
  GameObject::Find("Injector")->AddComponent<Injector>();
  Frames(4);
  ASSERT_EQ(probe->frames.size(), 4u);
  EXPECT_FALSE(probe->frames[1].keyDown);
  EXPECT_EQ(probe->frames[1].scroll, Vec2());
  EXPECT_EQ(probe->frames[1].mouse, Vec2());
  EXPECT_TRUE(probe->frames[2].keyDown);
  EXPECT_TRUE(probe->frames[2].key);
  EXPECT_EQ(probe->frames[2].scroll, Vec2(0, 1.5f));
  EXPECT_EQ(probe->frames[2].mouse, Vec2(10, 20));
  EXPECT_FALSE(probe->frames[3].keyDown) << "key down lasts one frame";
  EXPECT_TRUE(probe->frames[3].key);
  EXPECT_EQ(probe->frames[3].scroll, Vec2()) << "the wheel is this frame's only";
}

TEST_F(InputTest, TouchPhasesAndDeltas) {
  struct Step {
    std::vector<std::pair<TouchPhase, Vec2>> events;  // finger 0, injected before the frame
    int touches;
    TouchPhase phase;
    Vec2 pos, delta;
  };
  // Deltas run from the position of the frame before, not from the last event: the two moves of
  // the fourth step end at (150, 100) from (130, 90) and give one delta of (20, 10). A frame
  // without events makes the touch stationary. An ended touch still counts in its own frame and is
  // gone in the next.
  const std::vector<Step> steps = {
      {{{TouchPhase::Began, {100, 100}}}, 1, TouchPhase::Began, {100, 100}, {0, 0}},
      {{{TouchPhase::Moved, {130, 90}}}, 1, TouchPhase::Moved, {130, 90}, {30, -10}},
      {{}, 1, TouchPhase::Stationary, {130, 90}, {0, 0}},
      {{{TouchPhase::Moved, {140, 90}}, {TouchPhase::Moved, {150, 100}}}, 1, TouchPhase::Moved, {150, 100}, {20, 10}},
      {{{TouchPhase::Stationary, {150, 100}}}, 1, TouchPhase::Stationary, {150, 100}, {0, 0}},
      {{{TouchPhase::Ended, {155, 100}}}, 1, TouchPhase::Ended, {155, 100}, {5, 0}},
      {{}, 0, TouchPhase::Began, {}, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    for (auto& [ph, p] : steps[i].events) Input::InjectTouch(0, ph, p);
    Frames(1);
    ASSERT_EQ(Last().touches, steps[i].touches);
    // With no touch there is nothing to compare; the last row's phase and positions are fillers.
    if (steps[i].touches == 0) continue;
    EXPECT_EQ(Last().phase, steps[i].phase);
    EXPECT_EQ(Last().pos, steps[i].pos);
    EXPECT_EQ(Last().delta, steps[i].delta);
  }
}

TEST_F(InputTest, SecondFingerAndSameFrameRelease) {
  Input::InjectTouch(0, TouchPhase::Began, {10, 10});
  // Finger 0 is pressed and released before one frame. The release is held back a frame so that
  // Began can be seen: frame 1 reports Began, frame 2 Ended, and in frame 3 the finger is gone.
  Input::InjectTouch(0, TouchPhase::Ended, {10, 10});
  Input::InjectTouch(1, TouchPhase::Began, {50, 50});
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 2) << "between frames the touches stay, stationary";
  EXPECT_EQ(Last().touches, 2);
  EXPECT_EQ(Last().phase, TouchPhase::Began) << "a press released in its own frame is still seen";
  Frames(1);
  EXPECT_EQ(Last().phase, TouchPhase::Ended);
  Frames(1);
  EXPECT_EQ(Last().touches, 1);
  // Touches are indexed by place in the list, not by finger: with finger 0 gone, finger 1 moves up
  // to index 0 and keeps its own id.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

  Input::Reset();
  Input::SetMultiTouchEnabled(false);
  Input::InjectTouch(0, TouchPhase::Began, {10, 10});
  Input::InjectTouch(1, TouchPhase::Began, {50, 50});
  Frames(1);
  EXPECT_EQ(Last().touches, 1);
}

TEST_F(InputTest, TapGivesPressThenReleaseAndTapsQueue) {
  for (InputMode mode : {InputMode::Mouse, InputMode::Touch, InputMode::Web}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Input::Reset();
    // Emptied for each mode so that index 0 is again the first frame of the first tap.
    probe->frames.clear();
    Input::SetMode(mode);
    Input::Tap({300, 400});
    Input::Tap({300, 410});
    // Each tap takes a press frame and a release frame, so two taps queue 4. The fifth frame
    // stepped below shows that nothing is left over.
    EXPECT_EQ(Input::pendingFrames(), 4);
    Frames(5);
    ASSERT_EQ(probe->frames.size(), 5u);
    const bool down[] = {true, false, true, false, false};
    const bool up[] = {false, true, false, true, false};
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // The mouse reports the press in every mode: directly, or through touch simulation.
      EXPECT_EQ(probe->frames[i].down, down[i]);
      EXPECT_EQ(probe->frames[i].up, up[i]);
    }
    EXPECT_EQ(probe->frames[2].mouse, Vec2(300, 410));
    if (mode == InputMode::Mouse) {
      EXPECT_EQ(probe->frames[0].touches, 0);
    } else {
      EXPECT_EQ(probe->frames[0].phase, TouchPhase::Began);
      EXPECT_EQ(probe->frames[1].phase, TouchPhase::Ended);
      EXPECT_EQ(probe->frames[0].tapCount, 1);
      EXPECT_EQ(probe->frames[2].tapCount, 2) << "a quick second tap nearby";
    }
    EXPECT_EQ(Input::pendingFrames(), 0);
  }
}

TEST_F(InputTest, DragAndPinchSpreadOverFrames) {
  // Three moves between a press frame and a release frame make 5 frames. The 300 pixels are split
  // evenly, so y goes 100, 200, 300, 400, and the release stays at 400.
  Input::Drag({100, 100}, {100, 400}, 3);
  Frames(5);
  ASSERT_EQ(probe->frames.size(), 5u);
  const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Moved,
                               TouchPhase::Ended};
  const float ys[] = {100, 200, 300, 400, 400};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(probe->frames[i].phase, phases[i]);
    EXPECT_FLOAT_EQ(probe->frames[i].pos.y, ys[i]);
  }
  EXPECT_FLOAT_EQ(probe->frames[1].delta.y, 100);

  struct PinchProbe : Component {
    std::vector<float> distances;
    void Update() override {
      if (Input::touchCount() == 2)
        distances.push_back(Vec2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position));
    }
  };
  auto* pinch = GameObject::Create("Pinch")->AddComponent<PinchProbe>();
  Input::Pinch({540, 960}, 200, 400, 2);
  Frames(5);
  // Two moves widen the fingers from 200 through 300 to 400. The release frame still counts both
  // touches, which gives the fourth distance; the fifth frame has none.
  ASSERT_EQ(pinch->distances.size(), 4u);
  EXPECT_FLOAT_EQ(pinch->distances[0], 200);
  EXPECT_FLOAT_EQ(pinch->distances[1], 300);
  EXPECT_FLOAT_EQ(pinch->distances[2], 400);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ParseKeyNames) {
  EXPECT_EQ(Input::ParseKey("q"), Key::Q);
  EXPECT_EQ(Input::ParseKey("Escape"), Key::Escape);
  EXPECT_EQ(Input::ParseKey("space"), Key::Space);
  EXPECT_EQ(Input::ParseKey("7"), Key::Alpha7);
  EXPECT_EQ(Input::ParseKey("nope"), Key::None);
}

// ---------------------------------------------------------------- scene pointer routing

namespace {
// Writes each pointer callback as a short string. log must be set before any event arrives, since
// Rec uses it unchecked. World coordinates are cut towards zero, so a press at (0.5, 0) reads
// "down 0,0"; drags record the y delta alone.
struct PointerLog : Component {
  std::vector<std::string>* log = nullptr;
  bool wants = true;
  bool WantsPointer() const override { return wants; }
  void Rec(const std::string& s) { log->push_back(s); }
  void OnPointerDown(const PointerEventData& d) override {
    Rec("down " + std::to_string(static_cast<int>(d.worldPosition.x)) + "," +
        std::to_string(static_cast<int>(d.worldPosition.y)));
  }
  void OnDrag(const PointerEventData& d) override { Rec("drag " + std::to_string(static_cast<int>(d.delta.y))); }
  void OnPointerUp(const PointerEventData&) override { Rec("up"); }
  void OnPointerClick(const PointerEventData&) override { Rec("click"); }
};

class PointerRoutingTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->orthographicSize = 5;
    // A 2x2 world box about the origin: the child is hit, its parent wants the pointer.
    parent = GameObject::Create("Parent");
    child = GameObject::Create("Child", parent->transform());
    parentLog = parent->AddComponent<PointerLog>();
    parentLog->log = &log;
    // The child is what the picker returns, but it declines the pointer. It writes to the same
    // log, so an event wrongly sent to it as well would show up as an extra entry.
    auto* quiet = child->AddComponent<PointerLog>();
    quiet->log = &log;
    quiet->wants = false;
    // Another wanting object lies right of x = 2.
    other = GameObject::Create("Other");
    auto* otherLog = other->AddComponent<PointerLog>();
    otherLog->log = &log;
    Input::SetScenePicker([this](Vec2 w) -> GameObject* {
      // Each world point asked for is kept, so tests can check the screen-to-world conversion and
      // also that the picker was not asked at all.
      picks.push_back(w);
      if (w.x > 2) return other;
      return (std::abs(w.x) <= 1 && std::abs(w.y) <= 1) ? child : nullptr;
    });
  }
  // Screen pixels of a world point for this camera (1080x1920, size 5: 192 px per unit).
  static Vec2 Px(float wx, float wy) { return {540 + wx * 192, 960 + wy * 192}; }
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  GameObject* other = nullptr;
  PointerLog* parentLog = nullptr;
  std::vector<std::string> log;
  std::vector<Vec2> picks;
};
}  // namespace

TEST_F(PointerRoutingTest, PressDragReleaseReachTheWantingParent) {
  for (InputMode mode : {InputMode::Touch, InputMode::Mouse, InputMode::Web}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Input::Reset();
    log.clear();
    Input::SetMode(mode);
    // The drag covers half a unit, 96 pixels, in 2 moves: "drag 48" twice, so the delta is in
    // screen pixels while the press position is in world units. The release at y 0.5 is still
    // inside the child's box, so a click follows the up.
    Input::Drag(Px(0.5f, 0), Px(0.5f, 0.5f), 2);
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"down 0,0", "drag 48", "drag 48", "up", "click"}));
  }
  ASSERT_FALSE(picks.empty());
  EXPECT_FLOAT_EQ(picks.front().x, 0.5f) << "the picker gets the world point under the pointer";
}

TEST_F(PointerRoutingTest, ReleaseOverAnotherObjectGivesNoClick) {
  // The move is level, hence "drag 0". The press belongs to Parent until the release: Other, under
  // the pointer at x = 3, is told nothing.
  Input::Drag(Px(0, 0), Px(3, 0), 1);
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"down 0,0", "drag 0", "up"}));
  EXPECT_EQ(Input::pointerTarget(), nullptr);
}

TEST_F(PointerRoutingTest, NothingWhenOverUiOrOffTheObject) {
  // Starts at a point no tap here uses, so a hook that is not called would fail the comparison.
  Vec2 asked{-1, -1};
  Input::SetUiHitTest([&](Vec2 s) {
    asked = s;
    return true;
  });
  Input::Tap(Px(0, 0));
  Frames(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(asked, Px(0, 0)) << "the UI hook gets the screen point";
  EXPECT_TRUE(picks.empty()) << "a press the UI takes never reaches the scene";

  Input::SetUiHitTest([](Vec2) { return false; });
  // The UI lets this press through, but (1.5, 1.5) is outside the child's box and not beyond x =
  // 2, so the picker returns null.
  Input::Tap(Px(1.5f, 1.5f));
  Frames(3);
  EXPECT_TRUE(log.empty());

  // The child is hit and declines, and its parent is now disabled, so the search up the hierarchy
  // finds no taker.
  parentLog->SetEnabled(false);
  Input::Tap(Px(0, 0));
  Frames(3);
  EXPECT_TRUE(log.empty()) << "a disabled component does not want the pointer";
}

TEST_F(PointerRoutingTest, MousePressAndReleaseInOneFrameStillClicks) {
  Input::SetMode(InputMode::Mouse);
  Input::InjectMouseMove(Px(0, 0));
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  // Unlike the touch released in its own frame, the mouse press and release are both delivered in
  // this single step, in the order down, up, click.
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"down 0,0", "up", "click"}));
}
