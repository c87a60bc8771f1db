#pragma once
// "Is this still the current one" after an await: the one guard for a step that may have been
// overtaken while it waited (an image arriving after a newer SetData, a rebuild begun after this
// one, a row hidden or pooled meanwhile, its owner destroyed).
//
// The owner keeps a Staleness and bumps it whenever it redraws; a stamp taken before the await
// holds afterwards only while the owner lives, the guard has not been bumped since, and (for a
// guard that watches hides) the owner's object has not left the active hierarchy since.
//
//   eng::Staleness redraws_{eng::Stale::OnBumpOrHide};
//   eng::FireAndForget(ApplyArt(redraws_.Renew(this), path), "Row.SetData");
//   static eng::Task<void> ApplyArt(eng::Fresh<Row> self, std::string path) {
//     auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
//     if (!self) co_return;  // destroyed, redrawn or hidden meanwhile
//     self->image->SetSprite(sprite);
//   }
#include <cstdint>
#include <type_traits>

#include "engine/object.h"

namespace eng {

// What makes a stamp stale besides its owner's destruction.
enum class Stale : uint8_t {
  OnBump,        // a bump of the guard (a redraw)
  OnBumpOrHide,  // a bump, or the owner's object leaving the active hierarchy (hidden, pooled)
};

template <class T>
class Fresh;

// The owner's count of redraws. Owners that are no engine object (kept by shared_ptr) take a Mark
// and ask Holds while they know themselves alive.
class Staleness {
 public:
  using Mark = uint32_t;
  explicit Staleness(Stale when = Stale::OnBump) : when_(when) {}
  Staleness(const Staleness&) = delete;
  Staleness& operator=(const Staleness&) = delete;

  // Every stamp taken before is stale from now on.
  void Bump() { ++count_; }
  Mark mark() const { return count_; }
  // Bumps, and gives the mark of the new state.
  Mark Next() {
    Bump();
    return count_;
  }
  bool Holds(Mark m) const { return m == count_; }

  // A stamp of the owner as it stands; Renew bumps first (a redraw that supersedes the earlier ones).
  template <class T>
  Fresh<T> Stamp(T* owner) const {
    return Fresh<T>(owner, this);
  }
  template <class T>
  Fresh<T> Renew(T* owner) {
    Bump();
    return Stamp(owner);
  }

 private:
  friend class Current;
  uint32_t count_ = 0;
  Stale when_;
};

// A stamp of whatever owner, for a callee that only asks whether to go on (a build's steps).
// A default one never holds.
class Current {
 public:
  Current() = default;
  bool holds() const {
    if (!owner_) return false;
    if (guard_ && guard_->count_ != count_) return false;
    return !object_ || object_->deactivationCount() == deactivations_;
  }
  explicit operator bool() const { return holds(); }

 protected:
  // The owner's object when the stamp watches hides: the owner itself, or a component's object.
  template <class T>
  static const GameObject* ObjectOf(T* owner) {
    if constexpr (std::is_base_of_v<GameObject, T>) {
      return owner;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      return owner ? owner->gameObject() : nullptr;
    } else {
      return nullptr;
    }
  }
  template <class T>
  void Take(T* owner, const Staleness* guard, bool hides) {
    owner_ = owner;
    if (!owner_) return;
    guard_ = guard;
    count_ = guard ? guard->count_ : 0;
    if (hides) {
      object_ = ObjectOf(owner);
      deactivations_ = object_ ? object_->deactivationCount() : 0;
    }
  }
  static bool Hides(const Staleness* guard) { return guard && guard->when_ == Stale::OnBumpOrHide; }

 private:
  Ref<Object> owner_;
  const Staleness* guard_ = nullptr;    // lives as long as the owner
  const GameObject* object_ = nullptr;  // outlives the owner's component
  uint32_t count_ = 0;
  uint32_t deactivations_ = 0;
};

// A stamp that reads as the owner while it holds and as null once stale.
template <class T>
class Fresh : public Current {
 public:
  Fresh() = default;
  // Held while the owner lives and has not left the active hierarchy since (no guard).
  static Fresh UntilHidden(T* owner) {
    Fresh f;
    f.Take(owner, nullptr, true);
    f.ptr_ = owner;
    return f;
  }

  T* get() const { return holds() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

 private:
  friend class Staleness;
  Fresh(T* owner, const Staleness* guard) : ptr_(owner) {
    static_assert(std::is_base_of_v<Object, T>, "a stamp's owner is an engine object");
    Take(owner, guard, Hides(guard));
  }
  T* ptr_ = nullptr;
};

}  // namespace eng
