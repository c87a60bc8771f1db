#pragma once
// Transforms: an object's place in the tree and its local pose, the world pose worked out from
// the parents, and the changes that mirrors of watched transforms follow.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

class GameObject;
class Transform;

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

}  // namespace eng
