#pragma once
// Per-template pools of scene objects: instances are returned and reused, never destroyed.
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/singleton_object.h"
#include "engine/asset.h"
#include "engine/registry.h"

namespace game {

// A component that wants to know when its object leaves or returns to a pool. Spawn tells every
// such component of the spawned object (not its children) after activating it; Despawn tells
// them before deactivating it.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void OnSpawn() {}
  virtual void OnDespawn() {}
};

class ObjectPool : public eng::Component {
 public:
  ENG_COMPONENT(ObjectPool)
  std::shared_ptr<eng::Template> prefab;
  std::vector<eng::Ref<eng::GameObject>> usedList;
  std::vector<eng::Ref<eng::GameObject>> waitingList;

  eng::GameObject* Spawn(eng::Vec3 position, float rotationZ, eng::Transform* parent);
  // False when the instance is not in use from this pool.
  bool Despawn(eng::GameObject* go);
  bool Holds(const eng::GameObject* go) const;
};

class PoolService : public SingletonObject<PoolService> {
 public:
  ENG_COMPONENT(PoolService)
  static constexpr const char* poolsParentName = "ObjectPools";

  // A new instance takes position and rotation as world values; a reused one as local values
  // under parent. Returns null for a null template.
  eng::GameObject* Spawn(const std::shared_ptr<eng::Template>& prefab, eng::Vec3 position = {}, float rotationZ = 0,
                         eng::Transform* parent = nullptr);
  // Returns the instance to its pool; anything not handed out by a pool is left alone.
  void Despawn(eng::GameObject* go);
  // Returns every child of parent (the rows of a list), last first; null does nothing.
  void DespawnChildren(eng::Transform* parent);

  eng::GameObject* poolsParent() const { return poolsParent_.get(); }
  const std::vector<ObjectPool*>& pools() const { return objectPoolsList_; }

 private:
  eng::Ref<eng::GameObject> poolsParent_;
  std::vector<ObjectPool*> objectPoolsList_;  // children of poolsParent_: live as long as it does
  std::unordered_map<const eng::GameObject*, ObjectPool*> objectsDictionary_;
};

}  // namespace game
