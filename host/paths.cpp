#include "host/paths.h"

#include <functional>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace host {

namespace {

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) out.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return out;
}

bool Live(eng::GameObject* go, bool activeOnly) {
  return !go->destroyPending() && (!activeOnly || go->activeInHierarchy());
}

// Visits every object below the roots, depth first, with the chain of objects down to it.
struct Walk {
  std::vector<eng::GameObject*> chain;
  std::function<void(eng::GameObject*)> visit;
  void Go(eng::GameObject* go) {
    if (go->destroyPending()) return;
    chain.push_back(go);
    visit(go);
    for (auto& c : go->children()) Go(c.get());
    chain.pop_back();
  }
  void All() {
    for (auto& r : eng::Scene::Get().roots()) Go(r.get());
  }
  // The chain ends in the segments (plain or indexed names).
  bool EndsWith(const std::vector<std::string>& want) const {
    if (chain.size() < want.size()) return false;
    const size_t off = chain.size() - want.size();
    for (size_t i = 0; i < want.size(); ++i) {
      const eng::GameObject* go = chain[off + i];
      if (want[i] == go->name()) continue;
      if (want[i].back() != ']' || want[i] != go->transform()->IndexedName()) return false;
    }
    return true;
  }
};

// Root canvases: a Canvas with no Canvas above it.
std::vector<eng::GameObject*> RootCanvases() {
  std::vector<eng::GameObject*> out;
  std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* go) {
    if (go->destroyPending()) return;
    if (go->GetComponent<eng::Canvas>()) {
      out.push_back(go);
      return;
    }
    for (auto& c : go->children()) visit(c.get());
  };
  for (auto& r : eng::Scene::Get().roots()) visit(r.get());
  return out;
}

eng::GameObject* Pick(std::vector<eng::GameObject*>& found, bool activeOnly, Resolved& r) {
  if (found.size() > 1 && !activeOnly) {
    std::vector<eng::GameObject*> active;
    for (auto* go : found)
      if (go->activeInHierarchy()) active.push_back(go);
    if (!active.empty()) found = active;  // what is shown comes first
  }
  if (found.size() == 1) return r.object = found[0];
  for (auto* go : found) r.candidates.push_back(go->transform()->IndexedPath());
  return nullptr;
}

bool TakesClick(const eng::Component* c) {
  if (!c->isActiveAndEnabled() || c->destroyPending()) return false;
  return dynamic_cast<const eng::Button*>(c) || dynamic_cast<const eng::Toggle*>(c) ||
         (c->WantsPointer() && !dynamic_cast<const eng::ScrollRect*>(c));
}

std::string Label(eng::GameObject* go) {
  if (auto* t = go->GetComponentInChildren<eng::Text>()) return t->text;
  return {};
}

}  // namespace

Resolved Resolve(const std::string& path, bool activeOnly) {
  Resolved r;
  const std::vector<std::string> want = Split(path);
  if (want.empty()) return r;
  // From a root: the engine's own lookup (a bare name is a root's name here).
  std::string joined;
  for (auto& s : want) joined += (joined.empty() ? "" : "/") + s;
  const std::string rooted = want.size() == 1 ? joined + "/" : joined;
  if (auto* go = activeOnly ? eng::GameObject::Find(rooted) : eng::GameObject::FindAny(rooted)) {
    r.object = go;
    return r;
  }
  // From a root canvas.
  std::vector<eng::GameObject*> found;
  for (auto* canvas : RootCanvases()) {
    eng::Transform* t = canvas->transform()->Find(joined);
    if (t && Live(t->gameObject(), activeOnly)) found.push_back(t->gameObject());
  }
  if (!found.empty()) {
    Pick(found, activeOnly, r);
    return r;
  }
  // Any tail of the full paths.
  Walk w;
  w.visit = [&](eng::GameObject* go) {
    if (Live(go, activeOnly) && w.EndsWith(want)) found.push_back(go);
  };
  w.All();
  Pick(found, activeOnly, r);
  return r;
}

std::string ShortPath(eng::GameObject* go) {
  std::string full = go->transform()->IndexedPath();
  for (eng::Transform* t = go->transform()->parent(); t; t = t->parent()) {
    if (!t->gameObject()->GetComponent<eng::Canvas>()) continue;
    bool top = true;
    for (eng::Transform* u = t->parent(); u && top; u = u->parent()) top = !u->gameObject()->GetComponent<eng::Canvas>();
    if (top) return full.substr(t->IndexedPath().size() + 1);
  }
  return full;
}

std::string TypedPath(eng::GameObject* go) {
  const std::vector<std::string> all = Split(go->transform()->IndexedPath());
  for (size_t k = 1; k < all.size(); ++k) {
    std::string tail;
    for (size_t i = all.size() - k; i < all.size(); ++i) tail += (tail.empty() ? "" : "/") + all[i];
    if (Resolve(tail, true).object == go) return tail;
  }
  return ShortPath(go);
}

std::vector<Control> ListControls() {
  std::vector<Control> out;
  eng::Canvas::PlaceAll();
  eng::Camera* cam = eng::Camera::main();
  const float w = static_cast<float>(eng::ScreenSize::width()), h = static_cast<float>(eng::ScreenSize::height());
  Walk walk;
  walk.visit = [&](eng::GameObject* go) {
    if (!go->activeInHierarchy()) return;
    const eng::Component* taker = nullptr;
    for (auto& c : go->components())
      if (TakesClick(c.get())) {
        taker = c.get();
        break;
      }
    if (!taker) return;
    if (auto* rt = go->GetComponent<eng::RectTransform>()) {
      const eng::Vec3 c = rt->WorldCenter();
      if (eng::EventSystem::ReceiverAt({c.x, c.y}) != go) return;
      const char* kind = go->GetComponent<eng::Button>() ? "button" : go->GetComponent<eng::Toggle>() ? "toggle" : "control";
      out.push_back({go, TypedPath(go), kind, Label(go)});
      return;
    }
    if (!cam) return;
    const eng::Vec3 s = cam->WorldToScreenPoint(go->transform()->position());
    if (s.x < 0 || s.y < 0 || s.x > w || s.y > h) return;
    if (eng::Input::SceneReceiverAt({s.x, s.y}) != go) return;
    out.push_back({go, TypedPath(go), "world", {}});
  };
  walk.All();
  return out;
}

std::vector<std::string> ShownPaths() {
  std::vector<std::string> out;
  Walk walk;
  walk.visit = [&](eng::GameObject* go) {
    if (go->activeInHierarchy()) out.push_back(ShortPath(go));
  };
  walk.All();
  return out;
}

}  // namespace host
