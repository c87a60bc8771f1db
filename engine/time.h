#pragma once
#include <cstdint>

namespace eng {

// Simulated time. Frame steps come from Application::Step; nothing reads the wall clock.
// The readers are inline: every tourist, tween and timer asks for them each frame.
class Time {
 public:
  // Frame loop internals.
  struct State {
    float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, scale = 1, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    int64_t frames = 0;
    bool inFixed = false;
  };

  // Scaled frame time; inside a physics step it is the fixed step.
  static float deltaTime() { return state_.inFixed ? state_.fixedDelta : state_.delta; }
  static float unscaledDeltaTime() { return state_.inFixed ? state_.fixedDelta : state_.unscaledDelta; }
  static float fixedDeltaTime() { return state_.fixedDelta; }
  static void SetFixedDeltaTime(float dt) {
    if (dt > 0) state_.fixedDelta = dt;
  }
  static float timeScale() { return state_.scale; }
  static void SetTimeScale(float s) { state_.scale = s < 0 ? 0 : s; }
  // Scaled game time since the start (seconds), and its unscaled twin.
  static double time() { return state_.inFixed ? state_.fixedTime : state_.time; }
  static double unscaledTime() { return state_.unscaledTime; }
  static double fixedTime() { return state_.fixedTime; }
  static int64_t frameCount() { return state_.frames; }
  static bool inFixedStep() { return state_.inFixed; }
  // The most game time one frame may hand to physics; the rest is dropped.
  static float maximumDeltaTime() { return state_.maxDelta; }
  static void SetMaximumDeltaTime(float dt) {
    if (dt > 0) state_.maxDelta = dt;
  }

  static State& state() { return state_; }
  static void Reset() { state_ = State{}; }

 private:
  static State state_;
};

inline Time::State Time::state_;

}  // namespace eng
