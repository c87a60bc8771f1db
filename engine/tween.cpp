#include "engine/tween.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/time.h"

namespace eng {

namespace {
constexpr int kSineTableSteps = 256;

// Every looping bob runs this each frame: a table read within 1e-5 of the curve, exact at the
// ends and at every 1/256. The table is built before main, so a read checks no guard.
const std::array<float, kSineTableSteps + 1> kSineTable = [] {
  std::array<float, kSineTableSteps + 1> v{};
  for (int i = 0; i <= kSineTableSteps; ++i)
    v[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(3.14159265358979323846 * i / kSineTableSteps));
  return v;
}();

// t already clamped to [0, 1].
inline float InOutSine(float t) {
  if (t >= 1.0f) return 1.0f;
  const float x = t * kSineTableSteps;
  const int k = static_cast<int>(x);
  const float a = kSineTable[static_cast<size_t>(k)], b = kSineTable[static_cast<size_t>(k) + 1];
  return a + (b - a) * (x - static_cast<float>(k));
}
}  // namespace

float EaseValue(Ease ease, float t) {
  t = mathf::Clamp01(t);
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1.0f;
  constexpr float halfPi = mathf::kPi / 2.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * halfPi);
    case Ease::OutSine: return std::sin(t * halfPi);
    case Ease::InOutSine: return InOutSine(t);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
  }
  return t;
}

namespace detail {
// What a tween writes: a transform's own value, set directly, or a setter of the caller's.
enum class Writes : uint8_t { Setter, LocalPosition, LocalX, LocalY, LocalScale, Position };

struct TweenData final : Transform::Driver {
  void Settle(Transform& t) override;
  void Unbind(Transform& t) override;
  void Forget() override;

  // Read on every frame first, together.
  bool killed = false, completed = false, started = false;
  // Bound as its transform's driver: its time is counted by the pass clock of its kind (or, when
  // that cannot be exact, by itself), and a read works the value out.
  bool bound = false;
  // Bound with an end still far off: not visited until its kind's clock reaches wakeAt.
  bool asleep = false;
  Writes writes = Writes::Setter;
  bool vec = false;
  bool unscaled = false;
  bool guarded = false;  // a transform tween: the object it writes to must still be there
  Ease ease = Ease::Default;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  float duration = 0, delay = 0;
  double invDuration = 0;  // 1 / duration, kept with it
  // Unbound: the time since it began. Bound: on the pass clock, the time when bound (clockAt
  // being the clock then); counting itself, the time after this pass (before: ahead of it).
  double elapsed = 0;
  double clockAt = 0, before = 0, wakeAt = 0;
  double settled = 0;  // bound: the elapsed time whose value the transform holds
  int64_t createdFrame = 0;
  uint32_t slot = 0;  // index in the tweener's list
  // Object::lifeEpoch() when the objects below were last seen alive: while it has not moved,
  // nothing died and the liveness tokens need no look.
  uint64_t aliveEpoch = ~uint64_t{0};
  Vec3 start{}, end{};
  Transform* written = nullptr;  // what the setter writes (read ahead of time)
  std::function<void(Vec3)> setV;
  std::function<void(float)> setF;
  std::function<void()> onUpdate;
  // The rest.
  std::function<float()> getF;
  std::function<Vec3()> getV;
  Ref<const Object> guard;
  const Object* target = nullptr;
  Ref<const Object> targetLife;
  std::function<void()> onComplete;
};
}  // namespace detail

