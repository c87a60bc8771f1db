#include "engine/object.h"

#include "engine/app.h"
#include "engine/layer_clock.h"
#include "engine/log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- Object

void Object::Destroy(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    if (go->destroy_pending_) return;
    go->destroy_pending_ = true;
    BumpLifeEpoch();
    Scene::BumpUpdateEpochFor(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (c->destroyPending()) return;
    c->MarkDestroyPending();
    if (c->subtreeBits() & (1u << GameObject::kPassUpdate)) {
      if (GameObject* owner = c->gameObject()) {
        Scene::NoteOwnUpdate(owner);
      } else {
        Scene::BumpUpdateEpoch();
      }
    }
  }
  if (Scene::Get().inFrame()) {
    Scene::Get().QueueDestroy(obj);
  } else {
    DestroyImmediate(obj);
  }
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    go->destroy_pending_ = true;
    BumpLifeEpoch();
    Scene::BumpUpdateEpochFor(go);
    go->RunDestroy();
    if (Transform* p = go->transform()->parent()) {
      auto owned = p->gameObject()->DetachChild(go);
      owned.reset();
    } else {
      auto owned = Scene::Get().DetachRoot(go);
      owned.reset();
    }
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (GameObject* owner = c->gameObject()) owner->RemoveComponent(c);
  }
}

// ---------------------------------------------------------------- Transform

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * mathf::kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Rotate with the cos and sin kept from the last call for the same angle.
template <class Turn>
Vec3 RotateKept(Vec3 v, float degrees, Turn& kept) {
  if (degrees == 0) return v;
  if (degrees != kept.degrees) {
    const float r = degrees * mathf::kDeg2Rad;
    kept = {degrees, std::cos(r), std::sin(r)};
  }
  return {v.x * kept.c - v.y * kept.s, v.x * kept.s + v.y * kept.c, v.z};
}

std::vector<std::unique_ptr<GameObject>>* Transform::SiblingList() const {
  if (parent_) return &parent_->owner_->owned_children_;
  return &Scene::Get().roots_;
}

int Transform::childCount() const { return static_cast<int>(owner_->owned_children_.size()); }

Transform* Transform::GetChild(int index) const {
  auto& ch = owner_->owned_children_;
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return ch[index]->transform();
}

namespace {
// Splits "Name[k]" into the name and k; false when the segment carries no index.
bool SplitIndex(std::string_view seg, std::string_view& name, size_t& index) {
  if (seg.size() < 4 || seg.back() != ']') return false;
  const size_t open = seg.rfind('[');
  if (open == std::string_view::npos || open == 0 || open + 2 > seg.size() - 1) return false;
  const std::string_view digits = seg.substr(open + 1, seg.size() - open - 2);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (ec != std::errc() || p != digits.data() + digits.size()) return false;
  name = seg.substr(0, open);
  return true;
}
}  // namespace

GameObject* Transform::FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view seg) {
  for (auto& ch : list)
    if (ch->name() == seg && !ch->destroyPending()) return ch.get();
  std::string_view name;
  size_t index = 0;
  if (!SplitIndex(seg, name, index)) return nullptr;
  for (auto& ch : list) {
    if (ch->name() != name || ch->destroyPending()) continue;
    if (index-- == 0) return ch.get();
  }
  return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty()) continue;
    GameObject* next = FindIn(cur->owner_->owned_children_, seg);
    if (!next) return nullptr;
    cur = next->transform();
  }
  return const_cast<Transform*>(cur);
}

std::string Transform::IndexedName() const {
  const auto* list = SiblingList();
  size_t index = 0, same = 0;
  for (auto& s : *list) {
    if (s->name() != owner_->name() || s->destroyPending()) continue;
    if (s.get() == owner_) index = same;
    ++same;
  }
  if (same < 2 || owner_->destroyPending()) return owner_->name();
  return owner_->name() + "[" + std::to_string(index) + "]";
}

std::string Transform::IndexedPath() const {
  std::string p = IndexedName();
  for (const Transform* t = parent_; t; t = t->parent_) p = t->IndexedName() + "/" + p;
  return p;
}

