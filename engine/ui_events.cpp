#include "engine/ui_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "engine/app.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace eng {

namespace {

// ---------------------------------------------------------------- hit test

// Where a canvas sits in the draw order: its sorting order, then the order canvases were met.
struct CanvasKey {
  int order = 0;
  int sequence = 0;
};

struct Raycast {
  Vec2 point;
  std::span<const GameObject* const> leftOut;  // subtrees the test does not see
  int sequence = 0;
  int draw = 0;
  GameObject* best = nullptr;
  CanvasKey bestKey;
  int bestDraw = -1;

  bool Beats(CanvasKey k, int draw) const {
    if (!best) return true;
    if (k.order != bestKey.order) return k.order > bestKey.order;
    if (k.sequence != bestKey.sequence) return k.sequence > bestKey.sequence;
    return draw > bestDraw;
  }
};

// What the walk carries down from a parent: the point in the parent's space and the parent's
// lossy scale, so each object's test costs one step instead of a walk to the root. The steps are
// those of RectTransform::ContainsScreenPoint, in the same order, so the answers are the same.
struct Frame {
  Vec3 point;  // the hit point in the parent's space (the world at a root)
  Vec3 lossy;  // the parent's lossy scale (one at a root)
  bool insideClips = true;  // inside every mask above
};

bool Contains(const RectTransform* rt, Vec3 localPoint, Vec3 lossy) {
  if (std::fabs(lossy.x) < 1e-6f || std::fabs(lossy.y) < 1e-6f) return false;
  return rt->rect().Contains(localPoint.xy());
}

// What an object sets for itself and the walk below it: the canvas it draws in, whether its
// canvas groups let it block hits, and whether a mask of its own clips what lies below.
struct Scope {
  const CanvasKey* canvas;
  bool blocks;
  bool masks = false;
  CanvasKey key;  // a canvas of its own that sorts by itself
};

// Takes the parent's canvas and blocking in s; false when nothing at or below the object can be hit.
// kLeavesOut: whether subtrees are left out; the plain test (every frame) looks at no list.
template <bool kLeavesOut>
[[gnu::always_inline]] inline bool Enter(GameObject* go, std::span<const GameObject* const> leftOut, int& sequence, Scope& s) {
  if (!go->activeSelf() || go->destroyPending()) return false;
  if constexpr (kLeavesOut) {
    for (const GameObject* out : leftOut)
      if (out == go) return false;
  }
  const auto& comps = go->components();
  const uint8_t kinds = go->componentKinds();
  bool groupIgnoresParents = false, groupBlocks = true;
  Canvas* ownCanvas = nullptr;
  constexpr uint8_t kScoped = Component::kKindCanvas | Component::kKindCanvasGroup | Component::kKindMask;
  for (size_t i = 0; (kinds & kScoped) && i < comps.size(); ++i) {
    Component* c = comps[i].get();
    const uint8_t kind = c->kindBits();
    if (!kind) continue;
    if (kind & Component::kKindCanvas) {
      if (!c->enabled()) return false;  // a disabled canvas draws nothing below it
      ownCanvas = static_cast<Canvas*>(c);
    } else if (kind & Component::kKindCanvasGroup) {
      if (!c->enabled()) continue;
      auto* g = static_cast<CanvasGroup*>(c);
      groupBlocks = groupBlocks && g->blocksRaycasts;
      groupIgnoresParents = groupIgnoresParents || g->ignoreParentGroups;
    } else if ((kind & Component::kKindMask) && c->enabled()) {
      s.masks = true;
    }
  }
  if (ownCanvas) {
    if (!s.canvas) {
      ownCanvas->Place();
      s.key = {ownCanvas->sortingOrder, ++sequence};
      s.canvas = &s.key;
    } else if (ownCanvas->overrideSorting) {
      s.key = {ownCanvas->sortingOrder, ++sequence};
      s.canvas = &s.key;
    }
  }
  s.blocks = groupIgnoresParents ? groupBlocks : (s.blocks && groupBlocks);
  return true;
}

// One step down the tree.
[[gnu::always_inline]] inline Frame Step(const Transform* t, const Frame& up) {
  return {t->ParentToLocal(up.point), t->parent() ? Vec3::Scale(up.lossy, t->localScale()) : t->localScale(), up.insideClips};
}

// Whether a graphic of a raycast-target object in a canvas takes the hit at the point.
[[gnu::always_inline]] inline bool TakesHit(const GameObject* go, const RectTransform* rt, const Frame& here, bool insideClipsAbove, Vec2 point) {
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (!(comps[i]->kindBits() & Component::kKindGraphic)) continue;
    auto* g = static_cast<Graphic*>(comps[i].get());
    if (!g->enabled() || !g->raycastTarget || g->destroyPending()) continue;
    if (!Contains(rt, here.point, here.lossy) || !insideClipsAbove) return false;
    if (g->IsRaycastLocationValid(point)) return true;
  }
  return false;
}