namespace {

using detail::TweenData;
constexpr double kTimeSlack = 1e-5;  // float frame times summed into a double

// Bound tweens do not count their time one by one. Each kind of time (scaled, unscaled) has a
// pass clock, the sum of the frame deltas since its epoch, and a bound tween's time is its time
// when bound plus how far the clock has moved since. That is the very double the tween's own
// running sum would hold as long as no sum rounds: every delta and every bound time is a whole
// multiple of one power of two (the grain) and nothing reaches 2^53 grains. The clock keeps
// track of both; where a delta or a bound time would break that, every bound tween of the kind
// takes its exact time and counts its own again, until a pass finds a new epoch can start.
struct PassClock {
  static constexpr double kNoLimit = std::numeric_limits<double>::infinity();
  double now = 0, before = 0;  // after this pass's delta, and ahead of it
  double span = 0;             // sum of |delta| in the epoch: no partial sum is larger
  double maxBase = 0;          // the largest |time when bound| in the epoch
  double limit = kNoLimit;     // 2^53 grains: while maxBase + span stays below, every sum is exact
  double lastDt = 0, lastDtLimit = kNoLimit;  // frames mostly repeat their delta
  bool perSlot = false;        // the bound tweens count their own time
  int bound = 0;               // bound tweens of the kind
  double wakeMin = kNoLimit;   // no asleep tween of the kind wakes before this reading
};
PassClock g_clock[2];  // [unscaled]
// Within a pass, the slots below this have had the pass's time; all have outside a pass.
size_t g_passed = SIZE_MAX;
// One bit per slot: the pass visits it (unbound, or bound with an end that may be due).
std::vector<uint64_t> g_visit;

void MarkVisit(uint32_t slot, bool on) {
  uint64_t& w = g_visit[slot >> 6];
  const uint64_t bit = uint64_t{1} << (slot & 63);
  w = on ? (w | bit) : (w & ~bit);
}
// The first slot in [from, n) to visit, or n.
size_t NextVisit(size_t from, size_t n) {
  if (from >= n) return n;
  size_t wi = from >> 6;
  uint64_t w = g_visit[wi] & (~uint64_t{0} << (from & 63));
  const size_t words = (n + 63) >> 6;
  while (w == 0) {
    if (++wi >= words) return n;
    w = g_visit[wi];
  }
  const size_t i = (wi << 6) + static_cast<size_t>(std::countr_zero(w));
  return i < n ? i : n;
}

// 2^53 times the lowest set bit of x: sums of multiples of that bit are exact below it. A double
// holds every whole number of grains up to 2^53, and the bound maxBase + span is itself such a
// sum, exact when below and rounded to at least the limit when not, so comparing it is sound.
// Infinite for zero; zero for a value that is not finite, so that nothing passes.
double GrainLimit(double x) {
  if (x == 0) return PassClock::kNoLimit;
  if (!std::isfinite(x)) return 0;
  int e = 0;
  const double m = std::frexp(std::fabs(x), &e);  // x = m * 2^e, m in [0.5, 1)
  const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  return std::ldexp(1.0, e + std::countr_zero(mantissa));  // beyond the largest double: infinite
}

double ElapsedOf(const TweenData& d) {
  if (!d.bound) return d.elapsed;
  const PassClock& c = g_clock[d.unscaled];
  const bool passed = d.slot < g_passed;
  if (c.perSlot) return passed ? d.elapsed : d.before;
  return d.elapsed + ((passed ? c.now : c.before) - d.clockAt);
}

template <class F>
void ForBound(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled, F f) {
  for (const auto& p : list)
    if (p->bound && p->unscaled == unscaled) f(*p);
}
// Every bound tween of the kind takes its exact time (its time after the pass and ahead of it)
// and counts its own from now on.
void CountPerSlot(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled) {
  PassClock& c = g_clock[unscaled];
  if (c.perSlot) return;
  ForBound(list, unscaled, [&c](TweenData& d) {
    d.before = d.elapsed + (c.before - d.clockAt);
    d.elapsed = d.elapsed + (c.now - d.clockAt);
    if (d.asleep) {  // the clock no longer tells its time: the pass looks at it every frame
      d.asleep = false;
      MarkVisit(d.slot, true);
    }
  });
  c.perSlot = true;
  c.wakeMin = PassClock::kNoLimit;
}
// At the start of a pass, after the clock moved: the asleep tweens whose end may now be due are
// visited again (the visit finds out exactly).
void Wake(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled) {
  PassClock& c = g_clock[unscaled];
  if (c.now < c.wakeMin) return;
  double next = PassClock::kNoLimit;
  ForBound(list, unscaled, [&c, &next](TweenData& d) {
    if (!d.asleep) return;
    if (d.wakeAt <= c.now) {
      d.asleep = false;
      MarkVisit(d.slot, true);
    } else {
      next = std::min(next, d.wakeAt);
    }
  });
  c.wakeMin = next;
}
void CountOwn(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled, double dt) {
  ForBound(list, unscaled, [dt](TweenData& d) {
    d.before = d.elapsed;
    d.elapsed += dt;
  });
}
// From the tweens' own times, a new epoch starting now, if they and dt fit one.
bool NewEpoch(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled, double dt) {
  PassClock& c = g_clock[unscaled];
  double limit = c.lastDtLimit, top = 0;
  ForBound(list, unscaled, [&](TweenData& d) {
    limit = std::min(limit, GrainLimit(d.elapsed));
    top = std::max(top, std::fabs(d.elapsed));
  });
  if (!(top + std::fabs(dt) < limit)) return false;
  ForBound(list, unscaled, [](TweenData& d) { d.clockAt = 0; });
  c.now = c.before = c.span = 0;
  c.maxBase = top;
  c.limit = limit;
  c.perSlot = false;
  return true;
}
// Moves the kind's time on by dt at the start of a pass.
void AdvanceClock(const std::vector<std::shared_ptr<TweenData>>& list, bool unscaled, double dt) {
  PassClock& c = g_clock[unscaled];
  if (c.bound == 0) {  // nothing reads the clock: a new epoch for free
    if (c.span != 0 || c.maxBase != 0 || c.perSlot) c = PassClock{};
    return;
  }
  c.before = c.now;
  if (dt != c.lastDt) {
    c.lastDt = dt;
    c.lastDtLimit = GrainLimit(dt);
  }
  if (c.perSlot && !NewEpoch(list, unscaled, dt)) {
    CountOwn(list, unscaled, dt);
    return;
  }
  const double limit = std::min(c.limit, c.lastDtLimit);
  const double span = c.span + std::fabs(dt);
  if (!(c.maxBase + span < limit)) {
    CountPerSlot(list, unscaled);
    CountOwn(list, unscaled, dt);
    return;
  }
  c.limit = limit;
  c.span = span;
  c.now += dt;
}

bool Gone(const TweenData& d) {
  return (d.guarded && !d.guard) || (d.target && !d.targetLife);
}
bool Live(const TweenData& d) { return !d.killed && !d.completed && !Gone(d); }

void StartValues(TweenData& d) {
  d.started = true;
  d.start = d.vec ? d.getV() : Vec3(d.getF(), 0, 0);
}

void Write(TweenData& d, Vec3 v) {
  Transform* t = d.written;
  switch (d.writes) {
    case detail::Writes::LocalPosition: t->SetLocalPosition(v); return;
    case detail::Writes::LocalScale: t->SetLocalScale(v); return;
    case detail::Writes::Position: t->SetPosition(v); return;
    case detail::Writes::LocalX:
    case detail::Writes::LocalY: {
      Vec3 p = t->localPosition();
      (d.writes == detail::Writes::LocalX ? p.x : p.y) = v.x;
      t->SetLocalPosition(p);
      return;
    }
    case detail::Writes::Setter: break;
  }
  if (d.vec) {
    d.setV(v);
  } else {
    d.setF(v.x);
  }
}

// The value at pos seconds past the delay, and whether that is the end.
Vec3 ValueAt(const TweenData& d, double pos, bool& finished) {
  const double dur = d.duration;
  const int loops = d.loops < 0 ? -1 : std::max(d.loops, 1);
  finished = false;
  long loop = 0;
  float t = 1;
  if (dur <= 0) {
    finished = true;
    loop = std::max(loops, 1) - 1;
  } else if (loops > 0 && pos + kTimeSlack >= dur * loops) {
    finished = true;
    loop = loops - 1;
  } else {
    loop = static_cast<long>(std::floor((pos + kTimeSlack) * d.invDuration));
    t = static_cast<float>(std::clamp((pos - static_cast<double>(loop) * dur) * d.invDuration, 0.0, 1.0));
  }
  if (d.loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1 - t;
  const float eased = d.ease == Ease::InOutSine ? InOutSine(mathf::Clamp01(t)) : EaseValue(d.ease, t);
  return d.start + (d.end - d.start) * eased;
}

// Whether pos seconds past the delay is the end (as ValueAt finds it).
bool AtEnd(const TweenData& d, double pos) {
  const double dur = d.duration;
  const int loops = d.loops < 0 ? -1 : std::max(d.loops, 1);
  return dur <= 0 || (loops > 0 && pos + kTimeSlack >= dur * loops);
}

// Sets the value at pos seconds past the delay; fires the callbacks.
void Apply(TweenData& d, double pos) {
  bool finished = false;
  const Vec3 v = ValueAt(d, pos, finished);
  Write(d, v);
  if (d.onUpdate) d.onUpdate();
  if (finished && !d.killed && !d.completed) {
    d.completed = true;
    if (d.onComplete) {
      auto fn = std::move(d.onComplete);  // runs once; the callback may touch its own tween
      fn();
    }
  }
}

// A tween of a transform's own local position (or one axis of it) or scale, with nothing to call
// per change, need not write each frame: it binds itself to the transform once it has written,
// and from then on its value is worked out when read (the same arithmetic on the same elapsed
// time). Only one whose target is the object it writes: it ends when that object goes, which the
// transform tells it, so the pass need not look whether its objects are alive. An endless one is
// not visited at all; one with an end is visited only to end at its place in the pass. Not on a
// transform a mirror watches: the mirror sees only written changes.
bool Bindable(const TweenData& d) {
  return !d.bound && !d.killed && !d.completed && d.started && !d.onUpdate &&
         d.writes != detail::Writes::Setter && d.writes != detail::Writes::Position && d.guarded &&
         d.target == d.written->gameObject() && !d.written->driver() && !d.written->watched();
}
// In the pass, at the tween's own visit (so its time already holds the pass's delta).
void Bind(TweenData& d, const std::vector<std::shared_ptr<TweenData>>& list) {
  PassClock& c = g_clock[d.unscaled];
  if (!c.perSlot) {
    const double limit = std::min(c.limit, GrainLimit(d.elapsed));
    const double maxBase = std::max(c.maxBase, std::fabs(d.elapsed));
    if (maxBase + c.span < limit) {
      c.limit = limit;
      c.maxBase = maxBase;
      d.clockAt = c.now;
    } else {
      CountPerSlot(list, d.unscaled);
    }
  }
  d.before = d.elapsed;
  d.bound = true;
  ++c.bound;
  d.settled = d.elapsed;
  // One with an end sleeps, on the clock, until a little ahead of the reading at which its time
  // could reach the end (AtEnd's sum, worked out backwards with room to spare for rounding).
  d.asleep = d.loops >= 0 && !c.perSlot;
  if (d.asleep) {
    const double end = static_cast<double>(d.duration) * std::max(d.loops, 1) + d.delay - kTimeSlack;
    const double wake = d.clockAt + (end - d.elapsed);
    d.wakeAt = wake - (1e-3 + 1e-9 * std::fabs(wake));
    c.wakeMin = std::min(c.wakeMin, d.wakeAt);
  }
  MarkVisit(d.slot, d.loops >= 0 && !d.asleep);
  d.written->SetDriver(&d);
}
// Unbound: the record's time is the one to count again.
void LeaveSlot(TweenData& d) {
  d.elapsed = ElapsedOf(d);
  d.bound = false;
  d.asleep = false;
  --g_clock[d.unscaled].bound;
  MarkVisit(d.slot, true);
  d.aliveEpoch = ~uint64_t{0};  // not looked at while bound
}
// Back to writing each frame, the transform holding the value of the last pass; before any change
// to the tween's settings or its end. A tween whose transform is gone only forgets the binding.
void Release(TweenData& d) {
  if (!d.bound) return;
  if (!d.guard) {  // the transform went with its object
    LeaveSlot(d);
    return;
  }
  d.Unbind(*d.written);
}

}  // namespace

void detail::TweenData::Settle(Transform& t) {
  const double now = ElapsedOf(*this);
  if (settled == now) return;
  settled = now;
  bool finished = false;
  const Vec3 v = ValueAt(*this, now - delay, finished);
  switch (writes) {
    case Writes::LocalPosition: t.DriveLocalPosition(v); return;
    case Writes::LocalScale: t.DriveLocalScale(v); return;
    case Writes::LocalX:
    case Writes::LocalY: {
      Vec3 p = t.localPosition();  // settles nothing: this value is already marked settled
      (writes == Writes::LocalX ? p.x : p.y) = v.x;
      t.DriveLocalPosition(p);
      return;
    }
    case Writes::Setter:
    case Writes::Position: return;  // never bound
  }
}
void detail::TweenData::Unbind(Transform& t) {
  Settle(t);
  t.SetDriver(nullptr);
  LeaveSlot(*this);
}
// The next pass finds the object gone and ends the tween, as for any tween whose object went.
void detail::TweenData::Forget() {
  if (bound) LeaveSlot(*this);
}

namespace {

void CompleteNow(TweenData& d) {
  if (!Live(d) || d.loops < 0) return;
  Release(d);
  if (!d.started) StartValues(d);
  Apply(d, d.duration * std::max(d.loops, 1) + 1.0);
}

void ReportFailure(TweenData& d, const char* what) {
  d.killed = true;
  Log::Error(std::string("tween callback failed: ") + what);
}

class Tweener final : public FrameSystem {
 public:
  static Tweener& Get() {
    static Tweener s;
    return s;
  }
  Tweener() {
    list_.reserve(64);
    Application::Get().Register(this);
  }
  ~Tweener() override {
    for (auto& d : list_) Release(*d);
    Application::Get().Unregister(this);
  }
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;

