/*
 * Carries a component through enable, start, pause and disable, and keeps its owner's subtree
 * counts in step. ComputePassBits fills pass_bits_ from the overridden callbacks; later
 * transitions compare subtreeBits before and after the change and hand only the difference to
 * AdjustSubtree. The awake, enable, disable and start steps set their flag before the callback
 * runs, so a nested call to the same step returns at once.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/layer_clock.h"

namespace eng {

// A component destroyed with its object still counts as a stay receiver until here.
Component::~Component() {
  if (stay_counted_) --detail::g_trigger_stay_receivers;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Runs before the active check, so a change on an inactive object is noted too; only the
  // lifecycle steps below need an active hierarchy.
  if (owner_) owner_->NoteChangeForParent();
  if (!owner_ || !owner_->activeInHierarchy()) return;
  if (e) {
    InternalAwake();
    InternalEnable();
  } else {
    InternalDisable();
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::InternalAwake() {
  if (awoken_) return;
  awoken_ = true;
  Awake();
}
// The canvas bit passes through in either state; the other bits count only between InternalEnable
// and InternalDisable, so enable_notified_ decides here, not enabled_.
uint8_t Component::subtreeBits() const {
  constexpr uint8_t kCanvas = 1u << GameObject::kPassCanvas;
  return static_cast<uint8_t>((pass_bits_ & kCanvas) | (enable_notified_ ? pass_bits_ & ~kCanvas : 0));
}

void Component::InternalEnable() {
  if (enable_notified_) return;
  const uint8_t before = subtreeBits();
  enable_notified_ = true;
  // Counted before OnEnable, so if that callback disables the component, InternalDisable takes the
  // same bits off again.
  if (owner_) owner_->AdjustSubtree(subtreeBits() & ~before, +1);
  OnEnable();
}
void Component::InternalDisable() {
  if (!enable_notified_) return;
  const uint8_t before = subtreeBits();
  enable_notified_ = false;
  if (owner_) owner_->AdjustSubtree(before & ~subtreeBits(), -1);
  OnDisable();
}
void Component::PauseUpdate(bool paused) {
  constexpr uint8_t kUpdate = 1u << GameObject::kPassUpdate;
  if (paused == update_paused_) return;
  update_paused_ = paused;
  // Before Start the bit stays: Start drops it if still paused then.
  if (!started_ || !(overrides_ & kUpdate)) return;
  // Must be read before pass_bits_ changes. While the component is not enabled, before and after
  // match, and the next InternalEnable counts the new bits.
  const uint8_t before = subtreeBits();
  if (paused) {
    pass_bits_ &= static_cast<uint8_t>(~kUpdate);
  } else {
    pass_bits_ |= kUpdate;
  }
  const uint8_t after = subtreeBits();
  if (owner_) {
    owner_->AdjustSubtree(after & ~before, +1);
    owner_->AdjustSubtree(before & ~after, -1);
  }
}

void Component::InternalStart() {
  if (started_) return;
  started_ = true;
  constexpr uint8_t kUpdate = 1u << GameObject::kPassUpdate;
  if ((pass_bits_ & kUpdate) && (!(overrides_ & kUpdate) || update_paused_)) {
    // Started with a no-op (or paused) Update: the update pass has nothing more to do here.
    const uint8_t before = subtreeBits();
    pass_bits_ &= static_cast<uint8_t>(~kUpdate);
    if (owner_) owner_->AdjustSubtree(before & ~subtreeBits(), -1);
  }
  // Called last, so a PauseUpdate(true) inside Start finds started_ set and drops the update bit
  // at once.
  Start();
}

// Whether the component's class overrides a callback, read from its virtual table (a GCC
// extension). Elsewhere every callback counts as overridden, which only costs speed.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
namespace {
using Callback = void (*)(Component*);
const Component& BaseComponent() {
  static const Component base;
  return base;
}
// Binding the member pointer to an object yields the function its virtual table selects. A class
// that does not override the callback selects the same function as the plain Component, so the
// comparison gives false.
bool Overrides(const Component* c, void (Component::*m)()) {
  Component* self = const_cast<Component*>(c);
  Component* base = const_cast<Component*>(&BaseComponent());
  return (Callback)(self->*m) != (Callback)(base->*m);
}
template <class Arg>
bool Overrides(const Component* c, void (Component::*m)(Arg)) {
  using ArgCallback = void (*)(Component*, Arg);
  Component* self = const_cast<Component*>(c);
  Component* base = const_cast<Component*>(&BaseComponent());
  return (ArgCallback)(self->*m) != (ArgCallback)(base->*m);
}
}  // namespace
#pragma GCC diagnostic pop
#else
namespace {
bool Overrides(const Component*, void (Component::*)()) { return true; }
template <class Arg>
bool Overrides(const Component*, void (Component::*)(Arg)) {
  return true;
}
}  // namespace
#endif

// Writes pass_bits_ without calling AdjustSubtree, so running it on a component already counted
// could leave the owner's counts wrong. AddKind must come first for the canvas bit to be set.
void Component::ComputePassBits() {
  overrides_ = 0;
  if (Overrides(this, &Component::Update)) overrides_ |= 1u << GameObject::kPassUpdate;
  if (Overrides(this, &Component::FixedUpdate)) overrides_ |= 1u << GameObject::kPassFixedUpdate;
  if (Overrides(this, &Component::LateUpdate)) overrides_ |= 1u << GameObject::kPassLateUpdate;
  contact_bits_ = 0;
  if (Overrides(this, &Component::OnTriggerEnter2D)) contact_bits_ |= 1u << kTriggerEnter;
  if (Overrides(this, &Component::OnTriggerStay2D)) contact_bits_ |= 1u << kTriggerStay;
  if (Overrides(this, &Component::OnTriggerExit2D)) contact_bits_ |= 1u << kTriggerExit;
  if (Overrides(this, &Component::OnCollisionEnter2D)) contact_bits_ |= 1u << kCollisionEnter;
  if (Overrides(this, &Component::OnCollisionExit2D)) contact_bits_ |= 1u << kCollisionExit;
  pass_bits_ = overrides_;
  if (started_ && update_paused_) pass_bits_ &= static_cast<uint8_t>(~(1u << GameObject::kPassUpdate));
  // Lets the update pass reach a component with no Update of its own until it has started;
  // InternalStart then takes the bit off.
  if (!started_) pass_bits_ |= 1u << GameObject::kPassUpdate;
  if (kind_bits_ & kKindCanvas) pass_bits_ |= 1u << GameObject::kPassCanvas;
}

}  // namespace eng