int Transform::GetSiblingIndex() const {
  auto* list = SiblingList();
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* list = SiblingList();
  if (!list || list->empty()) return;
  int cur = GetSiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (cur == index) return;
  Scene::BumpShapeEpoch();
  Scene::BumpUpdateEpochFor(owner_);
  Scene::Get().NoteChildrenMoved(parent_ ? parent_->owner_ : nullptr);
  auto item = std::move((*list)[cur]);
  list->erase(list->begin() + cur);
  list->insert(list->begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() {
  auto* list = SiblingList();
  if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Each level in turn, from this one up: the same arithmetic as a call per level.
  Vec3 v = local;
  for (const Transform* t = this; t; t = t->parent_) {
    t->Settle();
    v = RotateKept(Vec3::Scale(v, t->local_scale_), t->local_rot_z_, t->turn_) + t->local_pos_;
  }
  return v;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return ParentToLocal(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Vec3 Transform::ParentToLocal(Vec3 p) const {
  Settle();
  p = RotateKept(p - local_pos_, -local_rot_z_, unturn_);
  // Dividing by one changes nothing, and most objects are unscaled.
  if (local_scale_.x == 1 && local_scale_.y == 1 && local_scale_.z == 1) return p;
  return {SafeDiv(p.x, local_scale_.x), SafeDiv(p.y, local_scale_.y), SafeDiv(p.z, local_scale_.z)};
}

Vec3 Transform::TransformVector(Vec3 local) const {
  Settle();
  Vec3 v = Rotate(Vec3::Scale(local, local_scale_), local_rot_z_);
  return parent_ ? parent_->TransformVector(v) : v;
}

void Transform::NoteWatched() {
  TransformWatch& w = watched_changes_;
  if (watched_below_) {
    w.above = true;
    ++chain_epoch_;
  }
  if (watched_here_ && !w.quiet) ListWatched();
}
void Transform::ListWatched() {
  TransformWatch& w = watched_changes_;
  if (listed_round_ == w.round) return;
  listed_round_ = w.round;
  listed_at_ = static_cast<uint32_t>(w.listed.size());
  w.listed.push_back(this);
}
void Transform::ReleaseDriversUp() {
  for (Transform* t = this; t; t = t->parent_)
    if (t->driver_) t->driver_->Unbind(*t);
}
void Transform::Watch(int delta) {
  if (delta > 0) ReleaseDriversUp();
  watched_here_ += static_cast<uint32_t>(delta);
  ForgetChain();  // worked out while nothing kept it up to date
  for (Transform* t = parent_; t; t = t->parent_) t->watched_below_ += static_cast<uint32_t>(delta);
  if (delta > 0) ListWatched();
}

const Transform::Chain& Transform::WorkOutChain() const {
  Chain& c = chain_;
  c.at = chain_epoch_;
  c.plain = false;
  float moved[3] = {0, 0, 0};
  int movers[3] = {0, 0, 0};
  bool plusZero[3] = {}, minusZero[3] = {};
  for (const Transform* t = parent_; t; t = t->parent_) {
    if (t->driver_ || t->local_rot_z_ != 0 || t->local_scale_.x != 1 || t->local_scale_.y != 1 ||
        t->local_scale_.z != 1)
      return c;
    const float p[3] = {t->local_pos_.x, t->local_pos_.y, t->local_pos_.z};
    for (int k = 0; k < 3; ++k) {
      if (p[k] != 0) {
        if (++movers[k] > 1) return c;
        moved[k] = p[k];
      } else {
        (std::signbit(p[k]) ? minusZero : plusZero)[k] = true;
      }
    }
  }
  float add[3], sub[3];
  for (int k = 0; k < 3; ++k) {
    add[k] = movers[k] ? moved[k] : plusZero[k] ? 0.0f : -0.0f;
    sub[k] = movers[k] ? moved[k] : minusZero[k] ? -0.0f : 0.0f;
  }
  c.add = {add[0], add[1], add[2]};
  c.sub = {sub[0], sub[1], sub[2]};
  c.plain = true;
  return c;
}

Vec3 Transform::WorkOutPosition() const {
  Settle();
  if (!parent_) return local_pos_;
  if (watched_here_) {
    if (const Chain& c = ParentChain(); c.plain) return local_pos_ + c.add;
  }
  // Steering reads every tourist's position each frame, and most frames nothing moved it. A
  // transform changed itself since needs no walk up its parents to know.
  if (position_at_ != 0 && changed_ <= position_at_ && ChainChangedAt() <= position_at_) return position_;
  position_ = parent_->TransformPoint(local_pos_);
  position_at_ = change_clock_;
  return position_;
}
float Transform::positionZ() const {
  // TransformPoint's z: a rotation about z keeps it, so each level scales it and adds its own.
  Settle();
  if (watched_here_ && parent_) {
    if (const Chain& c = ParentChain(); c.plain) return local_pos_.z + c.add.z;
  }
  float z = local_pos_.z;
  for (const Transform* t = parent_; t; t = t->parent_) {
    t->Settle();
    z = z * t->local_scale_.z + t->local_pos_.z;
  }
  return z;
}
void Transform::SetPosition(Vec3 world) {
  BeforeWrite();
  if (!parent_) {
    local_pos_ = world;
  } else if (const Chain* c = watched_here_ ? &ParentChain() : nullptr; c && c->plain) {
    local_pos_ = world - c->sub;
  } else {
    local_pos_ = parent_->InverseTransformPoint(world);
  }
  Touch();
}
float Transform::rotationZ() const { return local_rot_z_ + (parent_ ? parent_->rotationZ() : 0.0f); }
void Transform::SetRotationZ(float degrees) {
  BeforeWrite();
  local_rot_z_ = degrees - (parent_ ? parent_->rotationZ() : 0.0f);
  Touch();
}
Vec3 Transform::lossyScale() const {
  Settle();
  return parent_ ? Vec3::Scale(parent_->lossyScale(), local_scale_) : local_scale_;
}
void Transform::Translate(Vec3 delta) { SetPosition(position() + Rotate(delta, rotationZ())); }
Vec3 Transform::right() const { return Rotate({1, 0, 0}, rotationZ()); }
Vec3 Transform::up() const { return Rotate({0, 1, 0}, rotationZ()); }

std::string Transform::Path() const {
  std::string p = owner_->name();
  for (const Transform* t = parent_; t; t = t->parent_) p = t->owner_->name() + "/" + p;
  return p;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) {
    if (parent) SetAsLastSibling();
    return;
  }
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  BeforeWrite();
  const bool wasActive = owner_->activeInHierarchy();
  const Vec3 wpos = position();
  const float wrot = rotationZ();
  const Vec3 wscale = lossyScale();

  std::unique_ptr<GameObject> self =
      parent_ ? parent_->owner_->DetachChild(owner_) : Scene::Get().DetachRoot(owner_);
  if (!self) return;
  if (parent) {
    parent->owner_->AdoptChild(std::move(self));
  } else {
    Scene::Get().AddRoot(std::move(self));
  }
  if (worldPositionStays) {
    SetPosition(wpos);
    SetRotationZ(wrot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    local_scale_ = {SafeDiv(wscale.x, ps.x), SafeDiv(wscale.y, ps.y), SafeDiv(wscale.z, ps.z)};
    Touch();
  }
  for (size_t i = 0; i < owner_->components_.size(); ++i) owner_->components_[i]->OnTransformParentChanged();
  const bool nowActive = owner_->activeInHierarchy();
  if (wasActive != nowActive) owner_->PropagateActive(nowActive);
}

// ---------------------------------------------------------------- GameObject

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

namespace {
GameObject* FindByNameIn(GameObject* go, std::string_view name, bool activeOnly) {
  if (go->destroyPending()) return nullptr;
  if (activeOnly && !go->activeSelf()) return nullptr;
  if (go->name() == name) return go;
  for (int i = 0; i < go->transform()->childCount(); ++i)
    if (auto* f = FindByNameIn(go->transform()->GetChild(i)->gameObject(), name, activeOnly)) return f;
  return nullptr;
}
GameObject* FindImpl(std::string_view nameOrPath, bool activeOnly) {
  auto& roots = Scene::Get().roots();
  if (nameOrPath.find('/') != std::string_view::npos) {
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    std::string_view bare;
    size_t index = 0;
    if (!std::any_of(roots.begin(), roots.end(), [&](auto& r) { return r->name() == rootName; }) &&
        SplitIndex(rootName, bare, index)) {
      // An indexed root names one root: the rest of the path is looked up under it alone.
      GameObject* r = Transform::FindIn(roots, rootName);
      Transform* t = r ? r->transform()->Find(rest) : nullptr;
      return t && (!activeOnly || t->gameObject()->activeInHierarchy()) ? t->gameObject() : nullptr;
    }
    for (auto& r : roots) {
      if (r->name() != rootName || r->destroyPending()) continue;
      Transform* t = r->transform()->Find(rest);
      if (t && (!activeOnly || t->gameObject()->activeInHierarchy())) return t->gameObject();
    }
    return nullptr;
  }
  for (size_t i = 0; i < roots.size(); ++i)
    if (auto* f = FindByNameIn(roots[i].get(), nameOrPath, activeOnly)) return f;
  return nullptr;
}
void CollectTag(GameObject* go, std::string_view tag, std::vector<GameObject*>& out) {
  if (!go->activeSelf() || go->destroyPending()) return;
  if (go->tag() == tag) out.push_back(go);
  for (int i = 0; i < go->transform()->childCount(); ++i) CollectTag(go->transform()->GetChild(i)->gameObject(), tag, out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) { return FindImpl(nameOrPath, true); }
GameObject* GameObject::FindAny(std::string_view nameOrPath) { return FindImpl(nameOrPath, false); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& r : Scene::Get().roots()) CollectTag(r.get(), tag, out);
  return out;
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

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  const bool was = activeInHierarchy();
  active_self_ = active;
  const bool now = activeInHierarchy();
  if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
  if (!nowActive) {
    ++deactivations_;
    BumpLifeEpoch();
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyPending()) continue;
    if (nowActive) {
      c->InternalAwake();
      if (c->enabled() && activeInHierarchy()) c->InternalEnable();
    } else {
      c->InternalDisable();
    }
  }
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    GameObject* ch = owned_children_[i].get();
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

void GameObject::SetActiveSelfRaw(bool v) {
  active_self_ = v;
  BumpLifeEpoch();
  ++Scene::update_epoch_;
  Scene::Get().MarkUpdateChange(this, Scene::kSubtreeChanged);
}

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
  auto owned = std::move(*it);
  components_.erase(it);
  for (int k = 0; k < kContactCallbacks; ++k) contact_receivers_[k] -= (c->contactBits() >> k) & 1u;
  if (c->contactBits()) ++detail::g_contact_receiver_changes;
  if (c->kindBits() & Component::kKindCollider2D) ++detail::g_collider_shape_changes;
  if (c->stay_counted_) {
    c->stay_counted_ = false;
    --detail::g_trigger_stay_receivers;
  }
  Scene::BumpShapeEpoch();
  if (update_node_ != kNoUpdateNode) Scene::Get().components_removed_ = true;
  kinds_ = 0;
  rect_ = nullptr;
  for (auto& rest : components_) {
    kinds_ |= rest->kindBits();
    if (!rect_ && (rest->kindBits() & Component::kKindRectTransform)) rect_ = rest.get();
  }
}

void GameObject::RunDestroy() {
  if (activeInHierarchy()) {
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->InternalDisable();
  }
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    owned_children_[i]->destroy_pending_ = true;
    owned_children_[i]->RunDestroy();
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->awoken()) c->OnDestroy();
    c->EndLife();
  }
  EndLife();
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  for (size_t i = 0; i < owned_children_.size(); ++i) {
    if (owned_children_[i].get() == child) {
      auto out = std::move(owned_children_[i]);
      owned_children_.erase(owned_children_.begin() + static_cast<long>(i));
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

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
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

// ---------------------------------------------------------------- Component

// A component destroyed with its object still counts as a stay receiver until here.
Component::~Component() {
  if (stay_counted_) --detail::g_trigger_stay_receivers;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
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
uint8_t Component::subtreeBits() const {
  constexpr uint8_t kCanvas = 1u << GameObject::kPassCanvas;
  return static_cast<uint8_t>((pass_bits_ & kCanvas) | (enable_notified_ ? pass_bits_ & ~kCanvas : 0));
}

void Component::InternalEnable() {
  if (enable_notified_) return;
  const uint8_t before = subtreeBits();
  enable_notified_ = true;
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
  if (!started_) pass_bits_ |= 1u << GameObject::kPassUpdate;
  if (kind_bits_ & kKindCanvas) pass_bits_ |= 1u << GameObject::kPassCanvas;
}

// ---------------------------------------------------------------- Scene

Scene& Scene::Get() {
  static Scene s;
  return s;
}

Scene::~Scene() {
  // The objects outlive these lists while the roots go: they must not reach for them.
  for (PathStep& n : update_nodes_)
    if (n.go) n.go->update_node_ = kNoNode;
  update_nodes_.clear();
  ClearUpdateChanges();
  for (GameObject* go : moved_parents_) go->update_changes_ = 0;
  moved_parents_.clear();
}

void Scene::BumpUpdateEpochFor(GameObject* go) {
  if (!go->subtreeCount(GameObject::kPassUpdate)) return;
  ++update_epoch_;
  Get().MarkUpdateChange(go, kSubtreeChanged);
}

void Scene::NoteOwnUpdate(GameObject* go) {
  ++update_epoch_;
  Get().MarkUpdateChange(go, kOwnChanged);
}

void Scene::MarkUpdateChange(GameObject* go, uint8_t what) {
  if (rebuild_ || (go->update_changes_ & what) == what) return;
  if (!(go->update_changes_ & (kOwnChanged | kSubtreeChanged))) update_changed_.push_back(go);
  go->update_changes_ |= what;
  if ((what & kOwnChanged) && go->update_node_ != kNoNode) update_nodes_[go->update_node_].changed = true;
}

void Scene::NoteChildrenMoved(GameObject* parent) {
  if (!parent) {
    roots_moved_ = true;
  } else if (!(parent->update_changes_ & kChildrenMoved)) {
    parent->update_changes_ |= kChildrenMoved;
    moved_parents_.push_back(parent);
  }
}

void Scene::ClearUpdateChanges() {
  for (GameObject* go : update_changed_) {
    if (go->update_node_ != kNoNode) update_nodes_[go->update_node_].changed = false;
    go->update_changes_ &= static_cast<uint8_t>(~(kOwnChanged | kSubtreeChanged));
  }
  update_changed_.clear();
}

void Scene::ForgetUpdateObject(GameObject* go) {
  if (go->update_changes_ & (kOwnChanged | kSubtreeChanged)) {
    // Its stale entries may be in the list still: only a build from the tree is sure to drop them.
    update_changed_.erase(std::find(update_changed_.begin(), update_changed_.end(), go));
    rebuild_ = true;
  }
  if (go->update_changes_ & kChildrenMoved) moved_parents_.erase(std::find(moved_parents_.begin(), moved_parents_.end(), go));
  go->update_changes_ = 0;
  if (go->update_node_ != kNoNode) {
    update_nodes_[go->update_node_] = {nullptr, 0, kNoNode};
    free_nodes_.push_back(go->update_node_);
    go->update_node_ = kNoNode;
  }
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> go, int index) {
  GameObject* raw = go.get();
  BumpShapeEpoch();
  BumpUpdateEpochFor(raw);
  roots_moved_ = true;
  raw->transform_.parent_ = nullptr;
  raw->transform_.Touch();
  if (index < 0 || index >= static_cast<int>(roots_.size())) {
    roots_.push_back(std::move(go));
  } else {
    roots_.insert(roots_.begin() + index, std::move(go));
  }
  return raw;
}

std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* go) {
  for (size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i].get() == go) {
      auto out = std::move(roots_[i]);
      roots_.erase(roots_.begin() + static_cast<long>(i));
      BumpShapeEpoch();
      BumpUpdateEpochFor(out.get());
      roots_moved_ = true;
      return out;
    }
  }
  return nullptr;
}

void Scene::LoadEmpty() {
  std::vector<GameObject*> doomed;
  for (auto& r : roots_)
    if (!r->dontDestroyOnLoad()) doomed.push_back(r.get());
  for (auto* g : doomed) Object::DestroyImmediate(g);
}

void Scene::Clear() {
  destroy_queue_.clear();
  while (!roots_.empty()) Object::DestroyImmediate(roots_.back().get());
}

namespace {
bool Skip(const GameObject* go, GameObject::Pass pass) { return go->subtreeCount(pass) == 0; }

constexpr uint8_t kUpdateBit = 1u << GameObject::kPassUpdate;

// Whether the update pass calls c when it reaches it (and nothing changed on the way).
bool TakesPartInUpdate(const Component* c) {
  return (c->passBits() & kUpdateBit) && c->enabled() && !c->destroyPending() && c->enableNotified();
}

// One component's turn in the update pass. False when the loop over its object's components goes
// on without looking at the object again (Start left nothing to update).
// Inlined into both passes: it runs for every entry of every frame.
[[gnu::always_inline]] inline bool UpdateOne(Component* c) {
  try {
    if (!c->started()) {
      c->InternalStart();
      if (!c->isActiveAndEnabled()) return false;
      if (!(c->passBits() & kUpdateBit)) return false;  // paused or a no-op
    }
    c->Update();
  } catch (const std::exception& e) {
    Application::ReportException(std::string(c->TypeName()) + ".Update on " + c->gameObject()->transform()->Path(), e);
  }
  return true;
}

// The loop over go's components from index i, as the walk runs it: epoch is the participation
// epoch when the walk reached go and seen how many taking part it had met. False when the
// object's visit ends there (it went inactive or was marked for destruction).
bool VisitUpdateComponents(GameObject* go, size_t i, uint64_t epoch, uint32_t seen) {
  const auto& comps = go->components();
  // Each look at a component or child is a cache miss, and a park holds hundreds of tourists:
  // once every component taking part was seen the rest are left (unless a call changed who takes
  // part).
  for (; i < comps.size(); ++i) {
    if (seen >= go->ownCount(GameObject::kPassUpdate) && GameObject::participationEpoch() == epoch) break;
    Component* c = comps[i].get();
    if (!(c->passBits() & kUpdateBit)) continue;  // started, no-op Update
    if (c->enableNotified()) ++seen;
    if (!c->enabled() || c->destroyPending() || !c->enableNotified()) continue;
    if (!UpdateOne(c)) continue;
    if (!go->activeSelf() || go->destroyPending()) return false;
  }
  return true;
}

void VisitUpdate(GameObject* go);

// The loop over go's children from index i: only while the counts say one of them takes part.
void VisitUpdateChildren(GameObject* go, size_t i) {
  // Indexed with the size read afresh: an Update may add or remove children.
  const auto& children = go->children();
  for (; i < children.size(); ++i) {
    if (go->subtreeCount(GameObject::kPassUpdate) == go->ownCount(GameObject::kPassUpdate)) return;
    // Pointer chasing over hundreds of tourists: each child's object, its component list and
    // first component are asked for a few children ahead, in that order.
    if (i + 8 < children.size()) __builtin_prefetch(children[i + 8].get());
    if (i + 5 < children.size()) __builtin_prefetch(children[i + 5]->components().data());
    if (i + 2 < children.size() && !children[i + 2]->components().empty())
      __builtin_prefetch(children[i + 2]->components()[0].get());
    GameObject* ch = children[i].get();
    if (!Skip(ch, GameObject::kPassUpdate)) VisitUpdate(ch);
  }
}

void VisitUpdate(GameObject* go) {
  if (!go->activeSelf() || go->destroyPending()) return;
  if (!VisitUpdateComponents(go, 0, GameObject::participationEpoch(), 0)) return;
  VisitUpdateChildren(go, 0);
}
// pass: the subtrees that have nothing for f are skipped (kPassCount visits everything).
template <class F>
void VisitSimple(GameObject* go, GameObject::Pass pass, F&& f) {
  if (!go->activeSelf() || go->destroyPending()) return;
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (pass != GameObject::kPassCount && !(c->passBits() & (1u << pass))) continue;
    if (!c->enabled() || c->destroyPending() || !c->enableNotified()) continue;
    try {
      f(c);
    } catch (const std::exception& e) {
      Application::ReportException(std::string(c->TypeName()) + " on " + go->transform()->Path(), e);
    }
    if (!go->activeSelf() || go->destroyPending()) return;
  }
  const auto& children = go->children();
  if (pass == GameObject::kPassCount) {
    for (size_t i = 0; i < children.size(); ++i) VisitSimple(children[i].get(), pass, f);
    return;
  }
  // Once the children met hold all of the pass's components below this object, the rest hold
  // none (unless a call changed the counts or the tree on the way): a big parent's other children
  // are not looked at.
  const uint64_t counts = GameObject::participationEpoch(), shape = Scene::shapeEpoch();
  const uint32_t below = go->subtreeCount(pass) - go->ownCount(pass);
  uint32_t met = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (met >= below && GameObject::participationEpoch() == counts && Scene::shapeEpoch() == shape) return;
    GameObject* ch = children[i].get();
    met += ch->subtreeCount(pass);
    if (!Skip(ch, pass)) VisitSimple(ch, pass, f);
  }
}
}  // namespace

// The walk's choices with nothing changing on the way: every component it would call, in order.
void Scene::CollectOwnUpdate(GameObject* go, uint32_t node, uint32_t depth, std::vector<UpdateEntry>& out) {
  if (!go->activeSelf() || go->destroyPending()) return;
  const auto& comps = go->components();
  const uint32_t own = go->ownCount(GameObject::kPassUpdate);
  uint32_t seen = 0;
  for (size_t i = 0; i < comps.size() && seen < own; ++i) {
    Component* c = comps[i].get();
    if (!(c->passBits() & kUpdateBit)) continue;
    if (c->enableNotified()) ++seen;
    if (!TakesPartInUpdate(c)) continue;
    out.push_back({c, node, depth, static_cast<uint32_t>(i), seen});
  }
}

void Scene::CollectUpdate(GameObject* go, uint32_t node, uint32_t depth, std::vector<UpdateEntry>& out) {
  if (!go->activeSelf() || go->destroyPending()) return;
  CollectOwnUpdate(go, node, depth, out);
  const uint32_t own = go->ownCount(GameObject::kPassUpdate);
  const auto& children = go->children();
  for (size_t i = 0; i < children.size(); ++i) {
    if (go->subtreeCount(GameObject::kPassUpdate) == own) return;
    GameObject* ch = children[i].get();
    if (Skip(ch, GameObject::kPassUpdate)) continue;
    CollectUpdate(ch, NodeFor(ch, static_cast<uint32_t>(i), node), depth + 1, out);
  }
}

uint32_t Scene::NodeFor(GameObject* go, uint32_t index, uint32_t up) {
  uint32_t n = go->update_node_;
  if (n == kNoNode) {
    if (free_nodes_.empty()) {
      n = static_cast<uint32_t>(update_nodes_.size());
      update_nodes_.push_back({go, index, up});
    } else {
      n = free_nodes_.back();
      free_nodes_.pop_back();
    }
    go->update_node_ = n;
  }
  update_nodes_[n].go = go;
  update_nodes_[n].index = index;
  update_nodes_[n].up = up;
  return n;
}

void Scene::BuildUpdateList() {
  ++list_builds_;
  ClearUpdateChanges();
  for (GameObject* go : moved_parents_) go->update_changes_ &= static_cast<uint8_t>(~kChildrenMoved);
  moved_parents_.clear();
  roots_moved_ = components_removed_ = false;
  for (PathStep& n : update_nodes_)
    if (n.go) n.go->update_node_ = kNoNode;
  update_nodes_.clear();
  free_nodes_.clear();
  update_list_.clear();
  for (size_t i = 0; i < roots_.size(); ++i) {
    GameObject* r = roots_[i].get();
    if (Skip(r, GameObject::kPassUpdate)) continue;
    CollectUpdate(r, NodeFor(r, static_cast<uint32_t>(i), kNoNode), 1, update_list_);
  }
  rebuild_ = false;
  list_participation_ = GameObject::participationEpoch();
  list_update_ = update_epoch_;
  list_shape_ = shape_epoch_;
}

bool Scene::RefreshUpdateIndices() {
  // The nodes' sibling indices (and parents) where children were added, removed or reordered.
  const auto reindex = [&](const std::vector<std::unique_ptr<GameObject>>& list, uint32_t up) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (const uint32_t n = list[i]->update_node_; n != kNoNode) {
        update_nodes_[n].index = static_cast<uint32_t>(i);
        update_nodes_[n].up = up;
      }
    }
  };
  if (roots_moved_) reindex(roots_, kNoNode);
  roots_moved_ = false;
  for (GameObject* p : moved_parents_) {
    p->update_changes_ &= static_cast<uint8_t>(~kChildrenMoved);
    if (p->update_node_ != kNoNode) reindex(p->children(), p->update_node_);
  }
  moved_parents_.clear();
  // The component indices: a component removed before one in the list shifts it. The entries of
  // objects with changed components are left: they are collected again.
  if (components_removed_) {
    components_removed_ = false;
    for (UpdateEntry& e : update_list_) {
      const PathStep& n = update_nodes_[e.node];
      if (n.changed) continue;
      if (!n.go) return false;
      const auto& comps = n.go->components();
      if (e.index < comps.size() && comps[e.index].get() == e.c) continue;
      const auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == e.c; });
      if (it == comps.end()) return false;
      e.index = static_cast<uint32_t>(it - comps.begin());
    }
  }
  list_shape_ = shape_epoch_;
  return true;
}

