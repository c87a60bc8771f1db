#pragma once
// Coroutine tasks resumed by the frame loop on the main thread.
//
//   Task<int> LoadCount() { co_await Delay(0.5f); co_return 3; }
//   Task<void> Run() { int n = co_await LoadCount(); ... }
//
// A Task starts at once (it runs until its first suspension inside the call), owns its coroutine
// frame and is move-only. Destroying a Task that has not finished destroys its frame: the task is
// cancelled and nothing will resume it. An exception escaping the body is kept and rethrown to the
// awaiter (or from Result()). A Task has at most one awaiter.
//
// Gotcha: a lambda coroutine does not copy its captures into the frame; the frame refers to the
// closure object, which is usually gone at the first suspension. Use captureless lambdas or free
// functions and pass what the body needs as parameters (parameters are copied into the frame).
// Gotcha (GCC 12): `co_await Awaiter{...}` on a braced temporary destroys it twice; await a named
// awaiter or one returned by a function instead.
//
// The scheduler (a frame system, order 300) resumes waiting tasks after the frame update, in the
// order they began to wait. Timed waits and NextFrame never resume in the frame they started.
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

class Component;
template <class T = void>
class Task;

namespace detail {

// Coroutine frames, liveness tokens and completion states come from per-size free lists (tasks
// belong to the main thread), so work started every physics step stops reaching the heap once
// the lists have warmed up. Under AddressSanitizer the listed blocks are poisoned past their link,
// so a use after free is still caught.
void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* p, std::size_t bytes) noexcept;

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() noexcept = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

// Liveness of one coroutine frame, shared with whatever may resume it later: a destroyed frame
// flips it, so the scheduler and completion sources skip the stale handle.
using FrameToken = std::shared_ptr<bool>;
inline FrameToken NewFrameToken() { return std::allocate_shared<bool>(BlockAllocator<bool>{}, true); }

struct TaskPromiseBase {
  static void* operator new(std::size_t bytes) { return AllocateBlock(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { FreeBlock(p, bytes); }

  FrameToken alive = NewFrameToken();
  std::coroutine_handle<> continuation;
  FrameToken continuationAlive;
  std::exception_ptr error;

  TaskPromiseBase() = default;
  TaskPromiseBase(const TaskPromiseBase&) = delete;
  TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
  ~TaskPromiseBase() { *alive = false; }

  std::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      TaskPromiseBase& p = h.promise();
      if (p.continuation && p.continuationAlive && *p.continuationAlive) return std::exchange(p.continuation, {});
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class P>
const FrameToken& TokenOf(std::coroutine_handle<P> h) {
  static_assert(std::is_base_of_v<TaskPromiseBase, P>, "engine awaitables are awaited from eng::Task coroutines");
  return h.promise().alive;
}

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U = T>
    requires std::convertible_to<U&&, T>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

// A condition polled once per frame by the scheduler; an exception from it goes to the awaiter.
struct PollState {
  std::function<bool()> condition;
  std::exception_ptr error;
};

// Scheduler entry points (task.cpp).
void ScheduleDelay(std::coroutine_handle<> h, FrameToken token, float seconds, bool unscaled);
void ScheduleNextFrame(std::coroutine_handle<> h, FrameToken token);
void SchedulePoll(std::coroutine_handle<> h, FrameToken token, PollState* poll);

struct Waiter {
  std::coroutine_handle<> handle;
  FrameToken alive;
};
using WaiterList = std::vector<Waiter, BlockAllocator<Waiter>>;
// Resumes the waiters of a completion source, inline, skipping destroyed frames.
void ResumeWaiters(WaiterList& waiters);
// The same for a source with a single waiter: no list to build.
void ResumeWaiter(const Waiter& waiter);

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() noexcept = default;
  explicit Task(Handle h) noexcept : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Release();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { Release(); }

  // False for a default-constructed or moved-from Task.
  bool valid() const noexcept { return static_cast<bool>(h_); }
  bool IsDone() const noexcept { return h_ && h_.done(); }
  bool HasError() const noexcept { return IsDone() && h_.promise().error != nullptr; }
  std::exception_ptr Error() const noexcept { return IsDone() ? h_.promise().error : nullptr; }

  // The value of a finished task (copied when T is copyable, else moved out); rethrows its error.
  // Throws std::logic_error when the task has not finished.
  T Result() {
    if (!IsDone()) throw std::logic_error("Task::Result read before the task finished");
    auto& p = h_.promise();
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) {
      if constexpr (std::is_copy_constructible_v<T>) {
        return *p.value;
      } else {
        return std::move(*p.value);
      }
    }
  }

  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> awaiting) noexcept {
      auto& p = h.promise();
      p.continuation = awaiting;
      p.continuationAlive = detail::TokenOf(awaiting);
    }
    T await_resume() {
      if (!h) throw std::logic_error("co_await on an empty Task");
      auto& p = h.promise();
      if (p.error) std::rethrow_exception(p.error);
      if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
  };
  // Awaiting a finished task does not suspend.
  Awaiter operator co_await() const& noexcept { return Awaiter{h_}; }
  Awaiter operator co_await() const&& noexcept { return Awaiter{h_}; }