[[gnu::always_inline]] inline bool CanTakeHits(const GameObject* go, const RectTransform* rt, const Scope& s) {
  return s.blocks && rt && (go->componentKinds() & Component::kKindGraphic);
}

template <bool kLeavesOut>
void Visit(GameObject* go, Raycast& rc, const CanvasKey* canvas, bool blocks, const Frame& up) {
  Scope s{canvas, blocks};
  if (!Enter<kLeavesOut>(go, rc.leftOut, rc.sequence, s)) return;
  const auto* rt = static_cast<const RectTransform*>(go->rectComponent());
  Frame here = Step(go->transform(), up);
  if (s.canvas) {
    const int draw = ++rc.draw;
    if (CanTakeHits(go, rt, s) && rc.Beats(*s.canvas, draw) && TakesHit(go, rt, here, up.insideClips, rc.point)) {
      rc.best = go;
      rc.bestKey = *s.canvas;
      rc.bestDraw = draw;
    }
    if (s.masks && rt) here.insideClips = up.insideClips && Contains(rt, here.point, here.lossy);
  }
  const auto& children = go->children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* ch = children[i].get();
    // Outside every canvas, only subtrees holding a canvas can be hit.
    if (!s.canvas && ch->subtreeCount(GameObject::kPassCanvas) == 0) continue;
    Visit<kLeavesOut>(ch, rc, s.canvas, s.blocks, here);
  }
}

// The hit test at many points: one walk (the one Visit makes) lists the objects that can take a
// hit with their place in the draw order, then each point tries them from the topmost down, and
// works out the geometry only of the objects it tries and their parents.
struct Snapshot {
  struct Node {
    GameObject* go;
    const RectTransform* rt;
    int parent;  // -1 at a root
    bool clips;  // a mask of its own clips what lies below
  };
  struct Candidate {
    CanvasKey key;
    int draw;
    int node;
  };
  std::span<const GameObject* const> leftOut;
  std::vector<Node> nodes;
  std::vector<Candidate> candidates;  // topmost first
  int sequence = 0, draw = 0;

  void Collect(GameObject* go, const CanvasKey* canvas, bool blocks, int parent) {
    Scope s{canvas, blocks};
    if (!Enter<true>(go, leftOut, sequence, s)) return;
    const auto* rt = static_cast<const RectTransform*>(go->rectComponent());
    const int index = static_cast<int>(nodes.size());
    nodes.push_back({go, rt, parent, s.canvas && s.masks && rt});
    if (s.canvas) {
      const int d = ++draw;
      if (CanTakeHits(go, rt, s)) candidates.push_back({*s.canvas, d, index});
    }
    const auto& children = go->children();
    for (size_t i = 0; i < children.size(); ++i) {
      GameObject* ch = children[i].get();
      if (!s.canvas && ch->subtreeCount(GameObject::kPassCanvas) == 0) continue;
      Collect(ch, s.canvas, s.blocks, index);
    }
  }
  void CollectAll() {
    auto& roots = Scene::Get().roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i]->subtreeCount(GameObject::kPassCanvas) > 0) Collect(roots[i].get(), nullptr, true, -1);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      if (a.key.order != b.key.order) return a.key.order > b.key.order;
      if (a.key.sequence != b.key.sequence) return a.key.sequence > b.key.sequence;
      return a.draw > b.draw;
    });
  }

  // The frame a node hands its children at one point (memo[i] valid where seen[i] == round).
  struct Query {
    Frame world;
    uint32_t round = 0;
    std::vector<Frame> memo;
    std::vector<uint32_t> seen;
  };
  const Frame& Below(int i, Query& q) const {
    if (q.seen[static_cast<size_t>(i)] == q.round) return q.memo[static_cast<size_t>(i)];
    const Node& n = nodes[static_cast<size_t>(i)];
    const Frame& up = n.parent < 0 ? q.world : Below(n.parent, q);
    Frame here = Step(n.go->transform(), up);
    if (n.clips) here.insideClips = up.insideClips && Contains(n.rt, here.point, here.lossy);
    q.seen[static_cast<size_t>(i)] = q.round;
    return q.memo[static_cast<size_t>(i)] = here;
  }
  void Test(std::span<const Vec2> points, std::span<GameObject*> out) const {
    Query q;
    q.memo.resize(nodes.size());
    q.seen.assign(nodes.size(), 0);
    for (size_t p = 0; p < points.size(); ++p) {
      ++q.round;
      q.world = {{points[p].x, points[p].y, 0}, Vec3::One(), true};
      out[p] = nullptr;
      for (const Candidate& c : candidates) {
        const Node& n = nodes[static_cast<size_t>(c.node)];
        // A node's own frame is what it hands down, but for the clip of its own mask.
        const bool above = n.parent < 0 ? true : Below(n.parent, q).insideClips;
        const Frame& here = Below(c.node, q);
        if (TakesHit(n.go, n.rt, here, above, points[p])) {
          out[p] = n.go;
          break;
        }
      }
    }
  }
};

