/*
 * Tests coroutine tasks against a frame loop that the tests step by hand. The small coroutines run
 * as soon as they are called, up to their first wait, and report through pointers to the test's
 * locals: resume counts, frame numbers, game times, destroyed frames. A test therefore starts a
 * coroutine, steps a known number of frames of known length, then compares those locals with
 * worked-out values. The later tests hand tasks to FireAndForget or StartSequence, which take over
 * the handle, so there only the locals, the counts and the log show what happened.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/task.h"

using namespace eng;

namespace {

// Counts its own destruction: shows that a coroutine frame was destroyed.
struct Probe {
  // Points at the test's counter, which must outlive the coroutine frame holding the Probe.
  int* destroyed;
  ~Probe() { ++*destroyed; }
};

struct Owner : Component {
  ENG_COMPONENT(Owner)
  bool stopOnDisable = false;
  void OnDisable() override {
    // When a sequence hides its own owner, this call arrives while that sequence is still running.
    if (stopOnDisable) StopSequences(this);
  }
};

Task<void> RecordAfterDelay(float seconds, bool unscaled, int64_t* frame) {
  co_await (unscaled ? DelayUnscaled(seconds) : Delay(seconds));
  *frame = Time::frameCount();
}

// Never ends by itself, so it stops only when its frame is destroyed. The count equals the number
// of resumptions.
Task<void> CountFrames(int* n) {
  for (;;) {
    co_await NextFrame();
    ++*n;
  }
}

struct Starter : Component {
  ENG_COMPONENT(Starter)
  int resumes = 0;
  Task<void> task;
  void Update() override {
    // The handle is empty until the first Update, so the coroutine starts in the middle of a frame
    // rather than between two.
    if (!task.valid()) task = CountFrames(&resumes);
  }
};

Task<void> DelayedChild(int* resumed, int* destroyed) {
  Probe p{destroyed};
  co_await Delay(1.0f);
  ++*resumed;
}

Task<void> DelayedParent(int* resumed, int* destroyed) {
  Probe p{destroyed};
  // The child's task is a temporary kept in this coroutine's frame until the await ends, so
  // destroying a suspended parent destroys the child too.
  co_await DelayedChild(resumed, destroyed);
  ++*resumed;
}

// The promise is taken by value, yet a result set on the test's own copy completes this one: the
// copies share one state.
Task<int> AwaitValue(Promise<int> p) { co_return co_await p; }
Task<void> AwaitVoid(Promise<> p) { co_await p; }

Task<int> FailAfter(float seconds, const char* what) {
  co_await Delay(seconds);
  throw std::runtime_error(what);
}

// The addition is never reached. The await rethrows "boom", which leaves this task and goes on to
// whoever awaits it.
Task<int> PassOn() { co_return co_await FailAfter(0.1f, "boom") + 1; }

Task<std::string> CatchIt() {
  std::string got = "none";
  try {
    co_await PassOn();
  } catch (const std::exception& e) {
    got = std::string("caught ") + e.what();
  }
  co_return got;
}

Task<int> Immediate(int v) { co_return v; }

Task<int> AwaitLater(int64_t* frame) {
  // Finishes inside this call. Its 41 has to be kept through the delay until it is awaited.
  Task<int> child = Immediate(41);
  co_await Delay(0.3f);
  const int v = co_await child;  // finished long ago: no suspension
  *frame = Time::frameCount();
  co_return v + 1;
}

Task<void> FailVoid(float seconds, const char* what) {
  co_await Delay(seconds);
  throw std::runtime_error(what);
}

Task<void> ThrowAtOnce() {
  throw std::runtime_error("bad path");
  // Never reached, but it makes this function a coroutine. Without it the exception would leave
  // the call itself instead of being stored in the task.
  co_return;
}

Task<void> Finishing(int* resumed, int* destroyed) {
  Probe p{destroyed};
  co_await Delay(0.3f);
  ++*resumed;
}

Task<void> Steps(std::vector<double>* at, int* destroyed) {
  Probe p{destroyed};
  for (int i = 0; i < 3; ++i) {
    co_await Delay(0.5f);
    at->push_back(Time::time());
  }
}

Task<void> HideOwnerMidway(Component* owner, int* passes) {
  co_await Delay(0.2f);
  owner->gameObject()->SetActive(false);
  ++*passes;  // runs on until the next suspension, then the sequence is gone
  co_await Delay(0.2f);
  ++*passes;
}

Task<void> HideAfter(float seconds, GameObject* victim) {
  co_await Delay(seconds);
  victim->SetActive(false);
}

class TaskTest : public EngineTest {
 protected:
  static int ErrorCount() {
    int n = 0;
    for (auto& e : Log::Entries()) n += e.level == LogLevel::Error ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(TaskTest, DelayResumesOnTheFirstFrameAtOrAfterItsGameTime) {
  struct Case {
    float delay, dt;
    int64_t frame;
  } cases[] = {{1.0f, 0.2f, 5}, {1.0f, 0.3f, 4}, {1.0f, 1.0f / 60, 60}, {0.7f, 0.1f, 7}, {0.7f, 0.7f, 1},
               {0.15f, 0.05f, 3}};
  // With a delay of 1.0 and frames of 0.3, three frames reach only 0.9, so the fourth resumes the
  // task. Where the division is even, as in 0.15 by 0.05, rounding of the floats must not cost an
  // extra frame.
  for (const auto& c : cases) {
    ResetEngine();
    int64_t frame = -1;
    Task<void> t = RecordAfterDelay(c.delay, false, &frame);
    // The limit of 200 ends the loop if the task never resumes; frame then stays -1 and the check
    // fails.
    for (int i = 0; i < 200 && !t.IsDone(); ++i) Application::Get().Step(c.dt);
    EXPECT_EQ(frame, c.frame) << "delay " << c.delay << " with frames of " << c.dt;
  }
  // Measured from where the wait starts, not from the start of the game.
  ResetEngine();
  // The wait starts at 0.5 s in frame 2 and is due at 1.5 s, which is frame 6. Measured from the
  // start of the game it would be frame 4.
  Frames(2, 0.25f);
  int64_t frame = -1;
  Task<void> t = RecordAfterDelay(1.0f, false, &frame);
  Frames(4, 0.25f);
  EXPECT_EQ(frame, 6);
}

TEST_F(TaskTest, DelayOfZeroOrLessDoesNotSuspend) {
  for (float d : {0.0f, -1.0f}) {
    int64_t frame = -1;
    Task<void> t = RecordAfterDelay(d, false, &frame);
    EXPECT_TRUE(t.IsDone()) << d;
    EXPECT_EQ(frame, 0);
  }
}

TEST_F(TaskTest, ScaledDelayFollowsTimeScaleAndUnscaledDoesNot) {
  Time::SetTimeScale(0.5f);
  int64_t scaled = -1, unscaled = -1;
  Task<void> a = RecordAfterDelay(1.0f, false, &scaled);
  Task<void> b = RecordAfterDelay(1.0f, true, &unscaled);
  // At half speed each frame adds 0.05 s of game time, so one second takes 20 frames against 10
  // unscaled. 25 frames cover both.
  Frames(25, 0.1f);
  EXPECT_EQ(scaled, 20);
  EXPECT_EQ(unscaled, 10);
}

TEST_F(TaskTest, NextFrameResumesOncePerFrameAndNeverInTheFrameItWaited) {
  int n = 0;
  Task<void> t = CountFrames(&n);
  EXPECT_EQ(n, 0);
  Frames(1, 0.1f);
  EXPECT_EQ(n, 1);
  Frames(4, 0.1f);
  EXPECT_EQ(n, 5) << "a task that waits again while resumed must wait for the next frame";

  // Started inside Update: the task pass of that same frame must not resume it.
  auto* s = GameObject::Create("S")->AddComponent<Starter>();
  Frames(1, 0.1f);
  EXPECT_EQ(s->resumes, 0);
  Frames(3, 0.1f);
  EXPECT_EQ(s->resumes, 3);
}

TEST_F(TaskTest, WaitUntilIsTestedOnceAtTheAwaitAndThenOncePerFrame) {
  bool flag = false;
  int checks = 0;
  int64_t frame = -1;
  auto body = [](const bool* f, int* c, int64_t* at) -> Task<void> {
    co_await WaitUntil([f, c] {
      ++*c;
      return *f;
    });
    *at = Time::frameCount();
  };
  Task<void> t = body(&flag, &checks, &frame);
  EXPECT_EQ(checks, 1);
  Frames(3, 0.1f);
  // One test at the await plus one in each of three frames. The fifth, in frame 4, finds the flag
  // set, and the frame after that adds none.
  EXPECT_EQ(checks, 4);
  EXPECT_FALSE(t.IsDone());
  flag = true;
  Frames(2, 0.1f);
  EXPECT_EQ(frame, 4);
  EXPECT_EQ(checks, 5);
}

TEST_F(TaskTest, DestroyingASuspendedTaskDestroysItsFramesAndItNeverResumes) {
  int resumed = 0, destroyed = 0;
  Task<void> t = DelayedParent(&resumed, &destroyed);
  Frames(5, 0.1f);
  // Assigning an empty task destroys the suspended one at once, 0.5 s into its delay.
  t = Task<void>();
  EXPECT_EQ(destroyed, 2) << "parent and child frames";
  // Two more seconds go well past the due time, so a timer left behind would show up in resumed.
  Frames(20, 0.1f);
  EXPECT_EQ(resumed, 0);

  // The same for a task waiting on a completion source, a frame yield and a condition.
  Promise<int> p;
  auto waiting = AwaitValue(p);
  int n = 0;
  auto counting = CountFrames(&n);
  int polls = 0;
  // The pointer is a parameter, not a capture: the closure is a temporary gone after this
  // statement, while parameters live on in the coroutine's frame.
  auto polling = [](int* calls) -> Task<void> { co_await WaitUntil([calls] { return ++*calls > 100; }); }(&polls);
  waiting = Task<int>();
  counting = Task<void>();
  polling = Task<void>();
  const int calls = polls;
  // Completes the promise after its awaiter was destroyed, so nothing may be resumed through it.
  p.SetResult(3);
  Frames(3, 0.1f);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(polls, calls) << "a destroyed task's condition is not polled";
}

TEST_F(TaskTest, AChildErrorReachesTheParentThatAwaitsIt) {
  Task<std::string> t = CatchIt();
  Frames(2, 0.1f);
  ASSERT_TRUE(t.IsDone());
  EXPECT_FALSE(t.HasError());
  EXPECT_EQ(t.Result(), "caught boom");

  Task<int> uncaught = PassOn();
  // The two checks use unrelated exception types, so "not finished" cannot pass for the task's own
  // runtime_error.
  EXPECT_THROW(uncaught.Result(), std::logic_error) << "not finished yet";
  Frames(2, 0.1f);
  ASSERT_TRUE(uncaught.HasError());
  EXPECT_THROW(uncaught.Result(), std::runtime_error);
  EXPECT_EQ(ErrorCount(), 0) << "an awaited error is the awaiter's, not the log's";
}

TEST_F(TaskTest, AwaitingAFinishedTaskDoesNotSuspend) {
  Task<int> now = [](int v) -> Task<int> { co_return co_await Immediate(v) * 2; }(21);
  ASSERT_TRUE(now.IsDone());
  EXPECT_EQ(now.Result(), 42);

  int64_t frame = -1;
  Task<int> later = AwaitLater(&frame);
  Frames(3, 0.1f);
  ASSERT_TRUE(later.IsDone());
  EXPECT_EQ(frame, 3);
  EXPECT_EQ(later.Result(), 42);
}

TEST_F(TaskTest, PromiseResumesItsAwaitersInlineAndPassesItsError) {
  Promise<int> p;
  Task<int> a = AwaitValue(p);
  Task<int> b = AwaitValue(p);
  Task<int> w = p.Wait();
  EXPECT_FALSE(a.IsDone());
  p.SetResult(5);
  ASSERT_TRUE(a.IsDone() && b.IsDone() && w.IsDone()) << "no frame is needed";
  EXPECT_EQ(a.Result() + b.Result() + w.Result(), 15);
  p.SetResult(9);
  Task<int> after = AwaitValue(p);
  ASSERT_TRUE(after.IsDone());
  EXPECT_EQ(after.Result(), 5) << "the first completion counts";

  Promise<> q;
  Task<void> c = AwaitVoid(q);
  q.SetError(std::make_exception_ptr(std::runtime_error("lost")));
  ASSERT_TRUE(q.HasError());
  ASSERT_TRUE(c.HasError());
  try {
    c.Result();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "lost");
  }
}

TEST_F(TaskTest, FireAndForgetLogsItsErrorAndTheLoopGoesOn) {
  int n = 0;
  FireAndForget(FailVoid(0.2f, "socket closed"), "LoadMap");
  FireAndForget(CountFrames(&n), "counter");
  FireAndForget(ThrowAtOnce(), "Preload");
  FireAndForget(FailAfter(0.3f, "no atlas"), "PreloadIcons");  // a task with a value
  EXPECT_TRUE(Log::Contains("Preload")) << "a task that failed at once is reported at once";
  EXPECT_TRUE(Log::Contains("bad path"));
  EXPECT_FALSE(Log::Contains("LoadMap"));
  Frames(5, 0.1f);
  EXPECT_EQ(n, 5);
  // One error each from LoadMap, Preload and PreloadIcons.
  EXPECT_EQ(ErrorCount(), 3);
  EXPECT_TRUE(Log::Contains("no atlas"));
  // Name and message must stand in the same entry, which two separate Contains calls would not
  // show.
  bool named = false;
  for (auto& e : Log::Entries())
    named |= e.text.find("LoadMap") != std::string::npos && e.text.find("socket closed") != std::string::npos;
  EXPECT_TRUE(named);
  // Only the endless counter is still held; the three failed tasks were released.
  EXPECT_EQ(DetachedTaskCount(), 1);
}

TEST_F(TaskTest, FireAndForgetKeepsTheTaskUntilItEndsAndResetDropsIt) {
  int resumed = 0, destroyed = 0;
  FireAndForget(Finishing(&resumed, &destroyed), "finishing");
  Frames(2, 0.1f);
  EXPECT_EQ(destroyed, 0);
  Frames(1, 0.1f);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(destroyed, 1) << "released when it ends";
  EXPECT_EQ(DetachedTaskCount(), 0);

  FireAndForget(Finishing(&resumed, &destroyed), "dropped");
  // Drops the task in its first wait: its frame is destroyed, but resumed stays at 1.
  ResetEngine();
  EXPECT_EQ(destroyed, 2);
  Frames(5, 0.1f);
  EXPECT_EQ(resumed, 1);
}

TEST_F(TaskTest, SequenceRunsItsTimedWaitsWhileItsOwnerIsActive) {
  auto* owner = GameObject::Create("Door")->AddComponent<Owner>();
  std::vector<double> at;
  int destroyed = 0;
  StartSequence(owner, Steps(&at, &destroyed), "Door.Open");
  EXPECT_EQ(SequenceCount(owner), 1);
  Frames(16, 0.1f);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.5, 1e-4);
  EXPECT_NEAR(at[1], 1.0, 1e-4);
  EXPECT_NEAR(at[2], 1.5, 1e-4);
  EXPECT_EQ(SequenceCount(owner), 0);
  EXPECT_EQ(destroyed, 1);

  FireAndForget(Task<void>(), "empty");  // nothing to keep
  owner->gameObject()->SetActive(false);
  // Steps has already run to its first wait when StartSequence gets it, so its Probe exists and
  // turning the task away must destroy it: destroyed goes from 1 to 2.
  StartSequence(owner, Steps(&at, &destroyed), "Door.Hidden");
  EXPECT_EQ(SequenceCount(owner), 0) << "an inactive owner gets no sequence";
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(Log::Contains("Door.Hidden"));
}

TEST_F(TaskTest, SequenceStopsForGoodWhenItsOwnerGoesAway) {
  // Every departure, then (as the last way) a stop by hand.
  for (int w = 0; w <= kDepartureCount; ++w) {
    const bool stop = w == kDepartureCount;
    ResetEngine();
    auto* parent = GameObject::Create("Map");
    auto* go = GameObject::Create("Door", parent->transform());
    auto* owner = go->AddComponent<Owner>();
    std::vector<double> at;
    int destroyed = 0;
    StartSequence(owner, Steps(&at, &destroyed), "Door.Open");
    // 0.6 s is past the first wait and inside the second, so each way of stopping meets a
    // suspended sequence with one entry recorded.
    Frames(6, 0.1f);
    ASSERT_EQ(at.size(), 1u);
    if (stop) {
      StopSequences(owner);
    } else {
      Depart(kDepartures[w], parent, go, owner);
    }
    Frames(20, 0.1f);
    EXPECT_EQ(at.size(), 1u) << "way " << w;
    EXPECT_EQ(destroyed, 1) << "way " << w;
    EXPECT_EQ(DetachedTaskCount(), 0) << "way " << w;
    // Where the departure destroyed the objects, go and parent must not be touched again.
    if (stop || !Destroys(kDepartures[w])) {
      go->SetActive(true);
      parent->SetActive(true);
      Frames(20, 0.1f);
      EXPECT_EQ(at.size(), 1u) << "shown again, still stopped; way " << w;
    }
  }
}

TEST_F(TaskTest, SequenceThatHidesItsOwnMaySafelyBeStoppedFromOnDisable) {
  auto* owner = GameObject::Create("Tip")->AddComponent<Owner>();
  // OnDisable will now call StopSequences from inside the running sequence. Its frame must survive
  // until the next suspension, so passes still reaches 1 but never 2.
  owner->stopOnDisable = true;
  int passes = 0;
  StartSequence(owner, HideOwnerMidway(owner, &passes), "Tip.Show");
  Frames(10, 0.1f);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(SequenceCount(owner), 0);
  EXPECT_EQ(ErrorCount(), 0);

  // An error in a sequence is logged with its name.
  owner->gameObject()->SetActive(true);
  StartSequence(owner, FailVoid(0.1f, "no sprite"), "Tip.Fade");
  Frames(2, 0.1f);
  EXPECT_TRUE(Log::Contains("Tip.Fade"));
  EXPECT_TRUE(Log::Contains("no sprite"));
}

TEST_F(TaskTest, ASequenceHiddenByAnotherInTheSameFrameDoesNotResume) {
  auto* guide = GameObject::Create("Guide")->AddComponent<Owner>();
  auto* step = GameObject::Create("Step")->AddComponent<Owner>();
  std::vector<double> at;
  int destroyed = 0;
  // Started first, so resumed first: in frame 5 it hides the other sequence's owner just before
  // that one's turn.
  StartSequence(guide, HideAfter(0.5f, step->gameObject()), "Guide.Next");
  StartSequence(step, Steps(&at, &destroyed), "Step.Show");  // due in the same frame, resumed later
  Frames(10, 0.1f);
  EXPECT_TRUE(at.empty());
  EXPECT_EQ(destroyed, 1);
}
