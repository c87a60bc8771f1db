#pragma once
// Scene objects: a tree of named GameObjects, each with a Transform and a list of Components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace eng {

class GameObject;
class Transform;
class Component;
class Collider2D;
struct Collision2D;
class LoadContext;

// What a child lookup does when the path leads nowhere (or to an object without the component):
// stay quiet, or write one warning naming the root and the path.
enum class OnMiss { Quiet, Warn };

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

// The contact callbacks a component may override (Component::Contact).
inline constexpr int kContactCallbacks = 5;

// Changed transforms a mirror of them has to look at (Transform::Watch).
struct TransformWatch {
  std::vector<Transform*> listed;  // changed this round (null: destroyed since)
  bool above = true;               // one with watched transforms below it changed
  bool quiet = false;              // the mirror writes its own copy back: nothing to list
  uint64_t round = 1;
};

class alignas(64) Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  // A driver outliving its transform must not write to it or keep counting its time.
  ~Transform() {
    if (driver_) driver_->Forget();
    if (listed_round_ == watched_changes_.round) watched_changes_.listed[listed_at_] = nullptr;
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale (as far as a 2D transform allows).
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const;
  Transform* GetChild(int index) const;
  // Relative path such as "BG/LoadingBar/LoadingBarImage"; finds inactive children too. A
  // segment "Name[k]" is the k-th child (from 0, in sibling order) of that name, so siblings of
  // one name can be told apart; a child whose name really is "Name[k]" is found first.
  Transform* Find(std::string_view path) const;
  // The child of list named by one path segment (as Find reads it), or null.
  static GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view segment);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;
  Transform* root();

  Vec3 localPosition() const {
    Settle();
    return local_pos_;
  }
  void SetLocalPosition(Vec3 p) {
    BeforeWrite();
    local_pos_ = p;
    Touch();
  }
  Vec3 localScale() const {
    Settle();
    return local_scale_;
  }
  void SetLocalScale(Vec3 s) {
    BeforeWrite();
    local_scale_ = s;
    Touch();
  }
  // Rotation about z in degrees (the only rotation a 2D scene uses).
  float localRotationZ() const { return local_rot_z_; }
  void SetLocalRotationZ(float degrees) {
    BeforeWrite();
    local_rot_z_ = degrees;
    Touch();
  }

  // A count that moves on every change of any transform's local values or parent: a world pose
  // read when changeClock() was c is still valid while ChainChangedAt() <= c, which costs a
  // walk up the parents without any arithmetic.
  static uint64_t changeClock() { return change_clock_; }
  uint64_t ChainChangedAt() const {
    uint64_t m = 0;
    for (const Transform* t = this; t; t = t->parent_) {
      t->Settle();
      m = t->changed_ > m ? t->changed_ : m;
    }
    return m;
  }

  // A local position or scale that is worked out only when read: an endless tween binds itself
  // here instead of writing every frame. Every read through this class settles the value first,
  // and every write hands the driver back to writing each frame (it settles, then calls
  // SetDriver(nullptr)), so readers see what they would see if it wrote every frame.
  class Driver {
   public:
    virtual void Settle(Transform& t) = 0;
    virtual void Unbind(Transform& t) = 0;
    // The transform is going: drop the binding without touching it.
    virtual void Forget() = 0;

   protected:
    ~Driver() = default;
  };
  void SetDriver(Driver* d) {
    driver_ = d;
    // A driven value changes without a write: the parents' summaries below it must not be kept.
    if (d && watched_below_) ++chain_epoch_;
  }
  Driver* driver() const { return driver_; }
  // A mirror watches this transform or one below it: only written changes reach the mirror.
  bool watched() const { return (watched_here_ | watched_below_) != 0; }
  // For a driver: its value, written as a frame's write would be, without unbinding it.
  void DriveLocalPosition(Vec3 p) {
    local_pos_ = p;
    Touch();
  }
  void DriveLocalScale(Vec3 s) {
    local_scale_ = s;
    Touch();
  }

  // Transforms whose pose something mirrors elsewhere (the physics world's bodies and colliders).
  // Watch(+1 or -1) counts a mirror on this object, and on every parent as one below it. Each
  // change of a watched transform is listed once per round, and a change of one with watched
  // transforms below it is flagged: the mirror visits only what changed, or all after a flag.
  static TransformWatch& watchedChanges() { return watched_changes_; }
  void Watch(int delta);
  // Listed in this round whether or not it changed (a mirror of it was just made).
  void ListWatched();

  Vec3 position() const {
    // Read for every tourist each frame: a watched transform whose parents' summary holds is its
    // local position plus one offset, without a call.
    if (!driver_ && watched_here_ && parent_ && chain_.at == chain_epoch_ && chain_.plain) return local_pos_ + chain_.add;
    return WorkOutPosition();
  }
  // position().z alone, by the same steps.
  float positionZ() const;
  void SetPosition(Vec3 world);
  // SetPosition({x, y, positionZ()}), by the same arithmetic: what a physics body writes back
  // every step, in one go for a watched transform under parents that only translate.
  void SetPositionXY(float x, float y) {
    if (!driver_ && watched_here_ && parent_) {
      if (const Chain& c = ParentChain(); c.plain) {
        local_pos_ = Vec3{x, y, local_pos_.z + c.add.z} - c.sub;
        Touch();
        return;
      }
    }
    SetPosition({x, y, positionZ()});
  }
  float rotationZ() const;
  void SetRotationZ(float degrees);
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // One level of InverseTransformPoint: a point in the parent's space (the world for a root)
  // into this transform's space. Walks that go down the tree use it to reuse the parent's result.
  Vec3 ParentToLocal(Vec3 parentPoint) const;
  Vec3 TransformVector(Vec3 local) const;
  // Moves along the object's own axes.
  void Translate(Vec3 delta);
  Vec3 right() const;
  Vec3 up() const;

  // Path from the scene root, such as "GameController/Canvas/MainPanel".
  std::string Path() const;
  // The name, with "[k]" when siblings share it (k counts them from 0, in sibling order).
  std::string IndexedName() const;
  // Path() of indexed names: Find and GameObject::Find resolve it to this object alone.
  std::string IndexedPath() const;

 private:
  std::vector<std::unique_ptr<GameObject>>* SiblingList() const;
  void Touch() {
    changed_ = ++change_clock_;
    if (watched_here_ | watched_below_) NoteWatched();
  }
  void NoteWatched();
  // A mirror now watches this transform or one below it: a driver here or above hands back to
  // writing each frame, since only written changes reach the mirror.
  void ReleaseDriversUp();
  // The parents' effect on a point, for a watched transform (a body's or collider's, read and
  // written every physics step) under parents that only translate: where each coordinate is moved
  // by at most one of them, adding up the levels one by one gives exactly one add, whatever the
  // zeros' signs (an add of -0 changes nothing, of +0 turns -0 into +0, and a subtraction the
  // other way round). Kept until a transform with watched ones below changes (chain_epoch_).
  struct Chain {
    uint64_t at = 0;
    Vec3 add;
    bool plain = false;
    Vec3 sub;
  };
  const Chain& ParentChain() const { return chain_.at == chain_epoch_ ? chain_ : WorkOutChain(); }
  const Chain& WorkOutChain() const;
  Vec3 WorkOutPosition() const;
  void ForgetChain() { chain_.at = 0; }
  void Settle() const {
    if (driver_) driver_->Settle(*const_cast<Transform*>(this));
  }
  void BeforeWrite() {
    if (driver_) driver_->Unbind(*this);
  }
  friend class GameObject;
  friend class Scene;
  static inline uint64_t change_clock_ = 0;
  static inline TransformWatch watched_changes_;
  static inline uint64_t chain_epoch_ = 1;
  // A body's transform is read and written every physics step: what position() reads on its
  // shortcut lies in the first cache line, what SetPositionXY writes in the next.
  Transform* parent_ = nullptr;
  Driver* driver_ = nullptr;
  Vec3 local_pos_{};
  uint32_t watched_here_ = 0;
  mutable Chain chain_;
  uint32_t watched_below_ = 0;
  uint64_t changed_ = 0;
  GameObject* owner_;
  // position() as last worked out, and changeClock() then: still the answer while nothing up the
  // chain changed since (the same arithmetic on the same values).
  mutable uint64_t position_at_ = 0;
  mutable Vec3 position_{};
  // cos and sin of the rotation (and of its inverse) for the angle they were last worked out for.
  struct Turn {
    float degrees = 0, c = 1, s = 0;
  };
  mutable Turn turn_, unturn_;
  Vec3 local_scale_{1, 1, 1};
  float local_rot_z_ = 0;
  uint32_t listed_at_ = 0;      // index in watched_changes_.listed
  uint64_t listed_round_ = 0;  // the round it was listed in
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  // Creates an object at the scene root (or under parent), active.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // Active objects only. A name with '/' is a path from a root.
  static GameObject* Find(std::string_view nameOrPath);
  // Same, but also inactive objects.
  static GameObject* FindAny(std::string_view nameOrPath);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // Bumped whenever the object leaves the active hierarchy, so timers see a hide and show in one frame.
  uint32_t deactivationCount() const { return deactivations_; }

  bool dontDestroyOnLoad() const { return dont_destroy_on_load_; }
  void SetDontDestroyOnLoad(bool v) { dont_destroy_on_load_ = v; }
  bool destroyPending() const { return destroy_pending_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AddComponentByName(std::string_view typeName);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // A descendant by relative path, typed: see LookupUnder.
  template <class T>
  T* Lookup(std::string_view path, OnMiss miss = OnMiss::Quiet) const;
  // The children's objects in sibling order (what transform()->GetChild walks).
  const std::vector<std::unique_ptr<GameObject>>& children() const { return owned_children_; }

  // Engine internals (lifecycle dispatch); game code does not call these.
  // The first component carrying any of the kind bits (see Component::Kind), or null.
  Component* FindKind(uint8_t kindBits) const;
  // The kind bits of all components together, and the first RectTransform: what the UI hit test
  // reads of every object without touching each component.
  uint8_t componentKinds() const { return kinds_; }
  Component* rectComponent() const { return rect_; }
  // How many components in this subtree (this object included) a scene pass or the UI hit test
  // has to look at: canvases however they stand, pass participants while enabled in an active
  // hierarchy. A subtree at zero is skipped whole.
  enum Pass : uint8_t { kPassCanvas = 0, kPassUpdate, kPassFixedUpdate, kPassLateUpdate, kPassCount };
  uint32_t subtreeCount(Pass p) const { return subtree_[p]; }
  // The same count for this object's own components alone.
  uint32_t ownCount(Pass p) const { return own_[p]; }
  // Moves whenever any component starts or stops taking part in a pass.
  static uint64_t participationEpoch() { return participation_epoch_; }
  // Components whose class overrides a contact callback (bit k of Component::contactBits()):
  // contact events skip objects with none to call.
  uint32_t contactReceivers(int k) const { return contact_receivers_[k]; }
  void AdjustSubtree(uint8_t passBits, int sign);
  void AttachComponent(std::unique_ptr<Component> c, bool runLifecycle = true);
  void RemoveComponent(Component* c);
  void ActivateTree(bool runAwake);  // awake/enable pass for a freshly built tree
  void SetActiveSelfRaw(bool v);  // no callbacks: only for trees not yet live
  std::unique_ptr<GameObject> DetachChild(GameObject* child);
  void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);

 private:
  friend class Transform;
  friend class Scene;
  friend class Object;
  void PropagateActive(bool nowActive);
  void RunDestroy();
  void AddChildCounts(const GameObject* child, int sign);
  static constexpr uint32_t kNoUpdateNode = ~uint32_t{0};

  // What the scene passes read on every visit comes first, close together.
  bool active_self_ = true;
  bool dont_destroy_on_load_ = false;
  bool destroy_pending_ = false;
  uint8_t kinds_ = 0;
  int layer_ = 0;
  uint32_t subtree_[kPassCount] = {};
  uint32_t own_[kPassCount] = {};
  uint32_t contact_receivers_[kContactCallbacks] = {};
  static inline uint64_t participation_epoch_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> owned_children_;  // in sibling order
  Component* rect_ = nullptr;
  Transform transform_;
  uint32_t deactivations_ = 0;
  // The scene's update list: this object's node in it, and what changed here since it was last
  // brought up to date (Scene::kOwnChanged, kSubtreeChanged, kChildrenMoved).
  uint32_t update_node_ = kNoUpdateNode;
  uint8_t update_changes_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
};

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

  // What the engine knows a component to be without a dynamic_cast (UI hit test, canvases).
  enum Kind : uint8_t {
    kKindCanvas = 1,
    kKindCanvasGroup = 2,
    kKindMask = 4,  // Mask or RectMask2D
    kKindGraphic = 8,
    kKindRectTransform = 16,
    kKindCollider2D = 32,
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

// The one scene: its roots, and the per-frame passes over them.
class Scene {
 public:
  friend class Transform;
  static Scene& Get();

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* AddRoot(std::unique_ptr<GameObject> go, int index = -1);
  std::unique_ptr<GameObject> DetachRoot(GameObject* go);

  // Loading a new scene destroys every root not marked to survive it.
  void LoadEmpty();
  // Destroys everything (tests start from nothing).
  void Clear();

  ~Scene();
  // Passes run by the frame loop. The update pass runs down a flat list of the components that
  // take part, in scene order. Between passes the list follows the changes of who takes part:
  // the objects they touched have their entries taken out and collected again at their place in
  // the tree, and anything else builds the list afresh. A change made by a call during the pass
  // finishes that pass as a walk of the tree from where it stood.
  void RunStartAndUpdate();
  // How many times the update list was built from the whole tree (tests check that the common
  // changes do not).
  uint64_t updateListBuilds() const { return list_builds_; }
  // Moves whenever the tree's shape changes: a child or root added, removed or moved, or a
  // component added or removed.
  static uint64_t shapeEpoch() { return shape_epoch_; }
  static void BumpShapeEpoch() { ++shape_epoch_; }
  // Moves when the update pass's list of whom to call may no longer hold: a component started or
  // stopped taking part in Update, or an object with such components below it moved in the tree,
  // was destroyed or marked for it. Other changes keep the list's members and order, and at most
  // shift the sibling and component indices it keeps for a walk taken up midway.
  // A change the list cannot follow by itself: it is built afresh before the next pass.
  static void BumpUpdateEpoch() {
    ++update_epoch_;
    rebuild_ = true;
  }
  // Which of go's own components take part in Update changed.
  static void NoteOwnUpdate(GameObject* go);
  // For a move or a destruction of go's subtree, or a change of its own activity.
  static void BumpUpdateEpochFor(GameObject* go);
  void RunFixedUpdate();
  void RunLateUpdate();
  void RunPause(bool paused);
  void FlushDestroyed();
  void QueueDestroy(Object* obj);
  bool inFrame() const { return in_frame_; }
  void SetInFrame(bool v) { in_frame_ = v; }

 private:
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Object*> destroy_queue_;
  std::vector<Ref<Object>> destroying_;  // FlushDestroyed's batch
  bool in_frame_ = false;

  // One component of the update pass, with where the tree walk stood at it: its object's node
  // (the object, its sibling index, and its parent's node, up to a root), its index on its object,
  // and how many taking part its object's loop had seen once it was reached.
  struct UpdateEntry {
    Component* c;
    uint32_t node, depth, index, seen;
  };
  // One node per object on the paths to the list's entries (and objects that had some since the
  // list was built), freed when its object goes.
  struct PathStep {
    GameObject* go;
    uint32_t index;
    uint32_t up;  // the parent's node; kNoNode for a root
    bool changed = false;  // its object's own entries are to be collected again
  };
  static constexpr uint32_t kNoNode = GameObject::kNoUpdateNode;
  static constexpr uint8_t kOwnChanged = 1, kSubtreeChanged = 2, kChildrenMoved = 4;
  void BuildUpdateList();
  void CollectUpdate(GameObject* go, uint32_t node, uint32_t depth, std::vector<UpdateEntry>& out);
  void CollectOwnUpdate(GameObject* go, uint32_t node, uint32_t depth, std::vector<UpdateEntry>& out);
  uint32_t NodeFor(GameObject* go, uint32_t index, uint32_t up);
  void ResumeUpdateWalk(const UpdateEntry& e, uint64_t epoch, bool checkActive);
  // The sibling and component indices again after changes of the tree's shape; false when an
  // entry's component is no longer on its object (the list is then built again).
  bool RefreshUpdateIndices();
  // Brings the list up to date with the changed objects alone; false when it cannot (the list
  // is then built again).
  bool FollowUpdateChanges();
  bool PlaceUpdateEntries(GameObject* go, bool subtree);
  void MarkUpdateChange(GameObject* go, uint8_t what);
  // The children of parent (the roots for null) were added, removed or reordered: the nodes'
  // sibling indices there are looked at again.
  void NoteChildrenMoved(GameObject* parent);
  void ClearUpdateChanges();
  // An object with a node or a pending change goes.
  void ForgetUpdateObject(GameObject* go);
  friend class GameObject;
  static inline uint64_t shape_epoch_ = 0, update_epoch_ = 0;
  static inline bool rebuild_ = true;
  std::vector<UpdateEntry> update_list_;
  std::vector<PathStep> update_nodes_;
  std::vector<uint32_t> free_nodes_;
  std::vector<GameObject*> update_changed_;  // objects with kOwnChanged or kSubtreeChanged, each once
  std::vector<GameObject*> moved_parents_;   // objects with kChildrenMoved
  bool roots_moved_ = false;
  bool components_removed_ = false;  // from objects with nodes: the entries' indices may shift
  std::vector<UpdateEntry> collect_scratch_;
  std::vector<uint32_t> chain_scratch_;  // nodes from a root down to the object being placed
  std::vector<GameObject*> object_scratch_;
  std::vector<PathStep> path_scratch_;
  uint64_t list_builds_ = 0;
  uint64_t list_update_ = ~uint64_t{0}, list_shape_ = ~uint64_t{0};
  uint64_t list_participation_ = 0;  // GameObject::participationEpoch() when the list was built
};

// Named layers as bit indices; "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5.
class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);
  // Adds a name at the first free index from 8 on, or returns its index when present.
  static int Define(std::string_view name);
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& ch : owned_children_)
    if (auto* t = ch->template GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->template GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto& ch : owned_children_) ch->template GetComponentsInChildren<T>(out, includeInactive);
}

