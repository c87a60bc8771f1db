#pragma once
// A listener list. Invoke calls the listeners registered when it began, in order: one added
// during the call waits for the next Invoke, one removed during it still runs this time. The
// call is safe when a listener destroys the object owning the list. A listener's exception
// leaves Invoke (the remaining listeners do not run).
#include <functional>
#include <memory>
#include <vector>

#include "engine/subscription.h"

namespace eng {

template <class... Args>
class Listeners {
 public:
  using Fn = std::function<void(Args...)>;
  // Returns an id for Remove (0 for an empty function, which is not added).
  int Add(Fn fn) {
    if (!fn) return 0;
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    const int id = next_id_++;
    next->push_back({id, std::move(fn)});
    list_ = std::move(next);
    return id;
  }
  bool Remove(int id) {
    if (!list_) return false;
    auto next = std::make_shared<List>();
    next->reserve(list_->size());
    for (const auto& e : *list_)
      if (e.id != id) next->push_back(e);
    const bool removed = next->size() != list_->size();
    if (removed) list_ = std::move(next);
    return removed;
  }
  void Clear() { list_.reset(); }
  size_t Count() const { return list_ ? list_->size() : 0; }
  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = list_;
    if (!snapshot) return;
    for (const auto& e : *snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Fn fn;
  };
  using List = std::vector<Entry>;
  std::shared_ptr<const List> list_;
  int next_id_ = 1;
};

// A listener on a list inside an object held by shared_ptr (a data record), held by the returned
// handle: resetting or destroying the handle removes exactly this listener, and nothing once the
// object is gone. A null object or an empty function adds nothing and gives an empty handle.
//
//   changeListener_ = eng::Subscribe(stallData, &StallData::onChanged, eng::WhileAlive(this, &AStallsObject::UpdateShow));
template <class Owner, class... Args>
[[nodiscard]] Subscription Subscribe(const std::shared_ptr<Owner>& owner, Listeners<Args...> Owner::*list,
                                     typename Listeners<Args...>::Fn fn) {
  if (!owner) return {};
  const int id = ((*owner).*list).Add(std::move(fn));
  if (id == 0) return {};
  return Subscription([weak = std::weak_ptr<Owner>(owner), list, id] {
    if (auto o = weak.lock()) ((*o).*list).Remove(id);
  });
}

}  // namespace eng
