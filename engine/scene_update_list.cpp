// The update pass and the list it runs down, kept up to date with the changes noted between passes.
#include "engine/scene.h"

#include "engine/app.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene_internal.h"

#include <algorithm>
#include <exception>
#include <string>

namespace eng {
using scene_detail::Skip;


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

namespace {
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

}  // namespace eng