namespace {
GameObject* ParentOf(const GameObject* go) {
  const Transform* p = go->transform()->parent();
  return p ? p->gameObject() : nullptr;
}
}  // namespace

bool Scene::FollowUpdateChanges() {
  if (list_shape_ != shape_epoch_ && !RefreshUpdateIndices()) return false;
  bool subtrees = false;
  for (const GameObject* go : update_changed_) subtrees |= (go->update_changes_ & kSubtreeChanged) != 0;
  // Out go the entries of the changed objects (and of everything below a changed subtree).
  std::erase_if(update_list_, [&](const UpdateEntry& e) {
    const PathStep& n = update_nodes_[e.node];
    if (n.changed) return true;
    if (!subtrees) return false;
    for (const GameObject* g = n.go; g; g = ParentOf(g))
      if (g->update_changes_ & kSubtreeChanged) return true;
    return false;
  });
  // In they come again where the tree has them now.
  for (GameObject* go : update_changed_) {
    bool covered = false;  // collected whole with a changed subtree above it
    for (const GameObject* g = ParentOf(go); g && !covered; g = ParentOf(g)) covered = (g->update_changes_ & kSubtreeChanged) != 0;
    if (!covered && !PlaceUpdateEntries(go, (go->update_changes_ & kSubtreeChanged) != 0)) return false;
  }
  ClearUpdateChanges();
  list_participation_ = GameObject::participationEpoch();
  list_update_ = update_epoch_;
  return true;
}

