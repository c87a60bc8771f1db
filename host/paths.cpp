#include "host/paths.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "facilities/facility_components.h"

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

bool Live(eng::GameObject* go, bool shownOnly) { return !go->destroyPending() && (!shownOnly || OnScreen(go)); }

// Visits every object below the roots, depth first, with the chain of objects down to it; with
// activeOnly, only those active in the hierarchy.
struct Walk {
  std::vector<eng::GameObject*> chain;
  std::function<void(eng::GameObject*)> visit;
  bool activeOnly = false;
  void Go(eng::GameObject* go) {
    if (go->destroyPending() || (activeOnly && !go->activeSelf())) return;
    chain.push_back(go);
    visit(go);
    for (auto& c : go->children()) Go(c.get());
    chain.pop_back();
  }
  void All() {
    for (auto& r : eng::Scene::Get().roots()) Go(r.get());
  }
  bool EndsWith(const std::vector<std::string>& want) const;
};

// The chain ends in the segments (plain or indexed names).
bool ChainEndsWith(const std::vector<eng::GameObject*>& chain, const std::vector<std::string>& want) {
  if (chain.size() < want.size()) return false;
  const size_t off = chain.size() - want.size();
  for (size_t i = 0; i < want.size(); ++i) {
    const eng::GameObject* go = chain[off + i];
    if (want[i] == go->name()) continue;
    if (want[i].back() != ']' || want[i] != go->transform()->IndexedName()) return false;
  }
  return true;
}

bool Walk::EndsWith(const std::vector<std::string>& want) const { return ChainEndsWith(chain, want); }

// The objects shown at one moment, by name, each with the chain of objects down to it, and the
// root canvases: one listing resolves many candidate paths against the same scene, and walking the
// whole scene for each of them made `controls` cost most of a long scripted run.
struct ShownIndex {
  struct Entry {
    eng::GameObject* go;
    std::vector<eng::GameObject*> chain;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::vector<size_t>> byName;
  std::vector<eng::GameObject*> canvases;
};

// Root canvases: a Canvas with no Canvas above it.
std::vector<eng::GameObject*> RootCanvases() {
  std::vector<eng::GameObject*> out;
  std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* go) {
    if (go->destroyPending() || go->subtreeCount(eng::GameObject::kPassCanvas) == 0) return;
    if (go->FindKind(eng::Component::kKindCanvas)) {
      out.push_back(go);
      return;
    }
    for (auto& c : go->children()) visit(c.get());
  };
  for (auto& r : eng::Scene::Get().roots()) visit(r.get());
  return out;
}

// With several objects fitting, their paths are listed only when asked for (an error names them).
eng::GameObject* Pick(std::vector<eng::GameObject*>& found, bool shownOnly, Resolved& r, bool listCandidates) {
  if (found.size() > 1 && !shownOnly) {
    std::vector<eng::GameObject*> shown;
    for (auto* go : found)
      if (OnScreen(go)) shown.push_back(go);
    if (!shown.empty()) found = shown;  // what is shown comes first
  }
  if (found.size() == 1) return r.object = found[0];
  if (!listCandidates) return nullptr;
  for (auto* go : found) r.candidates.push_back(go->transform()->IndexedPath());
  return nullptr;
}

bool TakesClick(const eng::Component* c) {
  if (!c->isActiveAndEnabled() || c->destroyPending()) return false;
  return dynamic_cast<const eng::Button*>(c) || dynamic_cast<const eng::Toggle*>(c) ||
         (c->WantsPointer() && !dynamic_cast<const eng::ScrollRect*>(c));
}

std::string Label(eng::GameObject* go) {
  if (auto* t = go->GetComponentInChildren<eng::Text>(); t && !t->text.empty()) return t->Describe();
  return {};
}

// A hidden panel: an enabled canvas group at alpha 0.
bool HiddenGroup(const eng::GameObject* go) {
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<const eng::CanvasGroup*>(c.get()); g && g->enabled() && g->alpha <= 0) return true;
  return false;
}

}  // namespace

bool OnScreen(const eng::GameObject* go) {
  return go && !go->destroyPending() && go->activeInHierarchy() && eng::CanvasGroup::AlphaAt(go) > 0;
}

