/*
 * Keeps the simulated clock in one shared State that the frame loop fills in through state();
 * while inFixed is set, deltaTime, unscaledDeltaTime and time answer with the fixed step's values
 * instead of the frame's.
 */
#include "engine/time.h"

namespace eng {

Time::State& Time::state() {
  static State s;
  return s;
}
float Time::deltaTime() { return state().inFixed ? state().fixedDelta : state().delta; }
float Time::unscaledDeltaTime() { return state().inFixed ? state().fixedDelta : state().unscaledDelta; }
float Time::fixedDeltaTime() { return state().fixedDelta; }
// Zero, negative and NaN steps are ignored and the previous step stays.
void Time::SetFixedDeltaTime(float dt) { if (dt > 0) state().fixedDelta = dt; }
float Time::timeScale() { return state().scale; }
void Time::SetTimeScale(float s) { state().scale = s < 0 ? 0 : s; }
double Time::time() { return state().inFixed ? state().fixedTime : state().time; }
double Time::unscaledTime() { return state().unscaledTime; }
double Time::fixedTime() { return state().fixedTime; }
int64_t Time::frameCount() { return state().frames; }
bool Time::inFixedStep() { return state().inFixed; }
float Time::maximumDeltaTime() { return state().maxDelta; }
void Time::SetMaximumDeltaTime(float dt) { if (dt > 0) state().maxDelta = dt; }
// Also undoes SetFixedDeltaTime, SetTimeScale and SetMaximumDeltaTime.
void Time::Reset() { state() = State{}; }

}  // namespace eng
