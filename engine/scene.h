#pragma once
// The scene: its roots, the per-frame passes over them, the incremental update list the update
// pass runs down, and the deferred destruction at the end of a frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "engine/object_life.h"

namespace eng {

class Component;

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

}  // namespace eng
