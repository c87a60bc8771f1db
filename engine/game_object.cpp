/*
 * Keeps ownership, active state and cached counts of the scene tree in step. Parents own their
 * children and components through unique_ptr, and root objects are handed to the Scene. Attaching
 * or removing a component, or adopting or detaching a child, changes the counts on every ancestor
 * and bumps the epochs and stamps by which a change can be noticed elsewhere. SetActive feeds
 * PropagateActive, which runs the component callbacks down the tree. Callbacks may edit the lists
 * being walked, so those loops go by index.
 */
#include "engine/game_object.h"

#include "engine/component.h"
#include "engine/layer_clock.h"
#include "engine/scene.h"

#include <algorithm>

namespace eng {

GameObject::GameObject(std::string name) : transform_(this), name_(std::move(name)) {}
GameObject::~GameObject() {
  if (update_node_ != kNoUpdateNode || update_changes_) Scene::Get().ForgetUpdateObject(this);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = go.get();
  if (parent) {
    parent->gameObject()->AdoptChild(std::move(go));
  } else {
    Scene::Get().AddRoot(std::move(go));
  }
  return raw;
}

uint64_t detail::g_layer_changes = 0;
uint64_t detail::g_contact_receiver_changes = 0;
uint64_t detail::g_collider_shape_changes = 0;
uint64_t detail::g_trigger_stay_receivers = 0;

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  ++detail::g_layer_changes;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject()->active_self_) return false;
  return true;
}

// was must be read before the flag is written. Under a hidden parent both was and now are false:
// the flag and the parent's stamp change, but no callback runs.
void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  const bool was = activeInHierarchy();
  active_self_ = active;
  NoteChangeForParent();
  const bool now = activeInHierarchy();
  if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
  if (!nowActive) {
    ++deactivations_;
    BumpLifeEpoch();
  }
  // The size is read afresh each round because a callback may add components, and growth of the
  // vector would invalidate iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyPending()) continue;
    if (nowActive) {
      c->InternalAwake();
      // InternalAwake may switch the component or the object off, so both are tested after it.
      if (c->enabled() && activeInHierarchy()) c->InternalEnable();
    } else {
      c->InternalDisable();
    }
  }
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    GameObject* ch = owned_children_[i].get();
    // A child switched off by itself was hidden before and stays hidden, so its whole subtree is
    // left out.
    if (ch->active_self_) ch->PropagateActive(nowActive);
  }
}

void GameObject::ActivateTree(bool) {
  if (activeInHierarchy()) PropagateActive(true);
}

Component* GameObject::FindKind(uint8_t kindBits) const {
  for (auto& c : components_)
    if (c->kindBits() & kindBits) return c.get();
  return nullptr;
}

// The effective state of all descendants hangs on this flag, so the whole subtree is marked
// changed. Awake and enable are left to a later ActivateTree.
void GameObject::SetActiveSelfRaw(bool v) {
  active_self_ = v;
  NoteChangeForParent();
  BumpLifeEpoch();
  ++Scene::update_epoch_;
  Scene::Get().MarkUpdateChange(this, Scene::kSubtreeChanged);
}

// Adds sign to own_ here, and to subtree_ here and on each ancestor. The cast turns -1 into
// 4294967295 and unsigned addition wraps, so 3 becomes 2. Bits 0110 touch the Update and
// FixedUpdate counts.
void GameObject::AdjustSubtree(uint8_t passBits, int sign) {
  if (!passBits) return;
  ++participation_epoch_;
  if (passBits & (1u << kPassUpdate)) Scene::NoteOwnUpdate(this);
  for (int p = 0; p < kPassCount; ++p)
    if (passBits & (1u << p)) own_[p] += static_cast<uint32_t>(sign);
  for (GameObject* g = this; g; g = g->transform_.parent_ ? g->transform_.parent_->owner_ : nullptr)
    for (int p = 0; p < kPassCount; ++p)
      if (passBits & (1u << p)) g->subtree_[p] += static_cast<uint32_t>(sign);
}