// Collects go's own entries (or those of its whole subtree) and puts them where the tree walk
// reaches them: after every entry of an object before go in scene order (its parents included),
// before those of its children and of the objects after it. False when go's place is not found.
bool Scene::PlaceUpdateEntries(GameObject* go, bool subtree) {
  object_scratch_.clear();
  for (GameObject* g = go; g; g = ParentOf(g)) {
    if (!g->activeSelf() || g->destroyPending()) return true;  // nothing of it is called
    object_scratch_.push_back(g);
  }
  const auto depth = static_cast<uint32_t>(object_scratch_.size());
  chain_scratch_.resize(depth);
  uint32_t up = kNoNode;
  for (uint32_t k = 0; k < depth; ++k) {
    GameObject* g = object_scratch_[depth - 1 - k];
    const auto& siblings = k ? object_scratch_[depth - k]->children() : roots_;
    uint32_t index = g->update_node_ != kNoNode ? update_nodes_[g->update_node_].index : 0;
    if (index >= siblings.size() || siblings[index].get() != g) {
      const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == g; });
      if (it == siblings.end()) return k > 0 ? false : true;  // a root held outside the scene: never called
      index = static_cast<uint32_t>(it - siblings.begin());
    }
    up = chain_scratch_[k] = NodeFor(g, index, up);
  }
  collect_scratch_.clear();
  if (subtree) {
    CollectUpdate(go, chain_scratch_[depth - 1], depth, collect_scratch_);
  } else {
    CollectOwnUpdate(go, chain_scratch_[depth - 1], depth, collect_scratch_);
  }
  if (collect_scratch_.empty()) return true;
  // Whether e's object comes before go: an object above go does, one in go's subtree does not,
  // and otherwise the sibling indices where their paths part decide.
  // A path that does not lead up to a root (nodes out of step with the tree) is given up on.
  bool lost = false;
  const auto before = [&](const UpdateEntry& e, int) {
    uint32_t n = e.node, d = e.depth;
    for (; d > depth && n != kNoNode; --d) n = update_nodes_[n].up;
    if (n == kNoNode || d == 0) return !(lost = true);
    if (n == chain_scratch_[d - 1]) return d < depth;
    uint32_t k = d - 1;
    while (update_nodes_[n].up != update_nodes_[chain_scratch_[k]].up) {
      n = update_nodes_[n].up;
      if (n == kNoNode || k == 0) return !(lost = true);
      --k;
    }
    return update_nodes_[n].index < update_nodes_[chain_scratch_[k]].index;
  };
  const auto at = std::lower_bound(update_list_.begin(), update_list_.end(), 0, before);
  if (lost) return false;
  update_list_.insert(at, collect_scratch_.begin(), collect_scratch_.end());
  return true;
}