  int Order() const override { return 200; }
  void Reset() override {
    for (auto& d : list_) Release(*d);
    list_.clear();
    g_visit.clear();
    g_clock[0] = g_clock[1] = PassClock{};
    g_passed = SIZE_MAX;
    last_frame_ = -1;
  }

  std::shared_ptr<TweenData> Add(std::shared_ptr<TweenData> d) {
    d->createdFrame = Time::frameCount();
    d->slot = static_cast<uint32_t>(list_.size());
    list_.push_back(d);
    if (g_visit.size() * 64 < list_.size()) g_visit.push_back(0);
    MarkVisit(d->slot, true);
    return d;
  }

  void AfterUpdate() override {
    const int64_t frame = Time::frameCount();
    if (frame == last_frame_) return;
    last_frame_ = frame;
    const float dt = Time::state().delta, udt = Time::state().unscaledDelta;
    // Tweens made by callbacks join the next pass; the data lives on the heap, so growth is safe.
    const size_t n = list_.size();
    AdvanceClock(list_, false, dt);  // a float widens exactly
    AdvanceClock(list_, true, udt);
    Wake(list_, false);
    Wake(list_, true);
    size_t firstEnded = SIZE_MAX;  // the first place an ended tween was seen
    // Only the tweens with something to do are visited, in list order; the bound ones have had
    // their time once the visit is past them, as if each were counted at its place in the list.
    g_passed = 0;
    for (size_t i = NextVisit(0, n); i < n; i = NextVisit(i + 1, n)) {
      g_passed = i + 1;
      TweenData& d = *list_[i];
      if (d.killed || d.completed) {
        firstEnded = std::min(firstEnded, i);
        continue;
      }
      if (d.createdFrame == frame) continue;
      if (d.aliveEpoch != Object::lifeEpoch()) {
        if (Gone(d)) {
          Release(d);  // its target may be gone while the transform it drives stays
          d.killed = true;
          firstEnded = std::min(firstEnded, i);
          continue;
        }
        d.aliveEpoch = Object::lifeEpoch();
      }
      try {
        if (d.bound) {
          // Its time is counted already; the rest is as it would be at its end.
          if (!AtEnd(d, ElapsedOf(d) - d.delay)) continue;
          Release(d);
        } else {
          d.elapsed += d.unscaled ? udt : dt;
          if (!d.started) {
            if (d.elapsed + kTimeSlack < d.delay) continue;
            StartValues(d);
          }
        }
        Apply(d, d.elapsed - d.delay);
        if (Bindable(d)) Bind(d, list_);
      } catch (const std::exception& e) {
        ReportFailure(d, e.what());
      } catch (...) {
        ReportFailure(d, "unknown error");
      }
      if (d.killed || d.completed) firstEnded = std::min(firstEnded, i);
    }
    g_passed = SIZE_MAX;
    // Most frames end no tween (the bobs never end): the list is swept only when one did, and
    // only from the first place one was seen. A tween ended by a callback after its own visit is
    // swept a frame later, which changes nothing (an ended tween is skipped).
    if (firstEnded != SIZE_MAX) Sweep(firstEnded);
  }

