#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/tween.h"

using namespace eng;

namespace {

struct Holder : Component {
  ENG_COMPONENT(Holder)
};

// Starts a tween from its first Update, as panels do when they open.
struct Opener : Component {
  ENG_COMPONENT(Opener)
  float value = -1;
  void Start() override {
    Tweens::Value(0, 1, 1.0f, [this](float v) { value = v; }).SetEase(Ease::Linear);
  }
};

class TweenTest : public EngineTest {};

constexpr float kTol = 1e-4f;

}  // namespace

TEST_F(TweenTest, EasesHitTheirKnownValues) {
  struct Case {
    Ease ease;
    float t, value;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InOutQuint, 0.25f, 0.015625f}, {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.5f, 0.5f},      {Ease::InOutCirc, 0.25f, 0.0669873f},
      {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, kTol) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0), 0, 1e-6f) << e;
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-6f) << e;
  }
  EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

TEST_F(TweenTest, PopInScaleChainsIntoItsSettleTween) {
  Transform* t = GameObject::Create("Popup")->transform();
  Tweens::Scale(t, 1.05f, 0.15f).SetEase(Ease::InOutCirc).OnComplete([t] {
    Tweens::Scale(t, 1.0f, 0.05f).SetEase(Ease::InOutCirc);
  });
  Frames(1, 0.05f);
  EXPECT_GT(t->localScale().x, 1.0f);
  EXPECT_LT(t->localScale().x, 1.02f);
  Frames(2, 0.05f);
  EXPECT_NEAR(t->localScale().x, 1.05f, kTol) << "at 0.15 s";
  EXPECT_NEAR(t->localScale().y, 1.05f, kTol);
  Frames(1, 0.05f);
  EXPECT_NEAR(t->localScale().x, 1.0f, kTol) << "at 0.20 s";
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // Made during a frame's update, a tween counts its time from there, not from the frame's start.
  auto* o = GameObject::Create("Panel")->AddComponent<Opener>();
  Frames(1, 0.05f);
  EXPECT_EQ(o->value, -1);
  Frames(2, 0.05f);
  EXPECT_NEAR(o->value, 0.1f, kTol);
}

TEST_F(TweenTest, EndlessYoyoIsAtItsFarEndAtHalfItsPeriodAndNeverCompletes) {
  Transform* t = GameObject::Create("Hand")->transform();
  t->SetLocalPosition({0, 3, 0});
  int completed = 0;
  TweenHandle bob = Tweens::LocalMove(t, {2, 3, 0}, 1.0f)
                        .SetEase(Ease::InOutSine)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnComplete([&completed] { ++completed; });
  const float expected[] = {1, 2, 1, 0, 1, 2};  // every 0.5 s
  for (float x : expected) {
    Frames(5, 0.1f);
    EXPECT_NEAR(t->localPosition().x, x, kTol) << "at " << Time::time();
    EXPECT_NEAR(t->localPosition().y, 3, kTol);
  }
  bob.Complete();
  EXPECT_TRUE(bob.IsActive()) << "an endless tween cannot be completed";
  Frames(100, 0.1f);
  EXPECT_EQ(completed, 0);
  bob.Kill();
  const float x = t->localPosition().x;
  Frames(5, 0.1f);
  EXPECT_FALSE(bob.IsActive());
  EXPECT_EQ(t->localPosition().x, x);
}

