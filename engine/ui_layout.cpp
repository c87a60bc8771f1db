// Layout groups, the content size fitter and the immediate rebuild.
#include <cmath>
#include <cstring>

#include "engine/serialize.h"
#include "engine/ui.h"
#include "engine/ui_parse.h"

namespace eng {

namespace {
// FNV-1a over the bits of the values a layout depends on.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void F(float v) { Bytes(&v, sizeof v); }
  void V(Vec2 v) { F(v.x); F(v.y); }
  void I(uint64_t v) { Bytes(&v, sizeof v); }
  void P(const void* p) { I(reinterpret_cast<uintptr_t>(p)); }
};

LayoutElement* ActiveLayoutElement(const GameObject* go) {
  auto* le = go->GetComponent<LayoutElement>();
  return (le && le->enabled()) ? le : nullptr;
}

ContentSizeFitter* ActiveFitter(const GameObject* go) {
  auto* f = go->GetComponent<ContentSizeFitter>();
  return (f && f->enabled()) ? f : nullptr;
}

bool Fits(ContentSizeFitter::FitMode m) { return m != ContentSizeFitter::FitMode::Unconstrained; }

TextAnchor ParseAnchor(const nlohmann::json& j, std::string_view key, TextAnchor def) {
  return ui_detail::ParseEnum(j, key, def,
                              {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                               "LowerLeft", "LowerCenter", "LowerRight"});
}
}  // namespace

// ---------------------------------------------------------------- LayoutElement, fitter

void LayoutElement::Load(const nlohmann::json& j, LoadContext&) {
  ignoreLayout = ser::Bool(j, "ignoreLayout", ignoreLayout);
  preferredWidth = ser::Float(j, "preferredWidth", preferredWidth);
  preferredHeight = ser::Float(j, "preferredHeight", preferredHeight);
}

void ContentSizeFitter::Load(const nlohmann::json& j, LoadContext&) {
  horizontalFit = ui_detail::ParseEnum(j, "horizontalFit", horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"});
  verticalFit = ui_detail::ParseEnum(j, "verticalFit", verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
}

// ---------------------------------------------------------------- LayoutGroup

void LayoutGroup::Load(const nlohmann::json& j, LoadContext&) {
  if (auto it = j.find("padding"); it != j.end() && it->is_array() && it->size() >= 4) {
    padding = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
  }
  childAlignment = ParseAnchor(j, "childAlignment", childAlignment);
  childControlWidth = ser::Bool(j, "childControlWidth", childControlWidth);
  childControlHeight = ser::Bool(j, "childControlHeight", childControlHeight);
  childForceExpandWidth = ser::Bool(j, "childForceExpandWidth", childForceExpandWidth);
  childForceExpandHeight = ser::Bool(j, "childForceExpandHeight", childForceExpandHeight);
}

void LayoutGroup::CollectChildren(const GameObject* go, std::vector<RectTransform*>& out) {
  out.clear();
  const Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* ch = t->GetChild(i)->gameObject();
    if (!ch->activeSelf() || ch->destroyPending()) continue;
    auto* rt = ch->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* le = ActiveLayoutElement(ch); le && le->ignoreLayout) continue;
    out.push_back(rt);
  }
}

Vec2 LayoutGroup::LayoutSize(const RectTransform* child) {
  Vec2 s = child->sizeDelta;
  if (auto* le = ActiveLayoutElement(child->gameObject())) {
    if (le->preferredWidth >= 0) s.x = le->preferredWidth;
    if (le->preferredHeight >= 0) s.y = le->preferredHeight;
  }
  return s;
}

RectTransform* LayoutGroup::ownRect() const { return gameObject()->GetComponent<RectTransform>(); }

float LayoutGroup::AlignX() const { return static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f; }
float LayoutGroup::AlignY() const { return static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f; }

Vec2 LayoutGroup::PreferredSize() const {
  std::vector<RectTransform*> children;
  CollectChildren(gameObject(), children);
  return Preferred(children);
}