// A child subtree joins (sign +1) or leaves (-1) this object's subtree.
void GameObject::AddChildCounts(const GameObject* child, int sign) {
  // The child's totals already cover its descendants, so one walk up is enough: a child with 4
  // updaters takes 4 off every ancestor when it leaves.
  const uint32_t watched = child->transform_.watched_here_ + child->transform_.watched_below_;
  for (GameObject* g = this; g; g = g->transform_.parent_ ? g->transform_.parent_->owner_ : nullptr) {
    for (int p = 0; p < kPassCount; ++p) g->subtree_[p] += static_cast<uint32_t>(sign) * child->subtree_[p];
    g->transform_.watched_below_ += static_cast<uint32_t>(sign) * watched;
  }
  if (sign > 0 && watched) transform_.ReleaseDriversUp();
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, bool runLifecycle) {
  Component* raw = c.get();
  raw->SetOwner(this);
  raw->ComputePassBits();
  components_.push_back(std::move(c));
  NoteChangeForParent();
  for (int k = 0; k < kContactCallbacks; ++k) contact_receivers_[k] += (raw->contactBits() >> k) & 1u;
  if (raw->contactBits()) ++detail::g_contact_receiver_changes;
  if (raw->kindBits() & Component::kKindCollider2D) ++detail::g_collider_shape_changes;
  if (!raw->stay_counted_ && (raw->contactBits() & (1u << Component::kTriggerStay))) {
    raw->stay_counted_ = true;
    ++detail::g_trigger_stay_receivers;
  }
  Scene::BumpShapeEpoch();
  kinds_ |= raw->kindBits();
  if (!rect_ && (raw->kindBits() & Component::kKindRectTransform)) rect_ = raw;
  AdjustSubtree(raw->subtreeBits(), +1);
  if (runLifecycle && activeInHierarchy()) {
    raw->InternalAwake();
    if (raw->enabled() && activeInHierarchy()) raw->InternalEnable();
  }
}

void GameObject::RemoveComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  c->InternalDisable();
  if (c->awoken()) c->OnDestroy();
  c->EndLife();
  // The callbacks may have changed the list: find the entry again.
  it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  AdjustSubtree(c->subtreeBits(), -1);
  // owned keeps the component alive to the end of the function, since the lines after the erase
  // still read its bits through c.
  auto owned = std::move(*it);
  components_.erase(it);
  NoteChangeForParent();
  for (int k = 0; k < kContactCallbacks; ++k) contact_receivers_[k] -= (c->contactBits() >> k) & 1u;
  if (c->contactBits()) ++detail::g_contact_receiver_changes;
  if (c->kindBits() & Component::kKindCollider2D) ++detail::g_collider_shape_changes;
  if (c->stay_counted_) {
    c->stay_counted_ = false;
    --detail::g_trigger_stay_receivers;
  }
  Scene::BumpShapeEpoch();
  if (update_node_ != kNoUpdateNode) Scene::Get().components_removed_ = true;
  // A bit can't simply be cleared, as another component may carry it: with two colliders, removing
  // one must leave the collider bit. Hence the rebuild from the remaining components.
  kinds_ = 0;
  rect_ = nullptr;
  for (auto& rest : components_) {
    kinds_ |= rest->kindBits();
    if (!rect_ && (rest->kindBits() & Component::kKindRectTransform)) rect_ = rest.get();
  }
}

// Own components are disabled first, then the children are torn down completely, and only then
// does this object's OnDestroy run. Nothing is freed here; the memory goes with the owning
// unique_ptr.
void GameObject::RunDestroy() {
  if (activeInHierarchy()) {
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->InternalDisable();
  }
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    owned_children_[i]->destroy_pending_ = true;
    ++children_stamp_;
    owned_children_[i]->RunDestroy();
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->awoken()) c->OnDestroy();
    c->EndLife();
  }
  EndLife();
}

// Searches direct children only. The caller becomes the owner, so dropping the result destroys the
// subtree.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    if (owned_children_[i].get() == child) {
      auto out = std::move(owned_children_[i]);
      owned_children_.erase(owned_children_.begin() + static_cast<long>(i));
      ++children_stamp_;
      Scene::BumpShapeEpoch();
      Scene::BumpUpdateEpochFor(out.get());
      Scene::Get().NoteChildrenMoved(this);
      AddChildCounts(out.get(), -1);
      out->transform_.parent_ = nullptr;
      out->transform_.Touch();
      return out;
    }
  }
  return nullptr;
}

// The child must already be out of its former parent, whose counts are not touched here. With
// three children, index 1 inserts before the second, while -1 or 3 appends.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
  ++children_stamp_;
  Scene::BumpShapeEpoch();
  Scene::BumpUpdateEpochFor(child.get());
  Scene::Get().NoteChildrenMoved(this);
  child->transform_.parent_ = &transform_;
  child->transform_.ForgetChain();  // a summary of the parents it had
  child->transform_.Touch();
  AddChildCounts(child.get(), +1);
  if (index < 0 || index >= static_cast<int>(owned_children_.size())) {
    owned_children_.push_back(std::move(child));
  } else {
    owned_children_.insert(owned_children_.begin() + index, std::move(child));
  }
}

}  // namespace eng
