/*
 * Converts points, rotations and scales between an object's local space and the world by walking
 * the parent chain, and edits the object tree itself. A level applies scale, then rotation about
 * z, then offset; the inverse undoes them in reverse order from the root down. Setters first
 * unbind a driver, then change the local values, then call Touch, which advances the shared change
 * clock that cached world positions are checked against. For watched transforms, a summary of the
 * parents replaces the walk when they only translate.
 */
#include "engine/transform.h"

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * mathf::kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A zero divisor gives 0, so an object or parent scaled to nothing yields finite coordinates
// instead of infinity or NaN.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Rotate with the cos and sin kept from the last call for the same angle.
template <class Turn>
Vec3 RotateKept(Vec3 v, float degrees, Turn& kept) {
  if (degrees == 0) return v;
  // Cosine and sine are recomputed only when the angle differs from the kept one. Callers keep
  // separate slots for the angle and its negative, so alternating forward and inverse conversions
  // do not evict each other.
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

int Transform::GetSiblingIndex() const {
  auto* list = SiblingList();
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

// The index is clamped and names the final place, after the item has been taken out: in A B C D,
// moving A to 2 gives B C A D.
void Transform::SetSiblingIndex(int index) {
  auto* list = SiblingList();
  if (!list || list->empty()) return;
  int cur = GetSiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (cur == index) return;
  // The notices follow the early returns, so a move to the current place raises none.
  Scene::BumpShapeEpoch();
  Scene::BumpUpdateEpochFor(owner_);
  Scene::Get().NoteChildrenMoved(parent_ ? parent_->owner_ : nullptr);
  owner_->NoteChangeForParent();
  auto item = std::move((*list)[cur]);
  list->erase(list->begin() + cur);
  list->insert(list->begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() {
  auto* list = SiblingList();
  if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// A transform counts as a child of itself, which SetParent relies on to reject parenting an object
// to itself as well as to a descendant.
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
  // Offset, rotation and scale come off in the opposite order to TransformPoint. With offset (10,
  // 0), 90 degrees and scale 2, local (1, 0) maps to (10, 2); here (10, 2) becomes (0, 2), then
  // (2, 0), then (1, 0).
  p = RotateKept(p - local_pos_, -local_rot_z_, unturn_);
  // Dividing by one changes nothing, and most objects are unscaled.
  if (local_scale_.x == 1 && local_scale_.y == 1 && local_scale_.z == 1) return p;
  return {SafeDiv(p.x, local_scale_.x), SafeDiv(p.y, local_scale_.y), SafeDiv(p.z, local_scale_.z)};
}

// Offsets are left out, so the result is a direction with length, unaffected by where the objects
// stand.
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
  // The destructor uses this index to null the entry, so the mirror finds no dangling pointer.
  listed_at_ = static_cast<uint32_t>(w.listed.size());
  w.listed.push_back(this);
}
void Transform::ReleaseDriversUp() {
  for (Transform* t = this; t; t = t->parent_)
    if (t->driver_) t->driver_->Unbind(*t);
}
void Transform::Watch(int delta) {
  if (delta > 0) ReleaseDriversUp();
  // A delta of -1 converts to the largest uint32_t, and the wrapping addition then subtracts one.
  watched_here_ += static_cast<uint32_t>(delta);
  ForgetChain();  // worked out while nothing kept it up to date
  for (Transform* t = parent_; t; t = t->parent_) t->watched_below_ += static_cast<uint32_t>(delta);
  if (delta > 0) ListWatched();
}

const Transform::Chain& Transform::WorkOutChain() const {
  Chain& c = chain_;
  // Stamped before the walk, so a chain found not plain is remembered too and is not walked again
  // until the epoch moves.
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
        // Two parents moving the same axis rule the shortcut out, since adding 3 and then 4 can
        // round differently from adding 7. Offsets (3, 0, 0) and (0, 5, 0) are fine and sum to (3,
        // 5, 0).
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
  // Read after TransformPoint, because settling a driven parent there can advance the clock; an
  // earlier reading would make this result look stale at once.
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
// Needs no Settle: drivers supply only position or scale.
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
  // The world pose is taken while the old parents are still attached.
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
    // The world position depends on the parents and the local offset alone, so the later rotation
    // and scale writes do not disturb it.
    SetPosition(wpos);
    SetRotationZ(wrot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5.
    local_scale_ = {SafeDiv(wscale.x, ps.x), SafeDiv(wscale.y, ps.y), SafeDiv(wscale.z, ps.z)};
    Touch();
  }
  // The size is read again on each turn, so components added by a callback are reached too.
  for (size_t i = 0; i < owner_->components_.size(); ++i) owner_->components_[i]->OnTransformParentChanged();
  const bool nowActive = owner_->activeInHierarchy();
  if (wasActive != nowActive) owner_->PropagateActive(nowActive);
}

}  // namespace eng