  // Drops the ended tweens from `from` on, keeping the order of the rest and their visit bits
  // in step.
  void Sweep(size_t from) {
    size_t keep = from;
    for (size_t i = from; i < list_.size(); ++i) {
      TweenData& d = *list_[i];
      // A bound tween has not ended (ending one unbinds it first).
      if (!d.bound && (d.killed || d.completed)) continue;
      // Before the first ended one every record already holds its index and bit.
      if (keep != i) {
        list_[keep] = std::move(list_[i]);
        d.slot = static_cast<uint32_t>(keep);
        MarkVisit(d.slot, !d.bound || (d.loops >= 0 && !d.asleep));
      }
      ++keep;
    }
    list_.resize(keep);
    g_visit.resize((keep + 63) >> 6);
    if (keep & 63) g_visit.back() &= ~(~uint64_t{0} << (keep & 63));
  }

  int KillAll(const Object* target, bool complete) {
    int n = 0;
    for (size_t i = 0; i < list_.size(); ++i) {
      auto d = list_[i];
      if (d->target != target || !Live(*d)) continue;
      Release(*d);
      if (complete) CompleteNow(*d);
      d->killed = true;
      ++n;
    }
    return n;
  }

  int ActiveCount() const {
    int n = 0;
    for (auto& d : list_) n += Live(*d) ? 1 : 0;
    return n;
  }

