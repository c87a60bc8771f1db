#include "engine/scene.h"

#include "engine/app.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene_internal.h"

#include <exception>
#include <string>

namespace eng {
using scene_detail::Skip;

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

}  // namespace eng