// A call at entry e changed the tree, who takes part or who is alive: the rest of the pass is the
// tree walk, taken up where it stood after e (each loop at the index it had reached).
void Scene::ResumeUpdateWalk(const UpdateEntry& e, uint64_t epoch, bool checkActive) {
  // The nodes from the root down to e's object.
  path_scratch_.resize(e.depth);
  uint32_t n = e.node;
  for (uint32_t m = e.depth; m-- > 0; n = update_nodes_[n].up) path_scratch_[m] = update_nodes_[n];
  const PathStep* path = path_scratch_.data();
  GameObject* go = path[e.depth - 1].go;
  if ((!checkActive || (go->activeSelf() && !go->destroyPending())) &&
      VisitUpdateComponents(go, e.index + 1, epoch, e.seen))
    VisitUpdateChildren(go, 0);
  for (uint32_t m = e.depth - 1; m > 0; --m) VisitUpdateChildren(path[m - 1].go, path[m].index + 1);
  for (size_t i = path[0].index + 1; i < roots_.size(); ++i)
    if (!Skip(roots_[i].get(), GameObject::kPassUpdate)) VisitUpdate(roots_[i].get());
}

// Subtrees whose components neither override the pass's callback nor wait to Start are skipped:
// visiting them would call only no-ops.
void Scene::RunStartAndUpdate() {
  if (list_update_ != update_epoch_) {
    if (rebuild_ || !FollowUpdateChanges()) BuildUpdateList();
  } else if (list_shape_ != shape_epoch_ && !RefreshUpdateIndices()) {
    BuildUpdateList();
  }
  // Nothing during the pass changes the list (changes are only noted, and followed at the next
  // pass), so its place, length and epochs are read once.
  const UpdateEntry* const list = update_list_.data();
  const size_t count = update_list_.size();
  const uint64_t updateAt = list_update_, shapeAt = list_shape_;
  for (size_t k = 0; k < count; ++k) {
    if (k + 4 < count) __builtin_prefetch(list[k + 4].c);
    const UpdateEntry& e = list[k];
    const bool checked = UpdateOne(e.c);
    if (update_epoch_ != updateAt || shape_epoch_ != shapeAt) {
      ResumeUpdateWalk(e, list_participation_, checked);
      return;
    }
  }
}
void Scene::RunFixedUpdate() {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (!Skip(roots_[i].get(), GameObject::kPassFixedUpdate))
      VisitSimple(roots_[i].get(), GameObject::kPassFixedUpdate, [](Component* c) { if (c->started()) c->FixedUpdate(); });
}
void Scene::RunLateUpdate() {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (!Skip(roots_[i].get(), GameObject::kPassLateUpdate))
      VisitSimple(roots_[i].get(), GameObject::kPassLateUpdate, [](Component* c) { if (c->started()) c->LateUpdate(); });
}
void Scene::RunPause(bool paused) {
  for (size_t i = 0; i < roots_.size(); ++i)
    VisitSimple(roots_[i].get(), GameObject::kPassCount, [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Scene::QueueDestroy(Object* obj) { destroy_queue_.push_back(obj); }

void Scene::FlushDestroyed() {
  // Refs guard against entries whose object went with an earlier entry (a destroyed parent). The
  // Refs' list is kept from frame to frame: a flush does not allocate.
  while (!destroy_queue_.empty()) {
    destroying_.clear();
    for (Object* o : destroy_queue_) destroying_.emplace_back(o);
    destroy_queue_.clear();
    for (size_t i = 0; i < destroying_.size(); ++i)
      if (Object* o = destroying_[i].get()) Object::DestroyImmediate(o);
  }
}

// ---------------------------------------------------------------- Layers

namespace {
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int layer) { return (layer >= 0 && layer < 32) ? LayerNames()[layer] : std::string(); }
int Layers::Define(std::string_view name) {
  int existing = NameToLayer(name);
  if (existing >= 0) return existing;
  auto& n = LayerNames();
  for (int i = 8; i < 32; ++i) {
    if (n[i].empty()) {
      n[i] = std::string(name);
      return i;
    }
  }
  return -1;
}
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto nm : names) {
    int l = NameToLayer(nm);
    if (l >= 0) m |= (1u << l);
  }
  return m;
}

void detail::WarnMissingChild(const Transform* root, std::string_view path) {
  Log::Warning((root ? root->Path() : std::string("(no root)")) + ": no child " + std::string(path));
}

}  // namespace eng