std::string HiddenReason(const eng::GameObject* go) {
  if (OnScreen(go)) return {};
  std::vector<const eng::GameObject*> chain;
  for (const eng::Transform* t = go->transform(); t; t = t->parent()) chain.push_back(t->gameObject());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->activeSelf()) return (*it)->transform()->IndexedPath() + " is inactive";
    if (HiddenGroup(*it)) return (*it)->transform()->IndexedPath() + " is hidden (its canvas group's alpha is 0)";
  }
  return go->transform()->IndexedPath() + " is hidden";
}

namespace {

ShownIndex IndexShown() {
  ShownIndex ix;
  ix.canvases = RootCanvases();
  Walk w;
  w.activeOnly = true;  // nothing below an inactive object is shown
  w.visit = [&](eng::GameObject* go) {
    // What OnScreen asks but for what the walk already holds: active and not being destroyed.
    if (!(eng::CanvasGroup::AlphaAt(go) > 0)) return;
    ix.byName[go->name()].push_back(ix.entries.size());
    ix.entries.push_back({go, w.chain});
  };
  w.All();
  return ix;
}

// Resolve; with an index of the shown objects (for shown objects only) the canvases and the tails
// are looked up in it.
Resolved ResolveIn(const std::string& path, bool shownOnly, const ShownIndex* index, bool listCandidates = true) {
  Resolved r;
  const std::vector<std::string> want = Split(path);
  if (want.empty()) return r;
  // From a root: the engine's own lookup (a bare name is a root's name here).
  std::string joined;
  for (auto& s : want) joined += (joined.empty() ? "" : "/") + s;
  const std::string rooted = want.size() == 1 ? joined + "/" : joined;
  if (auto* go = eng::GameObject::FindAny(rooted); go && Live(go, shownOnly)) {
    r.object = go;
    return r;
  }
  // From a root canvas.
  std::vector<eng::GameObject*> found;
  const std::vector<eng::GameObject*> canvases = index ? std::vector<eng::GameObject*>{} : RootCanvases();
  for (auto* canvas : index ? index->canvases : canvases) {
    eng::Transform* t = canvas->transform()->Find(joined);
    if (t && Live(t->gameObject(), shownOnly)) found.push_back(t->gameObject());
  }
  if (!found.empty()) {
    Pick(found, shownOnly, r, listCandidates);
    return r;
  }
  // Any tail of the full paths.
  if (index) {
    auto take = [&](const std::string& name) {
      auto it = index->byName.find(name);
      if (it == index->byName.end()) return;
      for (size_t i : it->second)
        if (ChainEndsWith(index->entries[i].chain, want)) found.push_back(index->entries[i].go);
    };
    const std::string& last = want.back();
    take(last);
    if (const size_t bracket = last.rfind('['); last.back() == ']' && bracket != std::string::npos && bracket > 0)
      take(last.substr(0, bracket));
  } else {
    Walk w;
    w.visit = [&](eng::GameObject* go) {
      if (Live(go, shownOnly) && w.EndsWith(want)) found.push_back(go);
    };
    w.All();
  }
  Pick(found, shownOnly, r, listCandidates);
  return r;
}

// The shortest tail of the object's path that resolves to it alone among the shown objects.
std::string TypedPathIn(eng::GameObject* go, const ShownIndex* index) {
  const std::vector<std::string> all = Split(go->transform()->IndexedPath());
  for (size_t k = 1; k < all.size(); ++k) {
    std::string tail;
    for (size_t i = all.size() - k; i < all.size(); ++i) tail += (tail.empty() ? "" : "/") + all[i];
    if (ResolveIn(tail, true, index, false).object == go) return tail;
  }
  return ShortPath(go);
}

}  // namespace

Resolved Resolve(const std::string& path, bool shownOnly) { return ResolveIn(path, shownOnly, nullptr); }