// ---------------------------------------------------------------- dispatch

bool Live(const Component* c) { return c && c->isActiveAndEnabled() && !c->destroyPending(); }

// A component that takes clicks (a ScrollRect wants the pointer only to drag).
bool TakesClick(const Component* c) {
  if (!Live(c)) return false;
  if (dynamic_cast<const Button*>(c) || dynamic_cast<const Toggle*>(c)) return true;
  return c->WantsPointer() && !dynamic_cast<const ScrollRect*>(c);
}

GameObject* FindReceiver(GameObject* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (TakesClick(c.get())) return t->gameObject();
  return nullptr;
}

Component* FindDragHandler(GameObject* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (Live(c.get()) && c->WantsPointer()) return c.get();
  return nullptr;
}

void ClickTargets(GameObject* go, std::vector<Ref<Component>>& out) {
  out.clear();
  if (!go) return;
  for (auto& c : go->components())
    if (TakesClick(c.get())) out.emplace_back(c.get());
}

bool IsGenericHandler(const Component* c) {
  return !dynamic_cast<const Button*>(c) && !dynamic_cast<const Toggle*>(c);
}

struct PressState {
  Vec2 pointer;
  bool pressing = false, dragging = false, eligible = false;
  Vec2 pressPos, lastPos;
  Ref<GameObject> hit;
  Ref<GameObject> receiver;
  bool hadReceiver = false;
  Ref<Component> dragHandler;
  std::string receiverPath;
  std::string error;
  std::vector<Ref<Component>> targets;
};

struct LastRelease {
  TapResult result;
  int64_t frame = -1;
};

LastRelease& Last() {
  static LastRelease l;
  return l;
}

PressState& S() {
  static PressState s;
  return s;
}

void ClearPress() {
  PressState& s = S();
  const Vec2 pointer = s.pointer;
  std::vector<Ref<Component>> keep = std::move(s.targets);
  keep.clear();
  s = PressState{};
  s.pointer = pointer;
  s.targets = std::move(keep);
}

PointerEventData EventAt(Vec2 p, Vec2 delta) {
  PointerEventData d;
  d.position = p;
  d.delta = delta;
  d.worldPosition = {p.x, p.y, 0};
  return d;
}

// Runs a handler; an exception is logged and kept as the press's error, never passed on.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    const std::string where = std::string(c->TypeName()) + "." + what + " on " + S().receiverPath;
    Application::ReportException(where, e);
    if (S().error.empty()) S().error = "exception in " + where + ": " + e.what();
  }
}

}  // namespace

namespace {
GameObject* RaycastWithout(Vec2 p, std::span<const GameObject* const> leftOut) {
  Raycast rc;
  rc.point = p;
  rc.leftOut = leftOut;
  const Frame world{{p.x, p.y, 0}, Vec3::One(), true};
  auto& roots = Scene::Get().roots();
  for (size_t i = 0; i < roots.size(); ++i) {
    if (roots[i]->subtreeCount(GameObject::kPassCanvas) == 0) continue;
    if (leftOut.empty()) {
      Visit<false>(roots[i].get(), rc, nullptr, true, world);
    } else {
      Visit<true>(roots[i].get(), rc, nullptr, true, world);
    }
  }
  return rc.best;
}
}  // namespace

GameObject* EventSystem::RaycastUI(Vec2 p) { return RaycastWithout(p, {}); }

void EventSystem::RaycastUI(std::span<const Vec2> points, std::span<GameObject*> out) {
  Snapshot s;
  s.CollectAll();
  s.Test(points, out);
}

GameObject* EventSystem::ReceiverAt(Vec2 p) { return FindReceiver(RaycastUI(p)); }
GameObject* EventSystem::ReceiverAt(Vec2 p, std::span<const GameObject* const> leftOut) {
  return FindReceiver(RaycastWithout(p, leftOut));
}

void EventSystem::ReceiversAt(std::span<const Vec2> points, std::span<GameObject*> out) {
  RaycastUI(points, out);
  for (GameObject*& go : out) go = FindReceiver(go);
}

const TapResult& EventSystem::lastRelease() { return Last().result; }
int64_t EventSystem::lastReleaseFrame() { return Last().frame; }

bool EventSystem::IsPointerOverUI(Vec2 p) { return RaycastUI(p) != nullptr; }
bool EventSystem::IsPointerOverUI() { return IsPointerOverUI(S().pointer); }
void EventSystem::SetPointerPosition(Vec2 p) { S().pointer = p; }
Vec2 EventSystem::pointerPosition() { return S().pointer; }
bool EventSystem::pressing() { return S().pressing; }
bool EventSystem::dragging() { return S().dragging; }