uint64_t LayoutGroup::Signature() const {
  Hasher h;
  h.I(SettingsHash());
  h.F(padding.left);
  h.F(padding.right);
  h.F(padding.top);
  h.F(padding.bottom);
  h.I(static_cast<uint64_t>(childAlignment) | (childControlWidth << 4) | (childControlHeight << 5) |
      (childForceExpandWidth << 6) | (childForceExpandHeight << 7));
  if (auto* rt = ownRect()) {
    h.V(rt->sizeDelta);
    h.V(rt->pivot);
  }
  if (auto* f = ActiveFitter(gameObject())) h.I(static_cast<uint64_t>(f->horizontalFit) * 8 + static_cast<uint64_t>(f->verticalFit));
  const Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* ch = t->GetChild(i)->gameObject();
    if (!ch->activeSelf() || ch->destroyPending()) continue;
    auto* rt = ch->GetComponent<RectTransform>();
    if (!rt) continue;
    auto* le = ActiveLayoutElement(ch);
    if (le && le->ignoreLayout) continue;
    h.P(rt);
    h.V(LayoutSize(rt));
    h.V(rt->sizeDelta);
    h.V(rt->pivot);
  }
  return h.h == 0 ? 1 : h.h;
}

void LayoutGroup::Rebuild() {
  RectTransform* rt = ownRect();
  if (!rt) return;
  CollectChildren(gameObject(), scratch_);
  for (RectTransform* c : scratch_) c->sizeDelta = LayoutSize(c);
  if (auto* f = ActiveFitter(gameObject())) {
    const Vec2 pref = Preferred(scratch_);
    if (Fits(f->horizontalFit)) rt->sizeDelta.x = pref.x;
    if (Fits(f->verticalFit)) rt->sizeDelta.y = pref.y;
  }
  Arrange(scratch_);
  signature_ = Signature();
}

bool LayoutGroup::RebuildIfChanged() {
  if (Signature() == signature_) return false;
  Rebuild();
  return true;
}

void LayoutGroup::LateUpdate() { RebuildIfChanged(); }

// ---------------------------------------------------------------- Vertical / horizontal

void VerticalLayoutGroup::Load(const nlohmann::json& j, LoadContext& ctx) {
  LayoutGroup::Load(j, ctx);
  spacing = ser::Float(j, "spacing", spacing);
}

uint64_t VerticalLayoutGroup::SettingsHash() const {
  Hasher h;
  h.F(spacing);
  return h.h;
}

Vec2 VerticalLayoutGroup::Preferred(const std::vector<RectTransform*>& children) const {
  float w = 0, hsum = 0;
  for (auto* c : children) {
    const Vec2 s = LayoutSize(c);
    w = std::max(w, s.x);
    hsum += s.y;
  }
  if (!children.empty()) hsum += spacing * static_cast<float>(children.size() - 1);
  return {padding.left + padding.right + w, padding.top + padding.bottom + hsum};
}

void VerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
  const Rect r = ownRect()->rect();
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  if (childControlWidth && childForceExpandWidth)
    for (auto* c : children) c->sizeDelta.x = innerW;
  float total = 0;
  for (auto* c : children) total += c->sizeDelta.y;
  if (!children.empty()) total += spacing * static_cast<float>(children.size() - 1);
  float y = r.yMax() - padding.top - (innerH - total) * AlignY();
  for (auto* c : children) {
    const Vec2 s = c->sizeDelta;
    const float x = r.xMin() + padding.left + (innerW - s.x) * AlignX() + s.x * c->pivot.x;
    c->SetAnchoredPosition({x, y - s.y * (1 - c->pivot.y)});
    y -= s.y + spacing;
  }
}

void HorizontalLayoutGroup::Load(const nlohmann::json& j, LoadContext& ctx) {
  LayoutGroup::Load(j, ctx);
  spacing = ser::Float(j, "spacing", spacing);
}

uint64_t HorizontalLayoutGroup::SettingsHash() const {
  Hasher h;
  h.F(spacing);
  h.I(2);
  return h.h;
}

