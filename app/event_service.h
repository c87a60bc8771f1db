#pragma once
// The in-process event bus: named events, listeners called synchronously in registration order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "app/events.h"
#include "app/singleton.h"
#include "engine/listeners.h"
#include "engine/subscription.h"

namespace game {

namespace detail {
template <class F>
struct CallableArgs : CallableArgs<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...) const> {
  using Fn = std::function<void(A...)>;
};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...)> {
  using Fn = std::function<void(A...)>;
};
template <class R, class... A>
struct CallableArgs<R (*)(A...)> {
  using Fn = std::function<void(A...)>;
};
}  // namespace detail

class EventService : public Singleton<EventService> {
 public:
  // A listener is identified by its target object and its operation name, as a delegate would be.
  // Returns the registration's id, unique in the process (0 when nothing was added: another
  // argument kind, or an empty function).
  template <class... Args>
  uint64_t AddEventListening(std::string_view name, const void* target, std::string op,
                             std::function<void(Args...)> fn) {
    const std::type_index kind = KindOf<Args...>();
    auto it = eventCenter_.find(name);
    if (it == eventCenter_.end()) {
      Holder h{kind, std::make_shared<Channel<Args...>>(),
               [](const void* p) { return static_cast<const Channel<Args...>*>(p)->listeners.Count(); }};
      it = eventCenter_.emplace(std::string(name), std::move(h)).first;
    } else if (it->second.kind != kind) {
      KindMismatch(name, "registration");
      return 0;
    }
    auto& channel = *static_cast<Channel<Args...>*>(it->second.channel.get());
    const int listener = channel.listeners.Add(std::move(fn));
    if (listener == 0) return 0;
    const uint64_t id = ++lastId_;
    channel.registrations.push_back({target, std::move(op), listener, id});
    return id;
  }
  // Deduces the argument kind from a lambda or function.
  template <class F>
  void Listen(std::string_view name, const void* target, std::string op, F&& f) {
    typename detail::CallableArgs<std::decay_t<F>>::Fn fn(std::forward<F>(f));
    AddEventListening(name, target, std::move(op), std::move(fn));
  }

  // Listen, held by the returned handle: resetting or destroying the handle removes exactly this
  // registration (not another one of the same target and operation), and nothing when the bus has
  // been reset meanwhile. Keep the handle in the listening object.
  template <class F>
  [[nodiscard]] eng::Subscription Subscribe(std::string_view name, const void* target, std::string op, F&& f) {
    using Fn = typename detail::CallableArgs<std::decay_t<F>>::Fn;
    return Hold(name, target, op, static_cast<Fn*>(nullptr), std::forward<F>(f));
  }

  // Raises the event with exactly these argument types. A listener's exception reaches the caller
  // and the listeners after it are not called.
  template <class... Args>
  void CallEvent(std::string_view name, Args... args) {
    auto it = eventCenter_.find(name);
    if (it == eventCenter_.end()) return;
    if (it->second.kind != KindOf<Args...>()) {
      KindMismatch(name, "raise");
      return;
    }
    // The list calls the listeners registered when the raise began, also when one of them resets
    // the bus.
    static_cast<const Channel<Args...>*>(it->second.channel.get())->listeners.Invoke(args...);
  }

  // Removes the last-added registration of (target, op) under the name, for the kind given.
  template <class... Args>
  void RemoveEvent(std::string_view name, const void* target, std::string_view op) {
    Channel<Args...>* channel = Find<Args...>(name);
    if (!channel) return;
    auto& regs = channel->registrations;
    for (size_t i = regs.size(); i-- > 0;) {
      if (regs[i].target == target && regs[i].op == op) {
        channel->Drop(i);
        return;
      }
    }
  }

  bool HasEntry(std::string_view name) const { return eventCenter_.find(name) != eventCenter_.end(); }
  size_t ListenerCount(std::string_view name) const;

 private:
  template <class F, class... Args>
  eng::Subscription Hold(std::string_view name, const void* target, std::string op, std::function<void(Args...)>*,
                         F&& f) {
    const uint64_t id =
        AddEventListening<Args...>(name, target, std::move(op), std::function<void(Args...)>(std::forward<F>(f)));
    if (id == 0) return {};
    return eng::Subscription([key = std::string(name), id] {
      if (Exists()) Instance().template RemoveById<Args...>(key, id);
    });
  }
  // Removes the registration with this id (what a subscription handle does).
  template <class... Args>
  void RemoveById(std::string_view name, uint64_t id) {
    Channel<Args...>* channel = Find<Args...>(name);
    if (!channel) return;
    auto& regs = channel->registrations;
    for (size_t i = 0; i < regs.size(); ++i) {
      if (regs[i].id == id) {
        channel->Drop(i);
        return;
      }
    }
  }

  // One name's listeners, with who registered each (for RemoveEvent), in registration order.
  struct Registration {
    const void* target;
    std::string op;
    int listener;  // the id in the list
    uint64_t id;   // unique in the process
  };
  template <class... Args>
  struct Channel {
    eng::Listeners<Args...> listeners;
    std::vector<Registration> registrations;
    void Drop(size_t i) {
      listeners.Remove(registrations[i].listener);
      registrations.erase(registrations.begin() + static_cast<long>(i));
    }
  };
  struct Holder {
    std::type_index kind;
    std::shared_ptr<void> channel;
    size_t (*count)(const void*) = nullptr;
  };
  template <class... Args>
  Channel<Args...>* Find(std::string_view name) {
    auto it = eventCenter_.find(name);
    if (it == eventCenter_.end() || it->second.kind != KindOf<Args...>()) return nullptr;
    return static_cast<Channel<Args...>*>(it->second.channel.get());
  }
  template <class... Args>
  static std::type_index KindOf() {
    return std::type_index(typeid(void (*)(std::decay_t<Args>...)));
  }
  static void KindMismatch(std::string_view name, const char* what);

  std::map<std::string, Holder, std::less<>> eventCenter_;
  static inline uint64_t lastId_ = 0;
};

}  // namespace game
