#include "engine/task.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/app.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/time.h"

namespace eng {

namespace detail {
namespace {
#if defined(__SANITIZE_ADDRESS__)
// Blocks waiting in a list are poisoned past their link, so a use after free is still caught
// and the leak checker still follows the list.
void Poison(void* p, std::size_t n) {
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), n - sizeof(void*));
}
void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif
constexpr std::size_t kGranule = 64;
constexpr std::size_t kLargestPooled = 4096;
struct FreeBlockNode {
  FreeBlockNode* next;
};
// Tasks live on the main thread only (the frame loop resumes them). Trivially destructible on
// purpose: blocks still in use at exit are freed into it later.
struct BlockLists {
  FreeBlockNode* heads[kLargestPooled / kGranule];
};
BlockLists g_blocks{};
}  // namespace

void* AllocateBlock(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestPooled) return ::operator new(bytes);
  const std::size_t cls = (bytes - 1) / kGranule;
  if (FreeBlockNode* f = g_blocks.heads[cls]) {
    Unpoison(f, (cls + 1) * kGranule);
    g_blocks.heads[cls] = f->next;
    return f;
  }
  return ::operator new((cls + 1) * kGranule);
}

void FreeBlock(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0 || bytes > kLargestPooled) {
    ::operator delete(p);
    return;
  }
  const std::size_t cls = (bytes - 1) / kGranule;
  auto* f = static_cast<FreeBlockNode*>(p);
  f->next = g_blocks.heads[cls];
  g_blocks.heads[cls] = f;
  Poison(f, (cls + 1) * kGranule);
}
}  // namespace detail

namespace {

// Frame times are floats summed into doubles; a little slack keeps a 0.7 s wait over 0.7 s frames
// from losing a frame to rounding.
constexpr double kTimeSlack = 1e-5;

enum class WaitKind : uint8_t { Scaled, Unscaled, NextFrame, Poll };

struct WaitEntry {
  std::coroutine_handle<> handle;
  detail::FrameToken alive;
  double due = 0;
  int64_t frame = 0;  // the frame it began to wait in: never resumed in that one
  detail::PollState* poll = nullptr;
  WaitKind kind = WaitKind::NextFrame;
};

class Scheduler;

// One task kept alive by the scheduler, through a wrapper coroutine that logs its error.
struct DetachedRecord {
  Scheduler* scheduler = nullptr;
  std::coroutine_handle<> frame;  // the wrapper; null once it ended or was destroyed
  Fresh<Component> owner;  // sequences only: null once destroyed or hidden since the start
  const Component* ownerRaw = nullptr;
  bool stopRequested = false;
};

struct Detached {
  struct promise_type : detail::TaskPromiseBase {
    DetachedRecord* record = nullptr;
    Detached get_return_object() noexcept { return Detached{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
    ~promise_type();
  };
  std::coroutine_handle<promise_type> handle;
};

void ReportError(const std::exception_ptr& error, const std::string& where) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Application::ReportException(where, e);
  } catch (...) {
    Log::Error("unhandled exception in " + where + ": unknown error");
  }
}

Detached RunDetached(Task<void> task, std::string where) {
  try {
    co_await task;
  } catch (...) {
    ReportError(std::current_exception(), where);
  }
}

class Scheduler final : public FrameSystem {
 public:
  static Scheduler& Get() {
    static Scheduler s;
    return s;
  }

  Scheduler() {
    waits_.reserve(64);
    ready_.reserve(64);
    Application::Get().Register(this);
  }
  ~Scheduler() override {
    DropAll();
    Application::Get().Unregister(this);
  }

  int Order() const override { return 300; }
  void Reset() override {
    DropAll();
    last_frame_ = -1;
  }

