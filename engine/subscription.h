#pragma once
// A listener registration held as a value: resetting it, or destroying what holds it (a
// component, a panel, a system), removes the listener once. Move-only; a moved-from or default
// handle removes nothing. The remover must stay safe to call while the service it removes from
// is gone (it checks, the handle does not know the service).
#include <functional>
#include <utility>

namespace eng {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> remove) : remove_(std::move(remove)) {}
  Subscription(Subscription&& o) noexcept : remove_(std::exchange(o.remove_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      remove_ = std::exchange(o.remove_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Removes the listener now (nothing when already removed).
  void Reset() {
    if (auto f = std::exchange(remove_, nullptr)) f();
  }
  bool active() const { return static_cast<bool>(remove_); }
  explicit operator bool() const { return active(); }

 private:
  std::function<void()> remove_;
};

}  // namespace eng