eng::GameObject* ResolveShown(const std::string& path, std::string& error, bool quoted) {
  const std::string named = quoted ? "'" + path + "'" : path;
  const Resolved r = Resolve(path, true);
  if (r.object) return r.object;
  if (!r.candidates.empty()) {
    error = "'" + path + "' fits " + std::to_string(r.candidates.size()) + " objects:";
    for (auto& c : r.candidates) error += "\n  " + c;
    return nullptr;
  }
  // Something fits but is not shown: a stale path, refused with what hides it.
  const Resolved any = Resolve(path, false);
  if (any.object) {
    error = named + " is not shown: " + HiddenReason(any.object);
  } else if (!any.candidates.empty()) {
    error = "no shown object at " + named + " (the " + std::to_string(any.candidates.size()) + " objects it fits are hidden)";
  } else {
    error = "no active object at " + named;
  }
  return nullptr;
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

std::string TypedPath(eng::GameObject* go) { return TypedPathIn(go, nullptr); }

std::vector<Control> ListControls() {
  std::vector<Control> out;
  eng::Canvas::PlaceAll();
  const ShownIndex shown = IndexShown();
  auto typedPath = [&shown](eng::GameObject* go) { return TypedPathIn(go, &shown); };
  eng::Camera* cam = eng::Camera::main();
  const float w = static_cast<float>(eng::ScreenSize::width()), h = static_cast<float>(eng::ScreenSize::height());
  // A scene object, touched through the main camera: one outside the view is listed with where it
  // lies; one in the view when the touch there reaches it (a handler's object, or the collider game
  // code picks, with no UI in front).
  auto world = [&](eng::GameObject* go, bool picked) {
    if (!cam) return;
    const eng::Vec3 s = cam->WorldToScreenPoint(go->transform()->position());
    if (s.x < 0 || s.y < 0 || s.x > w || s.y > h) {
      out.push_back({go, typedPath(go), "world", {}, "outside the view at " + Point(s)});
      return;
    }
    if (picked) {
      if (eng::EventSystem::RaycastUI({s.x, s.y})) return;
      const eng::Ray ray = cam->ScreenPointToRay({s.x, s.y});
      if (eng::Physics2D::PickGameObject({ray.origin.x, ray.origin.y}) != go) return;
    } else if (eng::Input::SceneReceiverAt({s.x, s.y}) != go) {
      return;
    }
    out.push_back({go, typedPath(go), "world", {}, {}});
  };
  // The objects in walk order first, the controls' centres all tested in one go against the
  // screen as it is, then the listing in that order.
  struct Candidate {
    eng::GameObject* go;
    enum { kUi, kWorld, kPicked } how;
    size_t point = 0;  // a UI control's centre in `centres`
  };
  std::vector<Candidate> candidates;
  std::vector<eng::Vec2> centres;
  Walk walk;
  walk.activeOnly = true;
  walk.visit = [&](eng::GameObject* go) {
    const eng::Component* taker = nullptr;
    for (auto& c : go->components())
      if (TakesClick(c.get())) {
        taker = c.get();
        break;
      }
    auto* rt = go->GetComponent<eng::RectTransform>();
    if (!rt && game::StallBubbleEvent::Picks(go)) return candidates.push_back({go, taker ? Candidate::kWorld : Candidate::kPicked});
    if (!taker) return;
    if (!rt) return candidates.push_back({go, Candidate::kWorld});
    const eng::Vec3 c = rt->WorldCenter();
    candidates.push_back({go, Candidate::kUi, centres.size()});
    centres.push_back({c.x, c.y});
  };
  walk.All();
  std::vector<eng::GameObject*> receivers(centres.size());
  eng::EventSystem::ReceiversAt(centres, receivers);
  for (const Candidate& c : candidates) {
    if (c.how != Candidate::kUi) {
      world(c.go, c.how == Candidate::kPicked);
      continue;
    }
    if (receivers[c.point] != c.go) continue;
    const char* kind = c.go->GetComponent<eng::Button>() ? "button" : c.go->GetComponent<eng::Toggle>() ? "toggle" : "control";
    out.push_back({c.go, typedPath(c.go), kind, Label(c.go), {}});
  }
  return out;
}

std::vector<std::string> ShownPaths() {
  std::vector<std::string> out;
  Walk walk;
  walk.activeOnly = true;
  walk.visit = [&](eng::GameObject* go) {
    if (OnScreen(go)) out.push_back(ShortPath(go));
  };
  walk.All();
  return out;
}

std::string Point(eng::Vec3 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

}  // namespace host
