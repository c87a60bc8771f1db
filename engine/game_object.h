#pragma once
// GameObjects: the named nodes of the scene tree, each with a Transform, its children and a list of
// Components, and the counts the scene passes read to skip subtrees.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object_life.h"
#include "engine/transform.h"

namespace eng {

class Component;

// What a child lookup does when the path leads nowhere (or to an object without the component):
// stay quiet, or write one warning naming the root and the path.
enum class OnMiss { Quiet, Warn };

// The contact callbacks a component may override (Component::Contact).
inline constexpr int kContactCallbacks = 5;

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
  // Moves whenever a child changes in a way that something arranging the children sees: one
  // joins, leaves or moves among its siblings, is shown, hidden or marked for destruction, or
  // gains, loses, enables or disables a component; components add their own such changes
  // (NoteChangeForParent). A UI layout compares it instead of looking at every child each frame.
  uint64_t childrenStamp() const { return children_stamp_; }
  void NoteChangeForParent() {
    if (Transform* p = transform_.parent_) ++p->owner_->children_stamp_;
  }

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
  uint64_t children_stamp_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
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

}  // namespace eng
