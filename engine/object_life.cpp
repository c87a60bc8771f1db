/*
 * Destroy marks a GameObject or Component as pending, then queues it while a frame runs or passes
 * it straight to DestroyImmediate, which takes it out through its owner.
 */
#include "engine/object_life.h"

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace eng {

void Object::Destroy(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    // Already pending, so a second Destroy in the same frame does not queue it twice.
    if (go->destroy_pending_) return;
    go->destroy_pending_ = true;
    go->NoteChangeForParent();
    BumpLifeEpoch();
    Scene::BumpUpdateEpochFor(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (c->destroyPending()) return;
    c->MarkDestroyPending();
    // Without the update-pass bit, no update epoch needs to move.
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
    go->NoteChangeForParent();
    BumpLifeEpoch();
    Scene::BumpUpdateEpochFor(go);
    // Runs while go is still attached, so its parent link is intact until the detach below.
    go->RunDestroy();
    if (Transform* p = go->transform()->parent()) {
      auto owned = p->gameObject()->DetachChild(go);
      // Drops the ownership the parent handed over; go must not be used after this.
      owned.reset();
    } else {
      auto owned = Scene::Get().DetachRoot(go);
      owned.reset();
    }
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (GameObject* owner = c->gameObject()) owner->RemoveComponent(c);
  }
}

}  // namespace eng