 private:
  std::vector<std::shared_ptr<TweenData>> list_;
  int64_t last_frame_ = -1;
};

std::shared_ptr<TweenData> NewVec(Transform* t, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                                  float duration) {
  // From the task blocks' pool: effects start tweens all the time, and a frame should not allocate.
  auto d = std::allocate_shared<TweenData>(detail::BlockAllocator<TweenData>{});
  d->vec = true;
  d->getV = std::move(get);
  d->setV = std::move(set);
  d->end = end;
  d->duration = duration;
  d->invDuration = duration > 0 ? 1.0 / static_cast<double>(duration) : 0.0;
  if (t) {
    GameObject* go = t->gameObject();
    d->written = t;
    d->guarded = true;
    d->guard = go;
    d->target = go;
    d->targetLife = go;
  }
  return d;
}

std::shared_ptr<TweenData> NewFloat(Transform* t, std::function<float()> get, std::function<void(float)> set,
                                    float end, float duration) {
  auto d = NewVec(t, nullptr, nullptr, Vec3(end, 0, 0), duration);
  d->vec = false;
  d->getF = std::move(get);
  d->setF = std::move(set);
  return d;
}

// The tween sets the transform's value itself instead of through its setter (which does the same).
std::shared_ptr<TweenData> Writing(std::shared_ptr<TweenData> d, detail::Writes w) {
  d->writes = w;
  return d;
}

}  // namespace

// ------------------------------------------------------------------ handle

TweenHandle TweenHandle::SetEase(Ease ease) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->ease = ease;
  }
  return *this;
}
TweenHandle TweenHandle::SetDelay(float seconds) {
  if (auto d = d_.lock(); d && !d->started) d->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle TweenHandle::SetLoops(int loops, LoopType type) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->loops = loops < 0 ? -1 : loops;
    d->loopType = type;
  }
  return *this;
}
TweenHandle TweenHandle::SetUpdate(bool unscaled) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->unscaled = unscaled;
  }
  return *this;
}
TweenHandle TweenHandle::SetTarget(Object* target) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->aliveEpoch = ~uint64_t{0};
    d->target = target;
    d->targetLife = target;
  }
  return *this;
}
TweenHandle TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->onComplete = std::move(fn);
  }
  return *this;
}
TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) {
  if (auto d = d_.lock()) {
    Release(*d);
    d->onUpdate = std::move(fn);
  }
  return *this;
}
void TweenHandle::Kill(bool complete) {
  auto d = d_.lock();
  if (!d || !Live(*d)) return;
  Release(*d);
  if (complete) CompleteNow(*d);
  d->killed = true;
}
void TweenHandle::Complete() {
  if (auto d = d_.lock()) CompleteNow(*d);
}
double TweenHandle::Elapsed() const {
  auto d = d_.lock();
  return d ? ElapsedOf(*d) : 0.0;
}
bool TweenHandle::IsActive() const {
  auto d = d_.lock();
  return d && Live(*d);
}