  void AfterUpdate() override {
    const int64_t frame = Time::frameCount();
    if (frame == last_frame_) return;  // a system registered mid-frame must not run us twice
    last_frame_ = frame;
    SafePoint();

    const auto& ts = Time::state();
    const double now = ts.time, nowUnscaled = ts.unscaledTime;
    // Due entries move out first, so a task that waits again while resumed waits for a later frame.
    const size_t n = waits_.size();
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
      WaitEntry e = std::move(waits_[r]);
      if (!*e.alive) continue;
      bool ready = false;
      if (e.frame < frame) {
        switch (e.kind) {
          case WaitKind::Scaled: ready = now + kTimeSlack >= e.due; break;
          case WaitKind::Unscaled: ready = nowUnscaled + kTimeSlack >= e.due; break;
          case WaitKind::NextFrame: ready = true; break;
          case WaitKind::Poll:
            try {
              ready = e.poll->condition();
            } catch (...) {
              if (*e.alive) e.poll->error = std::current_exception();
              ready = true;
            }
            if (!*e.alive) continue;  // the condition ended its own task
            break;
        }
      }
      if (ready) {
        ready_.push_back(std::move(e));
      } else {
        waits_[w++] = std::move(e);
      }
    }
    for (size_t r = n; r < waits_.size(); ++r) waits_[w++] = std::move(waits_[r]);  // added by conditions
    waits_.erase(waits_.begin() + static_cast<std::ptrdiff_t>(w), waits_.end());

    for (size_t i = 0; i < ready_.size(); ++i)
      if (*ready_[i].alive) Resume(ready_[i].handle);
    ready_.clear();
    // Ended tasks leave their lists once a frame, not after every resumption.
    if (ended_) {
      ended_ = false;
      Recycle(sequences_);
      Recycle(detached_);
    }
  }

  void AddWait(WaitEntry e) { waits_.push_back(std::move(e)); }

  void ResumeWaiters(detail::WaiterList& waiters) {
    if (depth_ == 0) SafePoint();  // a stale sequence must not resume from a completion
    for (auto& x : waiters)
      if (x.alive && *x.alive) Resume(x.handle);
  }
  void ResumeWaiter(const detail::Waiter& x) {
    if (depth_ == 0) SafePoint();
    if (x.alive && *x.alive) Resume(x.handle);
  }

  void Detach(Task<void> task, std::string where, Component* owner, bool sequence) {
    if (!task.valid()) return;
    if (sequence) {
      GameObject* go = owner && owner->IsAlive() ? owner->gameObject() : nullptr;
      if (!go || owner->destroyPending() || go->destroyPending() || !go->activeInHierarchy()) {
        Log::Warning("sequence " + where + " not started: its owner is inactive or destroyed");
        return;
      }
    }
    if (task.IsDone()) {
      if (task.HasError()) ReportError(task.Error(), where);
      return;
    }
    auto rec = NewRecord();
    rec->scheduler = this;
    if (sequence) {
      rec->owner = Fresh<Component>::UntilHidden(owner);
      rec->ownerRaw = owner;
    }
    Detached d = RunDetached(std::move(task), std::move(where));
    d.handle.promise().record = rec.get();
    rec->frame = d.handle;
    (sequence ? sequences_ : detached_).push_back(std::move(rec));
    Resume(d.handle);  // runs up to its wait on the (unfinished) task
  }

  void Stop(const Component* owner) {
    for (auto& r : sequences_)
      if (r->frame && r->ownerRaw == owner) r->stopRequested = true;
    scan_sequences_ = true;
    if (depth_ == 0) SafePoint();
  }

  int SequenceCount(const Component* owner) const {
    int n = 0;
    for (auto& r : sequences_)
      if (r->frame && r->ownerRaw == owner && !r->stopRequested) ++n;
    return n;
  }
  int DetachedCount() const {
    int n = 0;
    for (auto& r : sequences_) n += r->frame ? 1 : 0;
    for (auto& r : detached_) n += r->frame ? 1 : 0;
    return n;
  }

  void MarkEnded() { ended_ = true; }

 private:
  void Resume(std::coroutine_handle<> h) {
    ++depth_;
    h.resume();
    --depth_;
    if (depth_ == 0) SafePoint();
  }

  static bool Stale(const DetachedRecord& r) {
    if (r.stopRequested) return true;
    const Component* c = r.owner.get();
    if (!c || c->destroyPending()) return true;
    const GameObject* go = c->gameObject();
    return !go || go->destroyPending() || !go->activeInHierarchy();
  }

