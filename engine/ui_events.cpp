#include "engine/ui_events.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "engine/app.h"
#include "engine/ui.h"

namespace eng {

namespace {

// ---------------------------------------------------------------- hit test

struct ClipNode {
  const RectTransform* rect;
  const ClipNode* parent;
};

// Where a canvas sits in the draw order: its sorting order, then the order canvases were met.
struct CanvasKey {
  int order = 0;
  int sequence = 0;
};

struct Raycast {
  Vec2 point;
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

bool InsideClips(const ClipNode* clip, Vec2 p) {
  for (; clip; clip = clip->parent)
    if (!clip->rect->ContainsScreenPoint(p)) return false;
  return true;
}

void Visit(GameObject* go, Raycast& rc, const CanvasKey* canvas, bool blocks, const ClipNode* clip) {
  if (!go->activeSelf() || go->destroyPending()) return;
  const auto& comps = go->components();
  CanvasKey key;
  bool groupIgnoresParents = false, groupBlocks = true, masks = false;
  Canvas* ownCanvas = nullptr;
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (auto* cv = dynamic_cast<Canvas*>(c)) {
      if (!cv->enabled()) return;  // a disabled canvas draws nothing below it
      ownCanvas = cv;
    } else if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->enabled()) {
      groupBlocks = groupBlocks && g->blocksRaycasts;
      groupIgnoresParents = groupIgnoresParents || g->ignoreParentGroups;
    } else if ((dynamic_cast<Mask*>(c) || dynamic_cast<RectMask2D*>(c)) && c->enabled()) {
      masks = true;
    }
  }
  if (ownCanvas) {
    if (!canvas) {
      ownCanvas->Place();
      key = {ownCanvas->sortingOrder, ++rc.sequence};
      canvas = &key;
    } else if (ownCanvas->overrideSorting) {
      key = {ownCanvas->sortingOrder, ++rc.sequence};
      canvas = &key;
    }
  }
  blocks = groupIgnoresParents ? groupBlocks : (blocks && groupBlocks);

  ClipNode node{nullptr, clip};
  if (canvas) {
    const int draw = ++rc.draw;
    const RectTransform* rt = go->GetComponent<RectTransform>();
    if (blocks && rt && rc.Beats(*canvas, draw)) {
      for (size_t i = 0; i < comps.size(); ++i) {
        auto* g = dynamic_cast<Graphic*>(comps[i].get());
        if (!g || !g->enabled() || !g->raycastTarget || g->destroyPending()) continue;
        if (!rt->ContainsScreenPoint(rc.point) || !InsideClips(clip, rc.point)) break;
        if (!g->IsRaycastLocationValid(rc.point)) continue;
        rc.best = go;
        rc.bestKey = *canvas;
        rc.bestDraw = draw;
        break;
      }
    }
    if (masks && rt) {
      node.rect = rt;
      clip = &node;
    }
  }
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i)->gameObject(), rc, canvas, blocks, clip);
}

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

GameObject* EventSystem::RaycastUI(Vec2 p) {
  Raycast rc;
  rc.point = p;
  auto& roots = Scene::Get().roots();
  for (size_t i = 0; i < roots.size(); ++i) Visit(roots[i].get(), rc, nullptr, true, nullptr);
  return rc.best;
}

bool EventSystem::IsPointerOverUI(Vec2 p) { return RaycastUI(p) != nullptr; }
bool EventSystem::IsPointerOverUI() { return IsPointerOverUI(S().pointer); }
void EventSystem::SetPointerPosition(Vec2 p) { S().pointer = p; }
Vec2 EventSystem::pointerPosition() { return S().pointer; }
bool EventSystem::pressing() { return S().pressing; }
bool EventSystem::dragging() { return S().dragging; }

void EventSystem::Reset() {
  ClearPress();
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
  s.receiverPath = (recv ? recv : hit)->transform()->Path();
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