// ------------------------------------------------------------------ builders

TweenHandle Tweens::Move(Transform* t, Vec3 worldTarget, float duration) {
  if (!t) return {};
  return TweenHandle(Tweener::Get().Add(Writing(
      NewVec(t, [t] { return t->position(); }, [t](Vec3 v) { t->SetPosition(v); }, worldTarget, duration),
      detail::Writes::Position)));
}
TweenHandle Tweens::LocalMove(Transform* t, Vec3 target, float duration) {
  if (!t) return {};
  return TweenHandle(Tweener::Get().Add(Writing(
      NewVec(t, [t] { return t->localPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, target, duration),
      detail::Writes::LocalPosition)));
}
TweenHandle Tweens::LocalMoveX(Transform* t, float x, float duration) {
  if (!t) return {};
  return TweenHandle(Tweener::Get().Add(Writing(NewFloat(
      t, [t] { return t->localPosition().x; },
      [t](float v) {
        Vec3 p = t->localPosition();
        p.x = v;
        t->SetLocalPosition(p);
      },
      x, duration), detail::Writes::LocalX)));
}
TweenHandle Tweens::LocalMoveY(Transform* t, float y, float duration) {
  if (!t) return {};
  return TweenHandle(Tweener::Get().Add(Writing(NewFloat(
      t, [t] { return t->localPosition().y; },
      [t](float v) {
        Vec3 p = t->localPosition();
        p.y = v;
        t->SetLocalPosition(p);
      },
      y, duration), detail::Writes::LocalY)));
}
TweenHandle Tweens::Scale(Transform* t, Vec3 target, float duration) {
  if (!t) return {};
  return TweenHandle(Tweener::Get().Add(Writing(
      NewVec(t, [t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, target, duration),
      detail::Writes::LocalScale)));
}
TweenHandle Tweens::Scale(Transform* t, float target, float duration) {
  return Scale(t, Vec3(target, target, target), duration);
}
TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  if (!onUpdate) return {};
  return TweenHandle(Tweener::Get().Add(NewFloat(nullptr, [from] { return from; }, std::move(onUpdate), to, duration)));
}
TweenHandle Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  if (!get || !set) return {};
  return TweenHandle(Tweener::Get().Add(NewFloat(nullptr, std::move(get), std::move(set), end, duration)));
}
TweenHandle Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  if (!get || !set) return {};
  return TweenHandle(Tweener::Get().Add(NewVec(nullptr, std::move(get), std::move(set), end, duration)));
}

int Tweens::KillAll(Object* target, bool complete) {
  if (!target) return 0;
  return Tweener::Get().KillAll(target, complete);
}
int Tweens::ActiveCount() { return Tweener::Get().ActiveCount(); }

}  // namespace eng
