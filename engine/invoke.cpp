#include "engine/invoke.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/time.h"

namespace eng {
namespace {

constexpr double kTimeSlack = 1e-5;  // float frame times summed into a double

struct Invocation {
  // What every frame's pass reads of an entry not yet due comes first.
  double due = 0;
  bool dead = false;
  bool repeat = false;
  Fresh<Component> owner;  // null once destroyed or hidden since the entry was added
  const Component* raw = nullptr;  // identity for cancel, also after the owner is gone
  double rate = 0;
  std::string name;
  std::function<void()> fn;
};

class Invoker final : public FrameSystem {
 public:
  static Invoker& Get() {
    static Invoker s;
    return s;
  }
  Invoker() {
    entries_.reserve(64);
    Application::Get().Register(this);
  }
  ~Invoker() override { Application::Get().Unregister(this); }

  int Order() const override { return 100; }
  void Reset() override {
    entries_.clear();
    last_frame_ = -1;
    seen_life_ = ~uint64_t{0};
  }

  void Add(Component* c, std::string name, float delay, double rate, bool repeat, std::function<void()> fn) {
    if (!c || !c->IsAlive() || !fn) return;
    GameObject* go = c->gameObject();
    if (!go || !go->activeInHierarchy() || go->destroyPending() || c->destroyPending()) return;
    Invocation e;
    e.owner = Fresh<Component>::UntilHidden(c);
    e.raw = c;
    e.name = std::move(name);
    e.fn = std::move(fn);
    e.due = Time::state().time + std::max(0.0, static_cast<double>(delay));
    e.rate = rate;
    e.repeat = repeat;
    entries_.push_back(std::move(e));
  }

  void Cancel(const Component* c, const std::string_view* name) {
    for (auto& e : entries_)
      if (e.raw == c && (!name || e.name == *name)) e.dead = true;
  }

  bool Pending(const Component* c, const std::string_view* name) const {
    for (auto& e : entries_)
      if (!e.dead && e.raw == c && (!name || e.name == *name) && !Stale(e)) return true;
    return false;
  }

  void AfterUpdate() override {
    const int64_t frame = Time::frameCount();
    if (frame == last_frame_) return;
    last_frame_ = frame;
    const double now = Time::state().time;
    // Once stale, an entry stays so (its owner went or is going, or its object left the active
    // hierarchy, which moves its deactivation count for good), and only a destruction, a mark for
    // it or a deactivation makes one stale, each moving the life epoch. So an entry not yet due
    // is looked at only after the epoch moved (for its memory); one due always is.
    const uint64_t life = Object::lifeEpoch();
    const bool lifeMoved = life != seen_life_;
    seen_life_ = life;  // a callback moving it now has the next pass look at every entry
    bool anyDead = false;
    // Entries added by callbacks wait for the next pass; indices survive the vector growing.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      if (entries_[i].dead) {
        anyDead = true;
        continue;
      }
      const bool due = now + kTimeSlack >= entries_[i].due;
      if ((due || lifeMoved || Object::lifeEpoch() != life) && Stale(entries_[i])) {
        entries_[i].dead = true;
        anyDead = true;
        continue;
      }
      if (!due) continue;
      while (now + kTimeSlack >= entries_[i].due) {
        if (!entries_[i].repeat) entries_[i].dead = true;
        // The callback may grow the vector, so it runs from a local.
        std::function<void()> fn = std::move(entries_[i].fn);
        try {
          fn();
        } catch (const std::exception& e) {
          Application::ReportException(Where(entries_[i]), e);
        } catch (...) {
          Log::Error("unhandled exception in " + Where(entries_[i]) + ": unknown error");
        }
        Invocation& e = entries_[i];
        if (e.dead) {
          anyDead = true;
          break;
        }
        e.fn = std::move(fn);
        if (Stale(e)) {
          e.dead = true;
          anyDead = true;
          break;
        }
        e.due += e.rate;
      }
    }
    if (anyDead) std::erase_if(entries_, [](const Invocation& e) { return e.dead; });
  }

 private:
  static bool Stale(const Invocation& e) {
    const Component* c = e.owner.get();
    if (!c || c->destroyPending()) return true;
    const GameObject* go = c->gameObject();
    return !go || go->destroyPending() || !go->activeInHierarchy();
  }
  static std::string Where(const Invocation& e) {
    const Component* c = e.owner.get();
    return std::string(c ? c->TypeName() : "Component") + "." + e.name;
  }

  std::vector<Invocation> entries_;
  int64_t last_frame_ = -1;
  uint64_t seen_life_ = ~uint64_t{0};  // Object::lifeEpoch() at the start of the last pass
};

}  // namespace

void Invoke(Component* c, std::string name, float delay, std::function<void()> fn) {
  Invoker::Get().Add(c, std::move(name), delay, 0, false, std::move(fn));
}

void InvokeRepeating(Component* c, std::string name, float delay, float rate, std::function<void()> fn) {
  if (!(rate > 0)) {
    Log::Warning("InvokeRepeating " + name + ": the rate must be positive; calling once");
    Invoke(c, std::move(name), delay, std::move(fn));
    return;
  }
  Invoker::Get().Add(c, std::move(name), delay, rate, true, std::move(fn));
}

void CancelInvoke(Component* c) { Invoker::Get().Cancel(c, nullptr); }
void CancelInvoke(Component* c, std::string_view name) { Invoker::Get().Cancel(c, &name); }
bool IsInvoking(Component* c, std::string_view name) { return Invoker::Get().Pending(c, &name); }
bool IsInvoking(Component* c) { return Invoker::Get().Pending(c, nullptr); }

}  // namespace eng