namespace detail {
void WarnMissingChild(const Transform* root, std::string_view path);
}  // namespace detail

// The one child-by-path lookup. The path is relative to root and goes through Transform::Find
// (inactive children count, objects pending destruction do not). T = GameObject gives the object,
// T = Transform its transform, any other T the first component of that type on it. A null root,
// a missing object or a missing component all give null; with OnMiss::Warn that miss also writes
// "<root path>: no child <path>" as a warning (a child without the component counts as missing).
template <class T>
T* LookupUnder(const Transform* root, std::string_view path, OnMiss miss = OnMiss::Quiet) {
  Transform* t = root ? root->Find(path) : nullptr;
  T* found = nullptr;
  if constexpr (std::is_same_v<T, Transform>)
    found = t;
  else if constexpr (std::is_same_v<T, GameObject>)
    found = t ? t->gameObject() : nullptr;
  else
    found = t ? t->gameObject()->template GetComponent<T>() : nullptr;
  if (!found && miss == OnMiss::Warn) detail::WarnMissingChild(root, path);
  return found;
}

template <class T>
T* GameObject::Lookup(std::string_view path, OnMiss miss) const {
  return LookupUnder<T>(&transform_, path, miss);
}

template <class T>
T* Component::Lookup(std::string_view path, OnMiss miss) const {
  return LookupUnder<T>(transform(), path, miss);
}

// The component of type T on each direct child of t that has one, in sibling order (a list's
// rows); none for a null t.
template <class T>
std::vector<T*> ComponentsOfChildren(const Transform* t) {
  std::vector<T*> out;
  if (!t) return out;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* c = t->GetChild(i)->gameObject()->template GetComponent<T>()) out.push_back(c);
  return out;
}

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
