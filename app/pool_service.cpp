/*
 * Spawning finds the pool that belongs to a template, creating it on first use, and the pool
 * reuses a waiting instance or instantiates a new one. The service records which pool handed out
 * each object, so that a despawn can lead straight back to it. All pools hang under one root
 * object; once that root is destroyed, the next spawn starts over with no pools.
 */
#include "app/pool_service.h"

#include <algorithm>
#include <array>

#include "engine/template.h"

namespace game {

namespace {
// The list is copied first: a handler may add or remove components. Every spawn and despawn
// does this, so a usual object's components are copied without a heap allocation.
template <class Fn>
void TellPoolables(eng::GameObject* go, Fn fn) {
  constexpr size_t kInline = 8;
  const auto& comps = go->components();
  std::array<eng::Ref<eng::Component>, kInline> few;
  std::vector<eng::Ref<eng::Component>> many;
  const size_t n = comps.size();
  if (n > kInline) many.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (n > kInline) {
      many.emplace_back(comps[i].get());
    } else {
      few[i] = comps[i].get();
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // A reference reads as null when an earlier handler destroyed its component, which is then
    // skipped.
    eng::Component* c = (n > kInline ? many[i] : few[i]).get();
    if (auto* p = c ? dynamic_cast<IPoolable*>(c) : nullptr) fn(*p);
  }
}
}  // namespace

// Looks at instances in use only, so a waiting one gives false and a repeated despawn does
// nothing.
bool ObjectPool::Holds(const eng::GameObject* go) const {
  return std::any_of(usedList.begin(), usedList.end(), [&](auto& r) { return r.get() == go; });
}

eng::GameObject* ObjectPool::Spawn(eng::Vec3 position, float rotationZ, eng::Transform* parent) {
  // Instances destroyed by someone else are simply forgotten.
  waitingList.erase(std::remove_if(waitingList.begin(), waitingList.end(), [](auto& r) { return !r; }),
                    waitingList.end());
  if (waitingList.empty()) {
    eng::GameObject* go = eng::Instantiate(*prefab, position, rotationZ, parent);
    usedList.emplace_back(go);
    return go;
  }
  // Despawn appends at the back, so the instance that has waited longest is reused first.
  eng::GameObject* go = waitingList.front().get();
  waitingList.erase(waitingList.begin());
  usedList.emplace_back(go);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalRotationZ(rotationZ);
  // Activation comes last: whatever it triggers sees the new parent and pose.
  go->SetActive(true);
  return go;
}

bool ObjectPool::Despawn(eng::GameObject* go) {
  auto it = std::find_if(usedList.begin(), usedList.end(), [&](auto& r) { return r.get() == go; });
  if (it == usedList.end()) return false;
  usedList.erase(it);
  waitingList.emplace_back(go);
  go->SetActive(false);
  go->transform()->SetParent(transform(), false);
  return true;
}

eng::GameObject* PoolService::Spawn(const std::shared_ptr<eng::Template>& prefab, eng::Vec3 position, float rotationZ,
                                    eng::Transform* parent) {
  if (!prefab) return nullptr;
  if (!poolsParent_) {
    // The pools were children of the lost root, so these raw pointers must go before the search
    // below.
    objectPoolsList_.clear();
    objectsDictionary_.clear();
    eng::GameObject* root = eng::GameObject::Create(poolsParentName);
    if (eng::GameObject* controller = eng::GameObject::FindAny("GameController"))
      root->transform()->SetParent(controller->transform(), true);
    poolsParent_ = root;
  }
  ObjectPool* pool = nullptr;
  for (ObjectPool* p : objectPoolsList_)
    if (p->prefab == prefab) pool = p;
  // Pools are matched by template identity, not name: two templates with equal names get a pool
  // each.
  if (!pool) {
    eng::GameObject* holder = eng::GameObject::Create("ObjectPool" + prefab->name());
    holder->transform()->SetParent(poolsParent_->transform(), true);
    pool = holder->AddComponent<ObjectPool>();
    pool->prefab = prefab;
    objectPoolsList_.push_back(pool);
  }
  eng::GameObject* go = pool->Spawn(position, rotationZ, parent);
  // Recorded before the handlers run, so an OnSpawn that despawns its own object finds the pool.
  objectsDictionary_[go] = pool;
  TellPoolables(go, [](IPoolable& p) { p.OnSpawn(); });
  return go;
}

void PoolService::DespawnChildren(eng::Transform* parent) {
  if (!parent) return;
  // Despawning moves a child away, so the walk runs backwards: with three children it takes 2, 1,
  // 0, and no unvisited index shifts.
  for (int i = parent->childCount(); i-- > 0;) Despawn(parent->GetChild(i)->gameObject());
}

void PoolService::Despawn(eng::GameObject* go) {
  if (!go) return;
  ObjectPool* pool = nullptr;
  if (auto it = objectsDictionary_.find(go); it != objectsDictionary_.end()) {
    pool = it->second;
    objectsDictionary_.erase(it);
  } else {
    // Finds instances taken from a pool directly, which have no entry here.
    for (ObjectPool* p : objectPoolsList_)
      if (p->Holds(go)) { pool = p; break; }
  }
  // An entry is keyed by address and can outlive its object, so the pool must confirm that it
  // holds this one.
  if (!pool || !poolsParent_ || !pool->Holds(go)) return;
  TellPoolables(go, [](IPoolable& p) { p.OnDespawn(); });
  pool->Despawn(go);
}

}  // namespace game
