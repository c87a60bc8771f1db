#pragma once
// Process-wide services created on first access.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace game {

// Remembers the services in creation order, so a test can tear the whole game down.
class SingletonRegistry {
 public:
  static void Track(std::function<void()> destroy) { Entries().push_back(std::move(destroy)); }
  // Test-only: destroys every service, newest first. The next access creates a fresh one.
  static void ResetAll() {
    auto& e = Entries();
    while (!e.empty()) {
      auto destroy = std::move(e.back());
      e.pop_back();
      destroy();
    }
  }

 private:
  static std::vector<std::function<void()>>& Entries() {
    static std::vector<std::function<void()>> e;
    return e;
  }
};

template <class T>
class Singleton {
 public:
  // The frame calls this many times: the created case stays small enough to inline everywhere.
  static T& Instance() {
    if (T* p = instance_.get()) [[likely]]
      return *p;
    return CreateInstance();
  }
  static bool Exists() { return instance_ != nullptr; }

 protected:
  Singleton() = default;

 private:
  [[gnu::noinline]] static T& CreateInstance() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!instance_) {
      // A constructor that throws leaves the service uncreated; the next access tries again.
      instance_.reset(new T());
      SingletonRegistry::Track([] { instance_.reset(); });
    }
    return *instance_;
  }

  static inline std::unique_ptr<T> instance_;
  static inline std::recursive_mutex lock_;
};

}  // namespace game
