#pragma once
// The frame- and physics-step timers. Each works on a float its owner keeps as a plain field (so
// the field stays readable and settable), and does exactly the one subtraction or addition and
// the one comparison a timer needs, so seeded runs give the same bits as the written-out forms.
//
//   if (eng::Countdown::Down(lightDestroyTime, eng::Time::deltaTime())) Despawn();
//   if (eng::Countdown::Every(time, eng::Time::deltaTime(), 1.0f, eng::Reach::AtLeast)) --seconds;
//   if (eng::Countdown::Reached(elapsed, eng::Time::deltaTime(), period, eng::Reach::Past)) Measure(elapsed);
namespace eng {

// Where a timer counts as run out: at the mark itself, or only past it.
enum class Reach { AtLeast, Past };

struct Countdown {
  // Time left: takes the step off; true when it has run out (left <= 0, or left < 0 for Past).
  static bool Down(float& left, float step, Reach reach = Reach::AtLeast) {
    left -= step;
    return reach == Reach::AtLeast ? left <= 0 : left < 0;
  }
  // Down, starting over from interval once it has run out.
  static bool Repeat(float& left, float step, float interval) {
    if (!Down(left, step)) return false;
    left = interval;
    return true;
  }
  // Wait, then fire: while time is left (left > 0) takes the step off and gives false; once none
  // is left gives true without touching it (the fire comes one step after the time ran out).
  static bool Lapsed(float& left, float step) {
    if (left > 0) {
      left -= step;
      return false;
    }
    return true;
  }
  // Time gone by: adds the step; true when it reached the period (>= period, or > for Past). The
  // owner starts it again when it likes (it may still read the time, or wait for more).
  static bool Reached(float& elapsed, float step, float period, Reach reach) {
    elapsed += step;
    return reach == Reach::AtLeast ? elapsed >= period : elapsed > period;
  }
  // Reached, and then it starts again from zero (what was over the period is dropped).
  static bool Every(float& elapsed, float step, float period, Reach reach) {
    if (!Reached(elapsed, step, period, reach)) return false;
    elapsed = 0;
    return true;
  }
};

}  // namespace eng