  // Runs only while no coroutine of ours is on the stack: stops stale sequences.
  void SafePoint() {
    if (in_safe_point_) return;
    in_safe_point_ = true;
    // A sequence turns stale only through a stop request or an object's death, destruction mark
    // or deactivation, and each of those moves the life epoch: without one, nothing to look at.
    const uint64_t epoch = Object::lifeEpoch();
    const bool scan = scan_sequences_ || epoch != scanned_epoch_;
    scan_sequences_ = false;
    scanned_epoch_ = epoch;
    for (size_t i = 0; scan && i < sequences_.size(); ++i) {
      DetachedRecord& r = *sequences_[i];
      if (r.frame && Stale(r)) {
        auto f = r.frame;
        ++depth_;
        f.destroy();  // the wrapper's promise clears r.frame
        --depth_;
      }
    }
    in_safe_point_ = false;
  }

  // Records of ended tasks are kept for the next ones (in order, like erase_if).
  void Recycle(std::vector<std::unique_ptr<DetachedRecord>>& list) {
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->frame) {
        if (w != i) list[w] = std::move(list[i]);
        ++w;
      } else {
        spare_.push_back(std::move(list[i]));
      }
    }
    list.resize(w);
  }
  std::unique_ptr<DetachedRecord> NewRecord() {
    if (spare_.empty()) return std::make_unique<DetachedRecord>();
    auto r = std::move(spare_.back());
    spare_.pop_back();
    *r = DetachedRecord{};
    return r;
  }

  void DropAll() {
    ++depth_;
    while (!sequences_.empty() || !detached_.empty()) {
      auto a = std::move(sequences_);
      auto b = std::move(detached_);
      sequences_.clear();
      detached_.clear();
      for (auto* list : {&a, &b})
        for (auto& r : *list)
          if (r->frame) r->frame.destroy();
    }
    --depth_;
    waits_.clear();
    ready_.clear();
    ended_ = false;
    scan_sequences_ = true;
  }

  std::vector<WaitEntry> waits_;
  std::vector<WaitEntry> ready_;
  std::vector<std::unique_ptr<DetachedRecord>> sequences_;
  std::vector<std::unique_ptr<DetachedRecord>> detached_;
  std::vector<std::unique_ptr<DetachedRecord>> spare_;
  int depth_ = 0;
  int64_t last_frame_ = -1;
  bool in_safe_point_ = false;
  bool ended_ = false;
  bool scan_sequences_ = true;
  uint64_t scanned_epoch_ = 0;
};

Detached::promise_type::~promise_type() {
  if (record) {
    record->frame = {};
    record->scheduler->MarkEnded();
  }
}

}  // namespace

namespace detail {

void ScheduleDelay(std::coroutine_handle<> h, FrameToken token, float seconds, bool unscaled) {
  const auto& ts = Time::state();
  WaitEntry e;
  e.handle = h;
  e.alive = std::move(token);
  e.due = (unscaled ? ts.unscaledTime : ts.time) + static_cast<double>(seconds);
  e.frame = ts.frames;
  e.kind = unscaled ? WaitKind::Unscaled : WaitKind::Scaled;
  Scheduler::Get().AddWait(std::move(e));
}

void ScheduleNextFrame(std::coroutine_handle<> h, FrameToken token) {
  WaitEntry e;
  e.handle = h;
  e.alive = std::move(token);
  e.frame = Time::frameCount();
  e.kind = WaitKind::NextFrame;
  Scheduler::Get().AddWait(std::move(e));
}

void SchedulePoll(std::coroutine_handle<> h, FrameToken token, PollState* poll) {
  WaitEntry e;
  e.handle = h;
  e.alive = std::move(token);
  e.frame = Time::frameCount();
  e.poll = poll;
  e.kind = WaitKind::Poll;
  Scheduler::Get().AddWait(std::move(e));
}

void ResumeWaiters(WaiterList& waiters) { Scheduler::Get().ResumeWaiters(waiters); }
void ResumeWaiter(const Waiter& waiter) { Scheduler::Get().ResumeWaiter(waiter); }

}  // namespace detail

void FireAndForget(Task<void> task, std::string where) {
  Scheduler::Get().Detach(std::move(task), std::move(where), nullptr, false);
}

void StartSequence(Component* owner, Task<void> task, std::string where) {
  Scheduler::Get().Detach(std::move(task), std::move(where), owner, true);
}

void StopSequences(Component* owner) { Scheduler::Get().Stop(owner); }

int SequenceCount(const Component* owner) { return Scheduler::Get().SequenceCount(owner); }

int DetachedTaskCount() { return Scheduler::Get().DetachedCount(); }

}  // namespace eng