 private:
  void Release() noexcept {
    if (h_) std::exchange(h_, {}).destroy();
  }
  Handle h_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// ------------------------------------------------------------------ awaitables

struct DelayAwaiter {
  float seconds;
  bool unscaled;
  bool await_ready() const noexcept { return !(seconds > 0); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ScheduleDelay(h, detail::TokenOf(h), seconds, unscaled);
  }
  void await_resume() const noexcept {}
};

// Waits in scaled game time: resumes on the first frame whose Time::time() is at or past the start
// plus seconds (never the frame it started in). Zero, negative or NaN does not suspend.
inline DelayAwaiter Delay(float seconds) { return {seconds, false}; }
// As Delay, in unscaled time.
inline DelayAwaiter DelayUnscaled(float seconds) { return {seconds, true}; }

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ScheduleNextFrame(h, detail::TokenOf(h));
  }
  void await_resume() const noexcept {}
};
// Resumes in the next frame's task pass (at most once per frame).
inline NextFrameAwaiter NextFrame() { return {}; }

struct WaitUntilAwaiter {
  detail::PollState poll;
  bool await_ready() { return !poll.condition || poll.condition(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SchedulePoll(h, detail::TokenOf(h), &poll);
  }
  void await_resume() {
    if (poll.error) std::rethrow_exception(poll.error);
  }
};
// Tested at once, then once per frame in the task pass; resumes when it holds.
inline WaitUntilAwaiter WaitUntil(std::function<bool()> condition) { return {{std::move(condition), nullptr}}; }

// ------------------------------------------------------------------ completion source

namespace detail {
template <class T>
struct PromiseState {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  WaiterList waiters;
};
template <>
struct PromiseState<void> {
  std::exception_ptr error;
  bool done = false;
  WaiterList waiters;
};

// What a completion source does whatever its value: the shared state, the error, the awaiters.
template <class T>
class PromiseCore {
 public:
  void SetError(std::exception_ptr e) {
    if (s_->done) return;
    s_->error = e ? e : std::make_exception_ptr(std::runtime_error("unknown error"));
    Finish();
  }
  bool IsDone() const { return s_->done; }
  bool HasError() const { return s_->done && s_->error != nullptr; }

  struct Awaiter {
    std::shared_ptr<PromiseState<T>> s;
    bool await_ready() const noexcept { return s->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      s->waiters.push_back({h, TokenOf(h)});
    }
    T await_resume() const {
      if (s->error) std::rethrow_exception(s->error);
      if constexpr (!std::is_void_v<T>) return *s->value;
    }
  };
  Awaiter operator co_await() const noexcept { return Awaiter{s_}; }
  // The same as a Task (for code that stores or passes it on).
  Task<T> Wait() const { return WaitOn(s_); }

 protected:
  PromiseCore() : s_(std::allocate_shared<PromiseState<T>>(BlockAllocator<PromiseState<T>>{})) {}
  void Finish() {
    auto keep = s_;
    keep->done = true;
    WaiterList w;
    w.swap(keep->waiters);
    ResumeWaiters(w);
  }
  std::shared_ptr<PromiseState<T>> s_;

 private:
  // A static coroutine holds the state itself, not a reference to the source.
  static Task<T> WaitOn(std::shared_ptr<PromiseState<T>> s) {
    Awaiter a{std::move(s)};
    if constexpr (std::is_void_v<T>) {
      co_await a;
    } else {
      co_return co_await a;
    }
  }
};
}  // namespace detail

// Completed later by engine code (an asset load, a panel opening). Copies share one state.
// Awaiters resume inline inside SetResult/SetError, on the caller's stack, possibly in the same
// frame; awaiting a completed source does not suspend. Only the first completion counts.
template <class T = void>
class Promise : public detail::PromiseCore<T> {
 public:
  void SetResult(T value) {
    if (this->s_->done) return;
    this->s_->value.emplace(std::move(value));
    this->Finish();
  }
};

template <>
class Promise<void> : public detail::PromiseCore<void> {
 public:
  void SetResult() {
    if (s_->done) return;
    Finish();
  }
};

// ------------------------------------------------------------------ detached work

// Keeps the task alive until it ends; an error is logged (Log::Error naming where and the error
// text) and never reaches the frame loop. The scheduler's reset drops it.
void FireAndForget(Task<void> task, std::string where);

namespace detail {
template <class T>
Task<void> Discard(Task<T> task) {
  co_await task;
}
}  // namespace detail

// The same for a task with a value (a preload): the value is dropped.
template <class T>
  requires(!std::is_void_v<T>)
void FireAndForget(Task<T> task, std::string where) {
  FireAndForget(detail::Discard(std::move(task)), std::move(where));
}

// A timed sequence bound to a component: it is stopped (its frame destroyed, never resumed again)
// once the owner's GameObject leaves the active hierarchy or the owner is destroyed, even if the
// object is shown again in the same frame. Errors are logged like FireAndForget's. An owner that is
// inactive already gets no sequence (a warning is logged).
void StartSequence(Component* owner, Task<void> task, std::string where);
// Stops every sequence of the owner (from inside one of them too: then as soon as it suspends).
void StopSequences(Component* owner);
// Sequences of the owner that are still running.
int SequenceCount(const Component* owner);
// Tasks kept alive by FireAndForget or StartSequence that have not ended.
int DetachedTaskCount();

}  // namespace eng