Vec2 HorizontalLayoutGroup::Preferred(const std::vector<RectTransform*>& children) const {
  float wsum = 0, h = 0;
  for (auto* c : children) {
    const Vec2 s = LayoutSize(c);
    wsum += s.x;
    h = std::max(h, s.y);
  }
  if (!children.empty()) wsum += spacing * static_cast<float>(children.size() - 1);
  return {padding.left + padding.right + wsum, padding.top + padding.bottom + h};
}

void HorizontalLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
  const Rect r = ownRect()->rect();
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  if (childControlHeight && childForceExpandHeight)
    for (auto* c : children) c->sizeDelta.y = innerH;
  float total = 0;
  for (auto* c : children) total += c->sizeDelta.x;
  if (!children.empty()) total += spacing * static_cast<float>(children.size() - 1);
  float x = r.xMin() + padding.left + (innerW - total) * AlignX();
  for (auto* c : children) {
    const Vec2 s = c->sizeDelta;
    const float y = r.yMax() - padding.top - (innerH - s.y) * AlignY() - s.y * (1 - c->pivot.y);
    c->SetAnchoredPosition({x + s.x * c->pivot.x, y});
    x += s.x + spacing;
  }
}

// ---------------------------------------------------------------- Grid

void GridLayoutGroup::Load(const nlohmann::json& j, LoadContext& ctx) {
  LayoutGroup::Load(j, ctx);
  cellSize = ser::V2(j, "cellSize", cellSize);
  spacing = ser::V2(j, "spacing", spacing);
  constraint = ui_detail::ParseEnum(j, "constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
  constraintCount = std::max(1, ser::Int(j, "constraintCount", constraintCount));
}

uint64_t GridLayoutGroup::SettingsHash() const {
  Hasher h;
  h.V(cellSize);
  h.V(spacing);
  h.I(static_cast<uint64_t>(constraint));
  h.I(static_cast<uint64_t>(constraintCount));
  return h.h;
}

int GridLayoutGroup::ColumnCount(int n) const {
  const int count = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return count;
    case Constraint::FixedRowCount:
      return std::max(1, (n + count - 1) / count);
    case Constraint::Flexible:
      break;
  }
  const RectTransform* rt = ownRect();
  const float inner = (rt ? rt->width() : 0) - padding.left - padding.right;
  const float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
}

Vec2 GridLayoutGroup::Preferred(const std::vector<RectTransform*>& children) const {
  const int n = static_cast<int>(children.size());
  if (n == 0) return {padding.left + padding.right, padding.top + padding.bottom};
  int cols = ColumnCount(n);
  if (constraint == Constraint::Flexible) cols = std::min(cols, n);
  const int rows = constraint == Constraint::FixedRowCount ? std::max(1, constraintCount) : (n + cols - 1) / cols;
  return {padding.left + padding.right + static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x,
          padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const Rect r = ownRect()->rect();
  const int cols = ColumnCount(n);
  const int rows = (n + cols - 1) / cols;
  const int usedCols = std::min(cols, n);
  const float blockW = static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  const float x0 = r.xMin() + padding.left + (innerW - blockW) * AlignX();
  const float y0 = r.yMax() - padding.top - (innerH - blockH) * AlignY();
  for (int i = 0; i < n; ++i) {
    RectTransform* c = children[static_cast<size_t>(i)];
    c->sizeDelta = cellSize;
    const float col = static_cast<float>(i % cols), row = static_cast<float>(i / cols);
    c->SetAnchoredPosition({x0 + col * (cellSize.x + spacing.x) + cellSize.x * c->pivot.x,
                            y0 - row * (cellSize.y + spacing.y) - cellSize.y * (1 - c->pivot.y)});
  }
}

// ---------------------------------------------------------------- Rebuilder

namespace {
void RebuildTree(GameObject* go) {
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* ch = t->GetChild(i)->gameObject();
    if (ch->activeSelf() && !ch->destroyPending()) RebuildTree(ch);
  }
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* g = dynamic_cast<LayoutGroup*>(comps[i].get()); g && g->enabled()) g->Rebuild();
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || !root->gameObject()->activeInHierarchy()) return;
  RebuildTree(root->gameObject());
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt) return;
  for (auto& c : rt->gameObject()->components())
    if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) g->MarkDirty();
}

}  // namespace eng
