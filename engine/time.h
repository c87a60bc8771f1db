#pragma once
#include <cstdint>

namespace eng {

// Simulated time. Frame steps come from Application::Step; nothing reads the wall clock.
class Time {
 public:
  // Scaled frame time; inside a physics step it is the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float timeScale();
  static void SetTimeScale(float s);
  // Scaled game time since the start (seconds), and its unscaled twin.
  static double time();
  static double unscaledTime();
  static double fixedTime();
  static int64_t frameCount();
  static bool inFixedStep();
  // The most game time one frame may hand to physics; the rest is dropped.
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float dt);

  // Frame loop internals.
  struct State {
    float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, scale = 1, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    int64_t frames = 0;
    bool inFixed = false;
  };
  static State& state();
  static void Reset();
};

}  // namespace eng
