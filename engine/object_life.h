#pragma once
// Objects and their liveness: the base of everything that can be destroyed, and Ref, the
// non-owning handle that reads as null once its object is gone.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

namespace detail {
// Each object's liveness as a generation in one table: a Ref keeps its object's slot and the
// generation it saw, and reads as null once that slot moved on. Hundreds of Refs are read every
// frame, and one load from this small table replaces a look at a counter allocated apart from
// everything else. Constant-initialised, so it outlives every object.
struct LiveSlots {
  static constexpr uint32_t kNone = ~uint32_t{0};  // an object's slot once its life ended
  std::vector<uint32_t> generation;
  std::vector<uint32_t> unused;
  uint32_t Take() {
    if (unused.empty()) {
      generation.push_back(1);
      return static_cast<uint32_t>(generation.size() - 1);
    }
    const uint32_t s = unused.back();
    unused.pop_back();
    return s;
  }
  // The slot's object is gone: its Refs read as null, and the slot may serve a new object (whose
  // Refs see the moved generation, never one of the old object's).
  void Release(uint32_t s) {
    ++generation[s];
    unused.push_back(s);
  }
};
inline LiveSlots g_live_slots;
}  // namespace detail

// Base of everything that can be destroyed: its liveness is its generation slot, which Ref<T> reads.
class Object {
 public:
  Object() : slot_(detail::g_live_slots.Take()) {}
  virtual ~Object() {
    ++life_epoch_;
    if (slot_ != detail::LiveSlots::kNone) detail::g_live_slots.Release(slot_);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return slot_ != detail::LiveSlots::kNone; }

  // Deferred: the object goes at the end of the current frame (at once when no frame runs).
  // Safe on an object already destroyed or pending.
  static void Destroy(Object* obj);
  static void DestroyImmediate(Object* obj);

  // Moves whenever an object is destroyed or marked for it, or a GameObject leaves the active
  // hierarchy: code that keeps "still alive and active" answers looks again only when it moved.
  static uint64_t lifeEpoch() { return life_epoch_; }
  static void BumpLifeEpoch() { ++life_epoch_; }

 protected:
  // The object's life ends before its memory goes (OnDestroy has run): its Refs read as null.
  void EndLife() {
    if (slot_ != detail::LiveSlots::kNone) detail::g_live_slots.Release(slot_);
    slot_ = detail::LiveSlots::kNone;
    ++life_epoch_;
  }

 private:
  template <class T>
  friend class Ref;
  static inline uint64_t life_epoch_ = 0;
  uint32_t slot_;
};

// A non-owning handle that reads as null once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  Ref& operator=(T* p) { Reset(p); return *this; }
  void Reset(T* p = nullptr) {
    const Object* o = p;
    ptr_ = o && o->IsAlive() ? p : nullptr;
    slot_ = ptr_ ? o->slot_ : 0;
    generation_ = ptr_ ? detail::g_live_slots.generation[slot_] : 0;
  }
  T* get() const { return ptr_ && detail::g_live_slots.generation[slot_] == generation_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0, generation_ = 0;
};

}  // namespace eng
