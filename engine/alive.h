#pragma once
// Callbacks bound to an object that may be gone: the one guard for button listeners, event
// listeners, tween and animation callbacks and ad results. The callback holds a Ref to the
// object (its generation slot) and calls the method only while the object lives; after it is
// destroyed the call does nothing. Invocations and sequences check their owner the same way.
//
//   button->onClick.AddListener(eng::WhileAlive(this, &LoginPanel::OnStartGameButtonBeClick));
//   b->onClick.AddListener(eng::WhileAlive(this, &WelfarePopup::TakeMilestone, i));
#include <utility>

#include "engine/object.h"

namespace eng {

// Takes the method's own arguments when called.
template <class T, class C, class R, class... P>
auto WhileAlive(T* obj, R (C::*method)(P...)) {
  static_assert(std::is_base_of_v<C, T>, "the method belongs to the object");
  return [ref = Ref<T>(obj), method](P... args) {
    if (T* p = ref.get()) (p->*method)(std::forward<P>(args)...);
  };
}

// Binds the arguments now (copied); the callback takes none.
template <class T, class C, class R, class... P, class... B>
  requires(sizeof...(B) > 0)
auto WhileAlive(T* obj, R (C::*method)(P...), B... bound) {
  static_assert(std::is_base_of_v<C, T>, "the method belongs to the object");
  return [ref = Ref<T>(obj), method, bound...] {
    if (T* p = ref.get()) (p->*method)(bound...);
  };
}

}  // namespace eng
