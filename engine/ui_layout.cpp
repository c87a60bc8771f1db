// Layout groups, the content size fitter and the immediate rebuild.
#include <cmath>
#include <cstring>

#include "engine/serialize.h"
#include "engine/ui.h"
#include "engine/ui_parse.h"

namespace eng {

namespace {
LayoutElement* ActiveLayoutElement(const GameObject* go) {
  auto* le = go->GetComponent<LayoutElement>();
  return (le && le->enabled()) ? le : nullptr;
}

// The kind mask is tested first, so an object without a fitter is rejected before any component
// lookup. A disabled fitter counts as none.
ContentSizeFitter* ActiveFitter(const GameObject* go) {
  if (!(go->componentKinds() & Component::kKindContentSizeFitter)) return nullptr;
  auto* f = static_cast<ContentSizeFitter*>(go->FindKind(Component::kKindContentSizeFitter));
  return (f && f->enabled()) ? f : nullptr;
}

// MinSize and PreferredSize both pass, and Rebuild gives either one the group's preferred size.
bool Fits(ContentSizeFitter::FitMode m) { return m != ContentSizeFitter::FitMode::Unconstrained; }

// The names run row by row from the top, three to a row. AlignX and AlignY decode the anchor with
// % 3 and / 3, so they depend on this order.
TextAnchor ParseAnchor(const nlohmann::json& j, std::string_view key, TextAnchor def) {
  return ui_detail::ParseEnum(j, key, def,
                              {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                               "LowerLeft", "LowerCenter", "LowerRight"});
}
}  // namespace

// ---------------------------------------------------------------- LayoutElement, fitter

void LayoutElement::Load(const nlohmann::json& j, LoadContext&) {
  // Loading goes through the setters so that a value that really changes is also noted for the
  // parent.
  SetIgnoreLayout(ser::Bool(j, "ignoreLayout", ignore_layout_));
  SetPreferred({ser::Float(j, "preferredWidth", preferred_.x), ser::Float(j, "preferredHeight", preferred_.y)});
}

void LayoutElement::SetIgnoreLayout(bool v) {
  if (v == ignore_layout_) return;
  ignore_layout_ = v;
  gameObject()->NoteChangeForParent();
}

void LayoutElement::SetPreferred(Vec2 p) {
  // Writing the same value again must not signal a change. The bitwise comparison also makes a NaN
  // equal to itself, so setting it repeatedly does not notify each time.
  if (std::memcmp(&p, &preferred_, sizeof p) == 0) return;
  preferred_ = p;
  gameObject()->NoteChangeForParent();
}

void ContentSizeFitter::Load(const nlohmann::json& j, LoadContext&) {
  horizontalFit = ui_detail::ParseEnum(j, "horizontalFit", horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"});
  verticalFit = ui_detail::ParseEnum(j, "verticalFit", verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
}

// ---------------------------------------------------------------- LayoutGroup

void LayoutGroup::Load(const nlohmann::json& j, LoadContext&) {
  // A missing padding, or an array with fewer than four entries, leaves the current padding as it
  // is.
  if (auto it = j.find("padding"); it != j.end() && it->is_array() && it->size() >= 4) {
    padding = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
  }
  childAlignment = ParseAnchor(j, "childAlignment", childAlignment);
  childControlWidth = ser::Bool(j, "childControlWidth", childControlWidth);
  childControlHeight = ser::Bool(j, "childControlHeight", childControlHeight);
  childForceExpandWidth = ser::Bool(j, "childForceExpandWidth", childForceExpandWidth);
  childForceExpandHeight = ser::Bool(j, "childForceExpandHeight", childForceExpandHeight);
}

// Gathers the children that take part in layout, in sibling order. An ignoreLayout flag counts
// only while its LayoutElement is enabled. The output is cleared first, so a caller can reuse one
// vector.
void LayoutGroup::CollectChildren(const GameObject* go, std::vector<RectTransform*>& out) {
  out.clear();
  const Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* ch = t->GetChild(i)->gameObject();
    if (!ch->activeSelf() || ch->destroyPending()) continue;
    auto* rt = static_cast<RectTransform*>(ch->rectComponent());
    if (!rt) continue;
    if (auto* le = ActiveLayoutElement(ch); le && le->ignoreLayout()) continue;
    out.push_back(rt);
  }
}

// A preferred size below zero means "not set" and falls back to the child's sizeDelta, separately
// for each axis. Zero is a real size: preferred (120, -1) on a child of 50 by 30 gives 120 by 30.
Vec2 LayoutGroup::LayoutSize(const RectTransform* child) {
  Vec2 s = child->sizeDelta();
  if (auto* le = ActiveLayoutElement(child->gameObject())) {
    if (le->preferredWidth() >= 0) s.x = le->preferredWidth();
    if (le->preferredHeight() >= 0) s.y = le->preferredHeight();
  }
  return s;
}

RectTransform* LayoutGroup::ownRect() const { return static_cast<RectTransform*>(gameObject()->rectComponent()); }

// Turns the anchor into the share of the spare space that goes before the content: 0, 0.5 or 1. An
// anchor value of 5 gives 5 % 3 = 2, so 1 across (right), and 5 / 3 = 1, so 0.5 down (middle).
float LayoutGroup::AlignX() const { return static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f; }
float LayoutGroup::AlignY() const { return static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f; }

Vec2 LayoutGroup::PreferredSize() const {
  std::vector<RectTransform*> children;
  CollectChildren(gameObject(), children);
  return Preferred(children);
}

// Compares bits, so every slot must hold a defined value. ReadInputs zeroes the whole array before
// filling it.
bool LayoutGroup::Inputs::operator==(const Inputs& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }

// Packs what the layout depends on, apart from the children, into one flat array that
// RebuildIfChanged can compare. The alignment takes the low four bits of its slot and the four
// flags bits 4 to 7, so the sum stays small enough for a float to hold exactly.
LayoutGroup::Inputs LayoutGroup::ReadInputs() const {
  Inputs in{};
  float* v = in.values;
  OwnSettings(v);
  v += kOwnSettings;
  *v++ = padding.left;
  *v++ = padding.right;
  *v++ = padding.top;
  *v++ = padding.bottom;
  *v++ = static_cast<float>(static_cast<int>(childAlignment) | (childControlWidth << 4) | (childControlHeight << 5) |
                            (childForceExpandWidth << 6) | (childForceExpandHeight << 7));
  if (const RectTransform* rt = ownRect()) {
    const Vec2 size = rt->sizeDelta(), pivot = rt->pivot();
    v[0] = size.x;
    v[1] = size.y;
    v[2] = pivot.x;
    v[3] = pivot.y;
  }
  // Advances even without a rect, so later slots keep their places. The last slot tells a missing
  // rect from one whose values are all zero.
  v += 4;
  // The -1 for no active fitter differs from any pair of fit modes, so adding, removing or
  // disabling a fitter shows up as a change.
  const ContentSizeFitter* f = ActiveFitter(gameObject());
  *v++ = f ? static_cast<float>(static_cast<int>(f->horizontalFit) * 8 + static_cast<int>(f->verticalFit)) : -1.0f;
  *v = ownRect() ? 1.0f : 0.0f;
  return in;
}

// The order matters: children get their sizes first, then the fitter sizes this object from them,
// and Arrange comes last because it reads both the children's sizeDelta and this object's final
// rect.
void LayoutGroup::Rebuild() {
  RectTransform* rt = ownRect();
  // Returns before the dirty flag is cleared, so a group marked dirty stays dirty until it has a
  // rect.
  if (!rt) return;
  CollectChildren(gameObject(), scratch_);
  for (RectTransform* c : scratch_) c->SetSizeDelta(LayoutSize(c));
  if (auto* f = ActiveFitter(gameObject())) {
    const Vec2 pref = Preferred(scratch_);
    if (Fits(f->horizontalFit)) rt->SetWidth(pref.x);
    if (Fits(f->verticalFit)) rt->SetHeight(pref.y);
  }
  Arrange(scratch_);
  dirty_ = false;
  // The stamp and inputs are recorded after Arrange and the fitter have written their results.
  // Recorded earlier, the group's own writes could look like fresh changes and cause another
  // rebuild at the next LateUpdate.
  children_seen_ = gameObject()->childrenStamp();
  seen_ = ReadInputs();
}

bool LayoutGroup::RebuildIfChanged() {
  // The cheap tests come first; the inputs are read only when neither the flag nor the children's
  // stamp calls for a rebuild.
  if (!dirty_ && gameObject()->childrenStamp() == children_seen_ && ReadInputs() == seen_) return false;
  Rebuild();
  return true;
}

void LayoutGroup::LateUpdate() { RebuildIfChanged(); }

// ---------------------------------------------------------------- Rows and columns

namespace {
// One step along an axis: rows run right (axis 0), columns down (axis 1).
float Along(int axis, float from, float by) { return axis ? from - by : from + by; }
// Lets one piece of code serve rows and columns: the axis picks x or y, and this overload returns
// a reference so that single component can be written.
float& On(Vec2& v, int axis) { return axis ? v.y : v.x; }
float On(const Vec2& v, int axis) { return axis ? v.y : v.x; }
}  // namespace

void HorizontalOrVerticalLayoutGroup::Load(const nlohmann::json& j, LoadContext& ctx) {
  LayoutGroup::Load(j, ctx);
  spacing = ser::Float(j, "spacing", spacing);
}

// Any new setting that affects the layout must be written here too, or changing it will not
// trigger a rebuild.
void HorizontalOrVerticalLayoutGroup::OwnSettings(float out[kOwnSettings]) const {
  out[0] = spacing;
  out[1] = static_cast<float>(axis_);
}

Vec2 HorizontalOrVerticalLayoutGroup::Preferred(const std::vector<RectTransform*>& children) const {
  const int cross = 1 - axis_;
  Vec2 need{};  // the sum along the axis, the largest across it
  for (auto* c : children) {
    const Vec2 s = LayoutSize(c);
    On(need, cross) = std::max(On(need, cross), On(s, cross));
    On(need, axis_) += On(s, axis_);
  }
  // There is one gap fewer than there are children. The empty check is needed because size() - 1
  // is unsigned and would wrap to a huge number.
  if (!children.empty()) On(need, axis_) += spacing * static_cast<float>(children.size() - 1);
  return {padding.left + padding.right + need.x, padding.top + padding.bottom + need.y};
}

void HorizontalOrVerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
  const int cross = 1 - axis_;
  const Rect r = ownRect()->rect();
  const Vec2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
  // Where each axis starts (the left or top inside the padding) and how the alignment shares what is left.
  const Vec2 start{r.xMin() + padding.left, r.yMax() - padding.top};
  const Vec2 align{AlignX(), AlignY()};
  // Stretching applies only across the axis: a row can fill the height and a column the width, and
  // both the control and the expand flag must be set. It precedes the placement loop, which reads
  // the stretched sizes.
  const bool stretch = cross ? childControlHeight && childForceExpandHeight : childControlWidth && childForceExpandWidth;
  if (stretch)
    for (auto* c : children) c->SetSizeDelta(cross ? Vec2{c->sizeDelta().x, inner.y} : Vec2{inner.x, c->sizeDelta().y});
  float total = 0;
  for (auto* c : children) total += On(c->sizeDelta(), axis_);
  if (!children.empty()) total += spacing * static_cast<float>(children.size() - 1);
  // Example for a row with inner width 100, children 20 and 30 wide, spacing 10 and centre
  // alignment: total is 60, so the first child starts 20 from the left. With centred pivots they
  // are placed at 30 and 65, and the row ends at 80. If the children overflow, the spare space is
  // negative and the start moves outside the padding.
  float at = Along(axis_, On(start, axis_), (On(inner, axis_) - total) * On(align, axis_));
  for (auto* c : children) {
    const Vec2 s = c->sizeDelta();
    // The pivot's share of the size from the edge the axis starts at.
    const Vec2 fromStart{s.x * c->pivot().x, s.y * (1 - c->pivot().y)};
    Vec2 p;
    // Across the axis each child is aligned on its own. In a row of inner height 100, a child 40
    // high, aligned to the middle with pivot y 0.25, has its top 30 below the start and its pivot
    // another 30 down, so 60 below.
    On(p, cross) =
        Along(cross, Along(cross, On(start, cross), (On(inner, cross) - On(s, cross)) * On(align, cross)), On(fromStart, cross));
    On(p, axis_) = Along(axis_, at, On(fromStart, axis_));
    c->SetAnchoredPosition(p);
    at = Along(axis_, at, On(s, axis_) + spacing);
  }
}

// ---------------------------------------------------------------- Grid

void GridLayoutGroup::Load(const nlohmann::json& j, LoadContext& ctx) {
  LayoutGroup::Load(j, ctx);
  cellSize = ser::V2(j, "cellSize", cellSize);
  spacing = ser::V2(j, "spacing", spacing);
  constraint = ui_detail::ParseEnum(j, "constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
  // At least one, since ColumnCount divides by this value in the fixed-row case.
  constraintCount = std::max(1, ser::Int(j, "constraintCount", constraintCount));
}

void GridLayoutGroup::OwnSettings(float out[kOwnSettings]) const {
  out[0] = cellSize.x;
  out[1] = cellSize.y;
  out[2] = spacing.x;
  out[3] = spacing.y;
  out[4] = static_cast<float>(constraint);
  out[5] = static_cast<float>(constraintCount);
}

int GridLayoutGroup::ColumnCount(int n) const {
  const int count = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return count;
    case Constraint::FixedRowCount:
      // Rounds up so that every child gets a cell: 7 children in 3 rows need (7 + 2) / 3 = 3
      // columns.
      return std::max(1, (n + count - 1) / count);
    case Constraint::Flexible:
      break;
  }
  const RectTransform* rt = ownRect();
  const float inner = (rt ? rt->width() : 0) - padding.left - padding.right;
  const float step = cellSize.x + spacing.x;
  // Guards the division when the cell width and spacing cancel out or are negative.
  if (step <= 0) return 1;
  // Adding one spacing makes up for the last column having no gap after it. With cells of 100 and
  // spacing 10, a width of 320 gives 330 / 110 = 3 columns. The small extra keeps rounding from
  // dropping a column that fits exactly, as happens after a fitter sets the width to just those
  // columns. A width below one cell still gives 1.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
}

Vec2 GridLayoutGroup::Preferred(const std::vector<RectTransform*>& children) const {
  const int n = static_cast<int>(children.size());
  // Only the padding remains. Going on with no children would make the flexible column count 0 and
  // divide by it below.
  if (n == 0) return {padding.left + padding.right, padding.top + padding.bottom};
  int cols = ColumnCount(n);
  // Only a flexible grid shrinks to the children it has; a fixed column count keeps its full width
  // even when partly filled.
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
  // The alignment uses the columns actually filled, so 2 children in a grid of 5 columns are
  // centred as a block of 2.
  const int usedCols = std::min(cols, n);
  const float blockW = static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const float innerW = r.width - padding.left - padding.right;
  const float innerH = r.height - padding.top - padding.bottom;
  const float x0 = r.xMin() + padding.left + (innerW - blockW) * AlignX();
  const float y0 = r.yMax() - padding.top - (innerH - blockH) * AlignY();
  for (int i = 0; i < n; ++i) {
    RectTransform* c = children[static_cast<size_t>(i)];
    c->SetSizeDelta(cellSize);
    // Cells fill left to right, then downwards. With 3 columns, child 4 lands in column 1, row 1.
    // For cells of 100 by 50, spacing 10 and a centred pivot, that is x0 + 110 + 50 and y0 - 60 -
    // 25.
    const float col = static_cast<float>(i % cols), row = static_cast<float>(i / cols);
    c->SetAnchoredPosition({x0 + col * (cellSize.x + spacing.x) + cellSize.x * c->pivot().x,
                            y0 - row * (cellSize.y + spacing.y) - cellSize.y * (1 - c->pivot().y)});
  }
}

// ---------------------------------------------------------------- Rebuilder

namespace {
// Children are rebuilt before their parent, because a nested group with a fitter may change its
// own size, which the parent's layout then reads. A disabled group is skipped, but the groups
// below it are still rebuilt.
void RebuildTree(GameObject* go) {
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* ch = t->GetChild(i)->gameObject();
    if (ch->activeSelf() && !ch->destroyPending()) RebuildTree(ch);
  }
  if (!(go->componentKinds() & Component::kKindLayoutGroup)) return;
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->kindBits() & Component::kKindLayoutGroup)
      if (auto* g = static_cast<LayoutGroup*>(comps[i].get()); g->enabled()) g->Rebuild();
}
}  // namespace

// Rebuilds from root downwards at once, whether or not anything changed. Groups above root are not
// touched here.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || !root->gameObject()->activeInHierarchy()) return;
  RebuildTree(root->gameObject());
}

// Only flags the groups on this very object; the work waits for their next LateUpdate or
// RebuildIfChanged.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt) return;
  for (auto& c : rt->gameObject()->components())
    if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) g->MarkDirty();
}

}  // namespace eng
