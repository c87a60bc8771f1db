#pragma once
// Tweens: values driven over time by the tween pass (a frame system, order 200, after the frame
// update), in scaled game time unless SetUpdate(true).
//
//   Tweens::Scale(t, 1.05f, 0.15f).SetEase(Ease::InOutCirc).OnComplete([t] { Tweens::Scale(t, 1, 0.05f); });
//
// A tween begins advancing in the frame after the one it was created in (so a tween made before a
// frame of dt has advanced dt at that frame's end). Its start value is read when it starts, after
// its delay. Transform tweens target their GameObject; a tween whose target (or the object it
// writes) is destroyed is killed silently. Callbacks may start new tweens and kill any tween.
// Handles are weak: using one after its tween ended does nothing.
#include <functional>
#include <memory>

#include "engine/math.h"

namespace eng {

class Object;
class Transform;

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuint, OutQuint, InOutQuint,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  Default = OutQuad,  // what a tween gets unless told otherwise
};

// The eased value at t in [0, 1] (clamped); 0 -> 0 and 1 -> 1; the Back eases overshoot.
float EaseValue(Ease ease, float t);

// Restart jumps back to the start each loop; Yoyo runs every other loop backwards.
enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenData;
}

class TweenHandle {
 public:
  TweenHandle() = default;

  // Settings, chainable. Delay, ease and loops count only before the tween starts moving.
  TweenHandle SetEase(Ease ease);
  TweenHandle SetDelay(float seconds);
  // loops: how many times to play (-1: endless, which never completes). A yoyo period is two loops.
  TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: driven by unscaled time.
  TweenHandle SetUpdate(bool unscaled);
  // The object the tween belongs to (KillAll; a destroyed target kills the tween silently).
  TweenHandle SetTarget(Object* target);
  // After the last loop (not on Kill without completion).
  TweenHandle OnComplete(std::function<void()> fn);
  // After every change of the value.
  TweenHandle OnUpdate(std::function<void()> fn);

  // Stops the tween where it is; with complete, first sends it to its end (see Complete).
  void Kill(bool complete = false);
  // Sends the tween to its end value and fires OnComplete. No effect on endless loops.
  void Complete();
  // Neither killed nor completed.
  bool IsActive() const;
  // The time it has run, its delay included: the sum of the frame times it was advanced by.
  double Elapsed() const;

 private:
  friend class Tweens;
  explicit TweenHandle(std::weak_ptr<detail::TweenData> d) : d_(std::move(d)) {}
  std::weak_ptr<detail::TweenData> d_;
};

class Tweens {
 public:
  // World position.
  static TweenHandle Move(Transform* t, Vec3 worldTarget, float duration);
  static TweenHandle LocalMove(Transform* t, Vec3 target, float duration);
  // One axis of the local position; the other axes stay free for other code.
  static TweenHandle LocalMoveX(Transform* t, float x, float duration);
  static TweenHandle LocalMoveY(Transform* t, float y, float duration);
  // Local scale.
  static TweenHandle Scale(Transform* t, Vec3 target, float duration);
  static TweenHandle Scale(Transform* t, float target, float duration);
  // Calls onUpdate with the value from `from` to `to`.
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate);
  // Any value through a getter (read at the start) and a setter.
  static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  static TweenHandle To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);

  // Kills the tweens of the target (completing them first when asked); returns how many.
  static int KillAll(Object* target, bool complete = false);
  // Tweens that are neither killed nor completed.
  static int ActiveCount();
};

}  // namespace eng
