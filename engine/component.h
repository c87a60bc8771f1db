#pragma once
// Components: the behaviours attached to a GameObject, their lifecycle, physics and pointer
// callbacks, and which scene passes each takes part in.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/game_object.h"
#include "engine/math.h"

namespace eng {

class Collider2D;
struct Collision2D;
class LoadContext;

// Pointer event data for taps routed to scene colliders or UI controls.
struct PointerEventData {
  Vec2 position;       // screen pixels
  Vec2 delta;          // screen pixels since the last event
  Vec3 worldPosition;  // where the pointer meets the scene (for scene objects)
  int pointerId = 0;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const { return owner_ ? owner_->transform() : nullptr; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Active in hierarchy and enabled: the state in which callbacks run.
  bool isActiveAndEnabled() const;

  // A descendant of this component's object by relative path, typed: see LookupUnder.
  template <class T>
  T* Lookup(std::string_view path, OnMiss miss = OnMiss::Quiet) const;

  // The registered type name, used by templates and the console.
  virtual const char* TypeName() const { return "Component"; }
  // Reads the fields a template gives; references to other objects go through ctx.
  virtual void Load(const nlohmann::json& /*fields*/, LoadContext& /*ctx*/) {}
  // Extra facts the console prints for this component (a text, a button's state ...).
  virtual std::string Describe() const { return {}; }

  // Lifecycle callbacks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTransformParentChanged() {}

  // Physics callbacks (delivered after each physics step).
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*c*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*c*/) {}

  // Pointer callbacks for scene objects with a collider (the topmost one under the pointer).
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual bool WantsPointer() const { return false; }

  // What the engine knows a component to be without a dynamic_cast (UI hit test, canvases, the
  // layouts a frame checks).
  enum Kind : uint8_t {
    kKindCanvas = 1,
    kKindCanvasGroup = 2,
    kKindMask = 4,  // Mask or RectMask2D
    kKindGraphic = 8,
    kKindRectTransform = 16,
    kKindCollider2D = 32,
    kKindLayoutGroup = 64,
    kKindContentSizeFitter = 128,
  };
  uint8_t kindBits() const { return kind_bits_; }
  // Which scene passes the component takes part in (bits of 1 << GameObject::Pass): its class
  // overrides Update, FixedUpdate or LateUpdate, or it has yet to Start.
  uint8_t passBits() const { return pass_bits_; }
  // The contact callbacks the class overrides (known from attach on), one bit each.
  enum Contact : uint8_t { kTriggerEnter, kTriggerStay, kTriggerExit, kCollisionEnter, kCollisionExit };
  static_assert(kCollisionExit + 1 == kContactCallbacks);
  uint8_t contactBits() const { return contact_bits_; }
  // What the component adds to its object's subtree counts: the canvas bit always, the pass bits
  // while it is enabled in an active hierarchy (only then do the passes call it).
  uint8_t subtreeBits() const;
  // A component whose Update has nothing to do for a while leaves the update pass until it is
  // resumed (Start still runs first). Costs nothing to call again with the same value.
  void PauseUpdate(bool paused);
  bool updatePaused() const { return update_paused_; }

  // Engine internals.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  void InternalAwake();
  void InternalEnable();
  void InternalDisable();
  void InternalStart();
  void SetOwner(GameObject* g) { owner_ = g; }
  bool enableNotified() const { return enable_notified_; }
  bool destroyPending() const { return destroy_pending_; }
  void MarkDestroyPending() {
    destroy_pending_ = true;
    BumpLifeEpoch();
  }
  using Object::EndLife;
  // Works out passBits from the class's overrides (at attach, when the final class is known).
  void ComputePassBits();

 protected:
  void AddKind(uint8_t bits) { kind_bits_ |= bits; }

 private:
  friend class GameObject;  // keeps the stay-receiver count
  GameObject* owner_ = nullptr;
  uint8_t kind_bits_ = 0;
  uint8_t pass_bits_ = 0;
  uint8_t overrides_ = 0;  // pass bits of the overridden callbacks
  uint8_t contact_bits_ = 0x1f;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_notified_ = false;
  bool destroy_pending_ = false;
  bool update_paused_ = false;
  bool stay_counted_ = false;  // counted in detail::g_trigger_stay_receivers
};

// Shows or hides the object (a component's object); null is ignored. The one null-safe
// SetActive the screens use.
inline void Activate(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
inline void Activate(const Component* c, bool on) {
  if (c && c->gameObject()) c->gameObject()->SetActive(on);
}
inline void Activate(const Transform* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}
// Whether the object (a component's object) is there and active itself.
inline bool Shown(const GameObject* go) { return go && go->activeSelf(); }
inline bool Shown(const Component* c) { return c && c->gameObject() && c->gameObject()->activeSelf(); }

}  // namespace eng