TEST_F(TweenTest, FiniteLoopsRestartOrYoyoAndCompleteAfterTheLast) {
  struct Case {
    LoopType type;
    std::vector<float> values;
  } cases[] = {
      {LoopType::Restart, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}},
      {LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
  };
  for (const auto& c : cases) {
    ResetEngine();
    float v = -1;
    int completed = 0;
    Tweens::Value(0, 1, 1.0f, [&v](float x) { v = x; })
        .SetEase(Ease::Linear)
        .SetLoops(2, c.type)
        .OnComplete([&completed] { ++completed; });
    for (size_t i = 0; i < c.values.size(); ++i) {
      Frames(1, 0.25f);
      EXPECT_NEAR(v, c.values[i], kTol) << "loop type " << static_cast<int>(c.type) << " frame " << i + 1;
      EXPECT_EQ(completed, i + 1 == c.values.size() ? 1 : 0);
    }
    Frames(8, 0.25f);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, DelayIsHonouredAndTheStartIsReadWhenTheTweenStarts) {
  auto* parent = GameObject::Create("Lines");
  parent->transform()->SetLocalPosition({10, 0, 0});
  Transform* t = GameObject::Create("Tourist", parent->transform())->transform();
  Tweens::Move(t, {20, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(3, 0.1f);
  t->SetPosition({12, 0, 0});  // moved by other code during the delay
  Frames(1, 0.1f);
  EXPECT_NEAR(t->position().x, 12, kTol);
  Frames(6, 0.1f);
  EXPECT_NEAR(t->position().x, 16, kTol) << "halfway from where it stood at the start";
  Frames(5, 0.1f);
  EXPECT_NEAR(t->position().x, 20, kTol);
  EXPECT_NEAR(t->localPosition().x, 10, kTol);
}

TEST_F(TweenTest, KillStopsSilentlyAndKillWithCompletionFinishes) {
  float a = -1, b = -1;
  int doneA = 0, doneB = 0;
  TweenHandle ta = Tweens::Value(0, 1, 1.0f, [&a](float x) { a = x; }).OnComplete([&doneA] { ++doneA; });
  TweenHandle tb = Tweens::Value(0, 10, 1.0f, [&b](float x) { b = x; })
                       .SetLoops(3, LoopType::Restart)
                       .OnComplete([&doneB] { ++doneB; });
  Frames(5, 0.1f);
  EXPECT_NEAR(a, 0.75f, kTol) << "the default ease is OutQuad";
  ta.Kill();
  tb.Kill(true);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  EXPECT_NEAR(b, 10, kTol);
  Frames(20, 0.1f);
  EXPECT_NEAR(a, 0.75f, kTol);
  // Handles of ended tweens are harmless.
  ta.Kill(true);
  tb.Complete();
  TweenHandle().Kill();
  EXPECT_EQ(doneA + doneB, 1);

  float c = -1;
  int doneC = 0;
  TweenHandle tc = Tweens::Value(0, 4, 1.0f, [&c](float x) { c = x; }).SetDelay(0.5f).OnComplete([&doneC] { ++doneC; });
  tc.Complete();
  EXPECT_EQ(c, 4);
  EXPECT_EQ(doneC, 1);
}

TEST_F(TweenTest, ADestroyedTargetKillsItsTweensAndKillAllTakesOnlyItsOwn) {
  auto* go = GameObject::Create("Icon");
  int done = 0;
  TweenHandle move = Tweens::LocalMove(go->transform(), {5, 0, 0}, 1.0f).OnComplete([&done] { ++done; });
  auto* holder = GameObject::Create("Panel")->AddComponent<Holder>();
  float alpha = 1;
  TweenHandle fade = Tweens::To([&alpha] { return alpha; }, [&alpha](float v) { alpha = v; }, 0.0f, 1.0f)
                         .SetTarget(holder)
                         .OnComplete([&done] { ++done; });
  Frames(3, 0.1f);
  Object::Destroy(go);
  Object::Destroy(holder);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  Frames(20, 0.1f);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B");
  Tweens::Scale(a->transform(), 2.0f, 1.0f);
  Tweens::LocalMoveX(a->transform(), 3.0f, 1.0f);
  TweenHandle kept = Tweens::Scale(b->transform(), 2.0f, 1.0f);
  Frames(2, 0.1f);
  EXPECT_EQ(Tweens::KillAll(a, true), 2);
  EXPECT_NEAR(a->transform()->localScale().x, 2, kTol);
  EXPECT_NEAR(a->transform()->localPosition().x, 3, kTol);
  EXPECT_TRUE(kept.IsActive());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensInThePass) {
  float c = -1;
  int doneB = 0, doneC = 0;
  TweenHandle b;
  Tweens::Value(0, 1, 0.1f, [](float) {}).OnComplete([&b, &c, &doneC] {
    b.Kill();
    Tweens::Value(0, 1, 0.1f, [&c](float x) { c = x; }).SetEase(Ease::Linear).OnComplete([&doneC] { ++doneC; });
  });
  b = Tweens::Value(0, 1, 0.1f, [](float) {}).OnComplete([&doneB] { ++doneB; });
  Frames(1, 0.1f);
  EXPECT_EQ(doneB, 0) << "killed by an earlier callback of the same pass";
  EXPECT_EQ(c, -1) << "a tween started in the pass waits for the next frame";
  Frames(1, 0.1f);
  EXPECT_NEAR(c, 1, kTol);
  EXPECT_EQ(doneC, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhenGameTimeStands) {
  Time::SetTimeScale(0);
  Vec3 scaled{}, unscaled{};
  Tweens::To([] { return Vec3{}; }, [&scaled](Vec3 v) { scaled = v; }, Vec3{1, 2, 3}, 1.0f);
  Tweens::To([] { return Vec3{}; }, [&unscaled](Vec3 v) { unscaled = v; }, Vec3{1, 2, 3}, 1.0f).SetUpdate(true);
  Frames(10, 0.1f);
  EXPECT_EQ(scaled, Vec3{});
  EXPECT_NEAR(unscaled.z, 3, kTol);

  // A one-axis move leaves the other axes to other code.
  Time::SetTimeScale(1);
  Transform* t = GameObject::Create("Cam")->transform();
  Tweens::LocalMoveX(t, 4, 1.0f).SetEase(Ease::Linear);
  Frames(5, 0.1f);
  t->SetLocalPosition({t->localPosition().x, 7, 0});
  Frames(5, 0.1f);
  EXPECT_NEAR(t->localPosition().x, 4, kTol);
  EXPECT_NEAR(t->localPosition().y, 7, kTol);
}

// An endless local move (of all axes or of one) or scale tween with nothing to call per change
// works its value out only when it is read. Side by side with the same tween kept writing every
// frame (an OnUpdate does that), every read, of the transform and of a child under it, must give
// the same bits, whatever else touches the transform or the tween in between.
TEST_F(TweenTest, AnEndlessTweenWorkedOutWhenReadReadsAsOneWrittenEveryFrame) {
  struct Pair {
    Transform *lazy, *eager, *lazyChild, *eagerChild;
    TweenHandle lazyTween, eagerTween;
  };
  enum class Kind { Move, Scale, MoveX, MoveY };
  struct Case {
    const char* name;
    Kind kind;
    // Done to both sides at frame 7 of 40.
    std::function<void(Transform*, TweenHandle&)> touch;
  };
  const std::vector<Case> cases = {
      {"left alone", Kind::Move, [](Transform*, TweenHandle&) {}},
      {"scale left alone", Kind::Scale, [](Transform*, TweenHandle&) {}},
      {"moved by other code", Kind::Move, [](Transform* t, TweenHandle&) { t->SetLocalPosition({5, 5, 0}); }},
      {"rotated by other code", Kind::Move, [](Transform* t, TweenHandle&) { t->SetLocalRotationZ(30); }},
      {"placed in the world", Kind::Move, [](Transform* t, TweenHandle&) { t->SetPosition({-1, 2, 0}); }},
      {"scaled while it moves", Kind::Move, [](Transform* t, TweenHandle&) { t->SetLocalScale({2, 2, 1}); }},
      {"its ease changed", Kind::Move, [](Transform*, TweenHandle& h) { h.SetEase(Ease::OutBack); }},
      {"made finite", Kind::Move, [](Transform*, TweenHandle& h) { h.SetLoops(3, LoopType::Yoyo); }},
      {"killed", Kind::Move, [](Transform*, TweenHandle& h) { h.Kill(); }},
      {"reparented", Kind::Move,
       [](Transform* t, TweenHandle&) {
         t->SetParent(GameObject::Create(std::string("Other") + t->gameObject()->name())->transform(), true);
       }},
      {"a second tween on it", Kind::Move,
       [](Transform* t, TweenHandle&) { Tweens::LocalMoveX(t, -4, 0.5f).SetEase(Ease::Linear); }},
      {"one axis left alone", Kind::MoveX, [](Transform*, TweenHandle&) {}},
      {"one axis, the other moved by other code", Kind::MoveY,
       [](Transform* t, TweenHandle&) { t->SetLocalPosition({3, t->localPosition().y, 1}); }},
      {"one axis, the other axis tweened too", Kind::MoveX,
       [](Transform* t, TweenHandle&) { Tweens::LocalMoveY(t, 2, 0.5f).SetEase(Ease::Linear).SetLoops(-1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    Pair p{};
    auto make = [&c](const char* name, Transform*& t, Transform*& child, TweenHandle& h, bool eager) {
      t = GameObject::Create(name)->transform();
      t->SetLocalPosition({0.25f, -1, 0});
      child = GameObject::Create("Face", t)->transform();
      child->SetLocalPosition({0.5f, 0.75f, 0});
      switch (c.kind) {
        case Kind::Move: h = Tweens::LocalMove(t, {0, 0.13f, 0}, 1.0f); break;
        case Kind::Scale: h = Tweens::Scale(t, {1.3f, 0.7f, 1}, 1.0f); break;
        case Kind::MoveX: h = Tweens::LocalMoveX(t, 0.9f, 1.0f); break;
        case Kind::MoveY: h = Tweens::LocalMoveY(t, 0.13f, 1.0f); break;
      }
      h.SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
      if (eager) h.OnUpdate([] {});
    };
    // Ends after a few frames, so the tweens after it in the pass move up one place.
    Tweens::Value(0, 1, 0.05f, [](float) {});
    make("Lazy", p.lazy, p.lazyChild, p.lazyTween, false);
    make("Eager", p.eager, p.eagerChild, p.eagerTween, true);
    for (int frame = 0; frame < 40; ++frame) {
      // Uneven frame times, as a console run's.
      Application::Get().Step(frame % 3 == 0 ? 0.021f : 0.0167f);
      if (frame == 7) {
        c.touch(p.lazy, p.lazyTween);
        c.touch(p.eager, p.eagerTween);
      }
      // Reads only every few frames, so a value is worked out after frames it was not read in.
      if (frame % 4 != 1) continue;
      SCOPED_TRACE(frame);
      const Vec3 a = p.lazy->localPosition(), b = p.eager->localPosition();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a.y << " " << b.y;
      const Vec3 sa = p.lazy->localScale(), sb = p.eager->localScale();
      EXPECT_EQ(std::memcmp(&sa, &sb, sizeof sa), 0) << sa.x << " " << sb.x;
      const Vec3 wa = p.lazyChild->position(), wb = p.eagerChild->position();
      EXPECT_EQ(std::memcmp(&wa, &wb, sizeof wa), 0) << wa.y << " " << wb.y;
      EXPECT_EQ(p.lazyTween.IsActive(), p.eagerTween.IsActive());
    }
  }
}

TEST_F(TweenTest, AnObjectDestroyedUnderAnEndlessTweenLeavesNothingBehind) {
  GameObject* go = GameObject::Create("Tourist");
  Transform* show = GameObject::Create("ShowArea", go->transform())->transform();
  TweenHandle bob = Tweens::LocalMove(show, {0, 0.1f, 0}, 1.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  Frames(5, 0.1f);
  EXPECT_GT(show->localPosition().y, 0.0f);
  Object::Destroy(go);
  Frames(2, 0.1f);
  EXPECT_FALSE(bob.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // A tween bound to a transform and killed by a new target's end lets go of the transform.
  Transform* t = GameObject::Create("Kept")->transform();
  GameObject* owner = GameObject::Create("Owner");
  Tweens::LocalMove(t, {0, 1, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo).SetTarget(owner);
  Frames(3, 0.1f);
  const float y = t->localPosition().y;
  Object::Destroy(owner);
  Frames(3, 0.1f);
  EXPECT_EQ(t->localPosition().y, y) << "the tween stopped where it was";
  t->SetLocalPosition({0, 2, 0});
  EXPECT_EQ(t->localPosition().y, 2.0f);
}

// Bound tweens read their time off a clock shared by their kind of time. Whatever the frame
// times (steady, mixed, scaled, zero, tiny ones that exactness cannot follow, huge ones), each
// bound tween's time must be the very double of its twin that counts its own (an OnUpdate keeps it
// unbound), read after a frame or in the middle of the pass, through binding at different times,
// rebinding, a change of its kind of time, and a kill and a new tween on the same transform.
TEST_F(TweenTest, ABoundTweensTimeIsToTheBitItsOwnRunningSum) {
  struct Case {
    const char* name;
    int frames;
    std::function<float(int)> dt, scale;
  };
  const auto one = [](int) { return 1.0f; };
  const auto sixtieth = [](int) { return 1.0f / 60; };
  const std::vector<Case> cases = {
      {"1/60 for ten minutes", 36000, sixtieth, one},
      {"1/30 and 1/60 mixed", 2400, [](int f) { return f % 3 == 0 ? 1.0f / 30 : 1.0f / 60; }, one},
      {"a time scale of 0.37 for a while", 2400, sixtieth, [](int f) { return f >= 600 && f < 1800 ? 0.37f : 1.0f; }},
      {"tiny frame times, early and after a minute", 5000,
       [](int f) { return f == 50 || (f >= 4100 && f < 4110) ? 1e-7f : 1.0f / 60; }, one},
      {"zero frame times and a stopped clock", 2400, [](int f) { return f % 7 == 0 ? 0.0f : 1.0f / 60; },
       [](int f) { return f >= 900 && f < 1200 ? 0.0f : 1.0f; }},
      {"huge frame times", 1200, [](int f) { return f >= 300 && f < 303 ? 4.0e6f : 1.0f / 60; }, one},
  };
  struct Pair {
    Transform *lazy = nullptr, *eager = nullptr;
    TweenHandle lazyTween, eagerTween;
  };
  constexpr int kPairs = 5;
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    Pair pairs[kPairs];
    auto start = [&pairs](int k, bool scale) {
      for (bool eager : {false, true}) {
        Transform* t = eager ? pairs[k].eager : pairs[k].lazy;
        TweenHandle h = (scale ? Tweens::Scale(t, {1.3f, 0.7f, 1}, 0.9f) : Tweens::LocalMove(t, {0, 0.13f, 0}, 0.7f))
                            .SetEase(Ease::InOutSine)
                            .SetLoops(-1, LoopType::Yoyo);
        if (eager) h.OnUpdate([] {});
        (eager ? pairs[k].eagerTween : pairs[k].lazyTween) = h;
      }
    };
    for (int k = 0; k < kPairs; ++k) {
      pairs[k].lazy = GameObject::Create("Lazy" + std::to_string(k))->transform();
      pairs[k].eager = GameObject::Create("Eager" + std::to_string(k))->transform();
    }
    // Read in the pass ahead of every pair and after all of them: the same as their twins there.
    int inPassMismatches = 0;
    auto reader = [&pairs, &inPassMismatches, bits] {
      for (const Pair& p : pairs) {
        if (!p.lazyTween.IsActive()) continue;
        const Vec3 a = p.lazy->localPosition(), b = p.eager->localPosition();
        if (bits(p.lazyTween.Elapsed()) != bits(p.eagerTween.Elapsed()) || std::memcmp(&a, &b, sizeof a) != 0)
          ++inPassMismatches;
      }
    };
    Tweens::Value(0, 1, 1.0f, [reader](float) { reader(); }).SetLoops(-1);
    start(0, false);
    start(1, true);
    pairs[1].lazyTween.SetUpdate(true);
    pairs[1].eagerTween.SetUpdate(true);
    start(3, false);
    start(4, false);
    Tweens::Value(0, 1, 1.0f, [reader](float) { reader(); }).SetLoops(-1);
    double ownSum = 0;  // pair 0's time, summed here frame by frame
    int mismatches = 0;
    for (int f = 0; f < c.frames && mismatches < 5; ++f) {
      const float scale = c.scale(f), dt = c.dt(f);
      Time::SetTimeScale(scale);
      Application::Get().Step(dt);
      ownSum += dt * scale;
      if (f == c.frames / 3) start(2, false);
      // Pair 3 rebinds after a change, then moves to the other kind of time.
      for (TweenHandle* h : {&pairs[3].lazyTween, &pairs[3].eagerTween}) {
        if (f == c.frames / 4) h->SetEase(Ease::InOutSine);
        if (f == c.frames / 2) h->SetUpdate(true);
      }
      if (f == c.frames / 2) {
        pairs[4].lazyTween.Kill();
        pairs[4].eagerTween.Kill();
        start(4, true);
      }
      for (int k = 0; k < kPairs; ++k) {
        const Pair& p = pairs[k];
        if (bits(p.lazyTween.Elapsed()) != bits(p.eagerTween.Elapsed())) {
          ++mismatches;
          ADD_FAILURE() << "pair " << k << " at frame " << f << ": " << p.lazyTween.Elapsed() << " against "
                        << p.eagerTween.Elapsed();
        }
        // Values read only now and then, so one is worked out after frames nobody read.
        if (f % 5 != 2) continue;
        const Vec3 a = p.lazy->localPosition(), b = p.eager->localPosition();
        const Vec3 sa = p.lazy->localScale(), sb = p.eager->localScale();
        if (std::memcmp(&a, &b, sizeof a) != 0 || std::memcmp(&sa, &sb, sizeof sa) != 0) {
          ++mismatches;
          ADD_FAILURE() << "pair " << k << " value at frame " << f;
        }
      }
      if (bits(pairs[0].lazyTween.Elapsed()) != bits(ownSum)) {
        ++mismatches;
        ADD_FAILURE() << "frame " << f << ": " << pairs[0].lazyTween.Elapsed() << " summed " << ownSum;
      }
    }
    EXPECT_EQ(inPassMismatches, 0);
    EXPECT_TRUE(pairs[2].lazyTween.IsActive() && pairs[4].lazyTween.IsActive());
  }
}

// A tween with an end binds the same way and is visited only to end: in the same frame and at the
// same place in the pass as its twin that writes every frame, with the same values on the way.
TEST_F(TweenTest, ABoundTweenWithAnEndEndsWhereItsWritingTwinEnds) {
  using Make = std::function<TweenHandle(Transform*)>;
  using Touch = std::function<void(GameObject*, TweenHandle&)>;
  struct Case {
    const char* name;
    Make make;
    Touch touch;  // at frame 9, to both sides
    bool completes, destroys;
    std::function<float(int)> dt = [](int frame) { return frame % 3 == 0 ? 0.021f : 0.0167f; };
  };
  const Make move = [](Transform* t) { return Tweens::LocalMove(t, {2, 1, 0}, 1.0f).SetEase(Ease::InBack); };
  const Touch none = [](GameObject*, TweenHandle&) {};
  const std::vector<Case> cases = {
      {"a move to its end", move, none, true, false},
      {"yoyo scale loops",
       [](Transform* t) { return Tweens::Scale(t, 1.4f, 0.3f).SetEase(Ease::OutCirc).SetLoops(3, LoopType::Yoyo); },
       none, true, false},
      {"one axis, restarting, after a delay",
       [](Transform* t) { return Tweens::LocalMoveY(t, 3, 0.4f).SetLoops(2).SetDelay(0.25f); }, none, true, false},
      {"completed by hand", move, [](GameObject*, TweenHandle& h) { h.Complete(); }, true, false},
      {"killed with completion", move, [](GameObject*, TweenHandle& h) { h.Kill(true); }, true, false},
      {"killed", move, [](GameObject*, TweenHandle& h) { h.Kill(); }, false, false},
      {"its object destroyed", move, [](GameObject* g, TweenHandle&) { Object::Destroy(g); }, false, true},
      {"written by other code", move,
       [](GameObject* g, TweenHandle&) { g->transform()->SetLocalPosition({-1, -1, 0}); }, true, false},
      // Long frames, then one too fine to sum exactly at that time, then the frame past the end.
      {"a long wait with frame times of every size",
       [](Transform* t) { return Tweens::LocalMove(t, {2, 1, 0}, 200.0f).SetEase(Ease::OutQuad); }, none, true, false,
       [](int frame) { return frame == 20 ? 70.0f : frame == 21 ? 1e-7f : frame == 30 ? 150.0f : 0.02f; }},
      {"its end reached in one long frame", move, none, true, false,
       [](int frame) { return frame == 12 ? 30.0f : 0.02f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    struct Side {
      GameObject* go;
      TweenHandle tween;
    };
    std::vector<Side> sides;  // lazy 0, eager 0, lazy 1, eager 1
    std::vector<std::string> ended;
    int inPassMismatches = 0;
    bool gone = false;
    auto same = [&sides](size_t k) {
      const Vec3 a = sides[k].go->transform()->localPosition(), b = sides[k + 1].go->transform()->localPosition();
      const Vec3 sa = sides[k].go->transform()->localScale(), sb = sides[k + 1].go->transform()->localScale();
      return std::memcmp(&a, &b, sizeof a) == 0 && std::memcmp(&sa, &sb, sizeof sa) == 0 &&
             sides[k].tween.IsActive() == sides[k + 1].tween.IsActive();
    };
    Tweens::Value(0, 1, 1.0f, [&](float) {
      for (size_t k = 0; !gone && k < sides.size(); k += 2) inPassMismatches += same(k) ? 0 : 1;
    }).SetLoops(-1);
    for (int i = 0; i < 4; ++i) {
      const std::string name = (i % 2 ? "E" : "L") + std::to_string(i / 2);
      GameObject* go = GameObject::Create(name);
      go->transform()->SetLocalPosition({0.5f, 0.25f, 0});
      TweenHandle h = c.make(go->transform()).OnComplete([&ended, name] { ended.push_back(name); });
      if (i % 2) h.OnUpdate([] {});
      sides.push_back({go, h});
    }
    for (int frame = 0; frame < 80; ++frame) {
      Application::Get().Step(c.dt(frame));
      if (frame == 9) {
        for (Side& s : sides) c.touch(s.go, s.tween);
        gone = c.destroys;
      }
      if (gone || frame % 3 != 1) continue;
      SCOPED_TRACE(frame);
      for (size_t k = 0; k < sides.size(); k += 2) EXPECT_TRUE(same(k)) << "pair " << k / 2;
    }
    EXPECT_EQ(inPassMismatches, 0);
    const std::vector<std::string> order = {"L0", "E0", "L1", "E1"};
    EXPECT_EQ(ended, c.completes ? order : std::vector<std::string>());
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "the reader alone";
  }
}

// The physics world sees only written changes, so a tween moving a collider, or a parent of one,
// keeps writing every frame: the world's pose follows it. So does one that was not writing each
// frame when the collider came, or came under it.
TEST_F(TweenTest, ATweenMovingACollidersTransformKeepsTheWorldInStep) {
  enum class Came { Before, AddedAfter, MovedUnderAfter };
  for (Came came : {Came::Before, Came::AddedAfter, Came::MovedUnderAfter})
  for (bool onParent : {false, true}) {
    if (came == Came::MovedUnderAfter && !onParent) continue;
    SCOPED_TRACE(std::string(onParent ? "on its parent" : "on the collider's object") +
                 (came == Came::Before ? "" : came == Came::AddedAfter ? ", collider added later" : ", moved under later"));
    ResetEngine();
    GameObject* top = GameObject::Create("Mover");
    GameObject* body = onParent ? GameObject::Create("Body", came == Came::MovedUnderAfter ? nullptr : top->transform()) : top;
    auto addCollider = [&] { body->AddComponent<CircleCollider2D>()->SetRadius(0.2f); };
    if (came != Came::AddedAfter) addCollider();
    Tweens::LocalMove(top->transform(), {5, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    if (came != Came::Before) {
      Frames(2, 0.1f);  // bound by now, where nothing watched it
      if (came == Came::AddedAfter) {
        addCollider();
      } else {
        body->transform()->SetParent(top->transform(), false);
      }
      Frames(1, 0.1f);
    }
    // The world takes the poses in the physics steps of a frame, ahead of its tween pass.
    Frames(6, 0.1f);
    const int frames = came == Came::Before ? 6 : 9;
    const float x = 0.5f * static_cast<float>(frames - 1);
    EXPECT_NE(Physics2D::OverlapPoint({x, 0}), nullptr) << "where the tween had it a frame ago";
    EXPECT_EQ(Physics2D::OverlapPoint({came == Came::Before ? 0.5f : 1.0f, 0}), nullptr);
  }
}