void EventSystem::Reset() {
  ClearPress();
  Last() = LastRelease{};
  S().pointer = {};
}

bool EventSystem::PointerDown(Vec2 p) {
  ClearPress();
  PressState& s = S();
  s.pointer = p;
  GameObject* hit = RaycastUI(p);
  if (!hit) return false;
  s.pressing = true;
  s.eligible = true;
  s.pressPos = s.lastPos = p;
  s.hit = hit;
  GameObject* recv = FindReceiver(hit);
  s.receiver = recv;
  s.hadReceiver = recv != nullptr;
  s.receiverPath = (recv ? recv : hit)->transform()->IndexedPath();
  s.dragHandler = FindDragHandler(hit);
  ClickTargets(recv, s.targets);
  const PointerEventData d = EventAt(p, {});
  for (size_t i = 0; i < s.targets.size(); ++i) {
    Component* c = s.targets[i].get();
    if (c && IsGenericHandler(c)) Guarded(c, "OnPointerDown", [&] { c->OnPointerDown(d); });
  }
  return true;
}

bool EventSystem::Drag(Vec2 p) {
  PressState& s = S();
  s.pointer = p;
  if (!s.pressing) return false;
  Vec2 delta = p - s.lastPos;
  s.lastPos = p;
  Component* dh = s.dragHandler.get();
  if (!dh) return false;
  if (!s.dragging) {
    if ((p - s.pressPos).Length() < kDragThreshold) return false;
    s.dragging = true;
    s.eligible = false;
    delta = p - s.pressPos;
  }
  const PointerEventData d = EventAt(p, delta);
  Guarded(dh, "OnDrag", [&] { dh->OnDrag(d); });
  return true;
}

TapResult EventSystem::PointerUp(Vec2 p) {
  PressState& s = S();
  s.pointer = p;
  TapResult r;
  if (!s.pressing) return r;
  const PointerEventData d = EventAt(p, p - s.lastPos);
  bool dragUpSent = false;
  for (size_t i = 0; i < s.targets.size(); ++i) {
    Component* c = s.targets[i].get();
    if (!c || !IsGenericHandler(c)) continue;
    dragUpSent = dragUpSent || c == s.dragHandler.get();
    Guarded(c, "OnPointerUp", [&] { c->OnPointerUp(d); });
  }
  if (Component* dh = s.dragHandler.get(); dh && s.dragging && !dragUpSent)
    Guarded(dh, "OnPointerUp", [&] { dh->OnPointerUp(d); });

  GameObject* hitNow = RaycastUI(p);
  r.hit = hitNow != nullptr;
  GameObject* recv = s.receiver.get();
  if (s.eligible && recv && hitNow && FindReceiver(hitNow) == recv) {
    for (size_t i = 0; i < s.targets.size(); ++i) {
      Component* c = s.targets[i].get();
      if (!c || !Live(c)) continue;
      if (auto* b = dynamic_cast<Button*>(c)) {
        Guarded(c, "onClick", [&] { r.pressed = b->Press() || r.pressed; });
      } else if (auto* t = dynamic_cast<Toggle*>(c)) {
        Guarded(c, "onValueChanged", [&] { r.pressed = t->Press() || r.pressed; });
      }
      // Press may have destroyed the component: look again before the pointer callback.
      c = s.targets[i].get();
      if (c && c->WantsPointer() && Live(c)) {
        Guarded(c, "OnPointerClick", [&] { c->OnPointerClick(d); });
        r.pressed = true;
      }
    }
  }
  r.receiver = s.hadReceiver ? s.receiver.get() : s.hit.get();
  r.receiverPath = s.receiverPath;
  r.error = s.error;
  ClearPress();
  Last().result = r;
  Last().frame = Time::frameCount();
  return r;
}

TapResult EventSystem::Tap(Vec2 p) {
  if (!PointerDown(p)) {
    ClearPress();
    return {};
  }
  return PointerUp(p);
}

TapResult EventSystem::TapPath(std::string_view path) {
  TapResult r;
  GameObject* go = GameObject::Find(path);
  if (!go) {
    r.error = "no active object at " + std::string(path);
    return r;
  }
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) {
    r.error = "no RectTransform on " + std::string(path);
    return r;
  }
  Canvas::PlaceAll();
  const Vec3 c = rt->WorldCenter();
  r = Tap({c.x, c.y});
  if (!r.hit && r.error.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%.0f, %.0f)", static_cast<double>(c.x), static_cast<double>(c.y));
    r.error = "nothing to tap at " + std::string(path) + buf;
  }
  return r;
}

}  // namespace eng
