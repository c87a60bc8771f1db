/*
 * Implements the UI components on top of the transform hierarchy: a rectangle is a size and pivot
 * around its transform, and a root canvas is centred on the screen with its parent's scale
 * cancelled, so that world units in it match screen pixels. Hit tests, scrolling and layout bounds
 * rely on that match when they feed pointer positions straight into world-to-local conversions.
 * The Load functions pass the current field value as the default, so a key missing from the JSON
 * leaves the field as it was. Group settings are not stored on the controls but gathered by
 * walking up the parents at each query. Canvas placement and scroll clamping run every LateUpdate
 * and use the transform change clock to skip work when nothing moved.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/html_color.h"
#include "engine/serialize.h"
#include "engine/ui_events.h"
#include "engine/ui_parse.h"

namespace eng {

// ---------------------------------------------------------------- Screen

int Screen::width() { return ScreenSize::width(); }
int Screen::height() { return ScreenSize::height(); }
// Root canvases are placed at once, so code that reads UI positions before the next LateUpdate
// already sees the new size.
void Screen::SetSize(int w, int h) {
  ScreenSize::Set(w, h);
  Canvas::PlaceAll();
}

namespace ui_detail {

GameObject* ResolveRef(const Component*, const nlohmann::json& ref, LoadContext& ctx) { return ctx.Object(ref); }

// The dot is looked for only after the last slash, so a dot in a folder name is ignored.
// "ui.v2/coin.big.png" gives "coin.big": only the last extension goes.
std::string NameFromPath(std::string_view path) {
  auto slash = path.find_last_of('/');
  std::string_view n = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = n.find_last_of('.');
  return std::string(dot == std::string_view::npos ? n : n.substr(0, dot));
}

std::string Fixed2(float v) {
  char buf[32];
  // snprintf cuts the text to fit, so a huge float loses its tail instead of overrunning the
  // buffer.
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

}  // namespace ui_detail

using ui_detail::ResolveRef;

// ---------------------------------------------------------------- RectTransform

void RectTransform::Load(const nlohmann::json& j, LoadContext&) {
  SetSizeDelta(ser::V2(j, "size", size_delta_));
  SetPivot(ser::V2(j, "pivot", pivot_));
  // Written only when the key exists, so a position already set on the transform survives.
  if (ser::Has(j, "anchoredPosition")) SetAnchoredPosition(ser::V2(j, "anchoredPosition"));
}

Vec2 RectTransform::anchoredPosition() const { return transform()->localPosition().xy(); }

// The anchored position is simply the local x and y; no anchors enter into it. The local z is
// carried over so that depth is kept.
void RectTransform::SetAnchoredPosition(Vec2 p) {
  Vec3 lp = transform()->localPosition();
  transform()->SetLocalPosition({p.x, p.y, lp.z});
}

void RectTransform::SetSizeDelta(Vec2 s) {
  // The comparison is by bits: a NaN equals the same NaN and does not notify again and again,
  // while 0 and -0 count as different.
  if (std::memcmp(&s, &size_delta_, sizeof s) == 0) return;
  size_delta_ = s;
  gameObject()->NoteChangeForParent();
}

void RectTransform::SetPivot(Vec2 p) {
  if (std::memcmp(&p, &pivot_, sizeof p) == 0) return;
  pivot_ = p;
  gameObject()->NoteChangeForParent();
}

// The pivot is the local origin, so the rectangle is shifted by pivot times size. A size of 100 x
// 40 with pivot (0.5, 0) spans x from -50 to 50 and y from 0 to 40.
Rect RectTransform::rect() const {
  return {-pivot_.x * size_delta_.x, -pivot_.y * size_delta_.y, size_delta_.x, size_delta_.y};
}

// The order is fixed: min corner, then max y, then the max corner, then min y, which is clockwise
// with y pointing up. GetWorldCorners keeps the same order.
void RectTransform::GetLocalCorners(Vec3 out[4]) const {
  const Rect r = rect();
  out[0] = {r.xMin(), r.yMin(), 0};
  out[1] = {r.xMin(), r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  GetLocalCorners(out);
  for (int i = 0; i < 4; ++i) out[i] = transform()->TransformPoint(out[i]);
}

Vec3 RectTransform::WorldCenter() const {
  const Vec2 c = rect().center();
  return transform()->TransformPoint({c.x, c.y, 0});
}

// The result is axis-aligned, so a rotated rectangle gets a larger box: a 100 x 100 square turned
// by 45 degrees gives about 141 x 141.
Rect RectTransform::WorldBounds() const {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const {
  // A zero scale would make the inverse map every point onto the pivot.
  const Vec3 s = transform()->lossyScale();
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  // The screen point is used as a world point at the transform's own depth, which holds because a
  // root canvas maps one unit to one pixel.
  const Vec3 local = transform()->InverseTransformPoint({p.x, p.y, transform()->position().z});
  return rect().Contains(local.xy());
}

// ---------------------------------------------------------------- Canvas

void Canvas::Load(const nlohmann::json& j, LoadContext&) {
  sortingOrder = ser::Int(j, "sortingOrder", sortingOrder);
  overrideSorting = ser::Bool(j, "overrideSorting", overrideSorting);
}

void Canvas::Awake() {
  // The RectTransform must exist before Place, which writes the screen size into it and skips that
  // step when there is none.
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  Place();
}

void Canvas::OnEnable() { Place(); }
void Canvas::LateUpdate() { Place(); }

// Only ancestors are examined, and a disabled canvas among them does not count. Disabling an outer
// canvas therefore turns the next enabled one below it into a root.
bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if ((c->kindBits() & kKindCanvas) && c->enabled()) return false;
  return true;
}

void Canvas::Place() {
  if (!isRootCanvas()) return;
  Transform* t = transform();
  const int sw = Screen::width(), sh = Screen::height();
  const float w = static_cast<float>(sw), h = static_cast<float>(sh);
  // The transform is rewritten only on first use, after a screen size change, or when it or an
  // ancestor changed since the last placement.
  if (!placed_ || sw != placed_w_ || sh != placed_h_ || t->ChainChangedAt() > placed_clock_) {
    // A 1920 x 1080 screen puts the canvas at (960, 540). This is a world position, so a parent's
    // offset does not shift it; the depth is kept.
    t->SetPosition({w * 0.5f, h * 0.5f, t->position().z});
    t->SetRotationZ(0);
    const Vec3 ps = t->parent() ? t->parent()->lossyScale() : Vec3::One();
    // A parent scale of 2 gives a local scale of 0.5, for a world scale of 1. A zero scale cannot
    // be inverted and falls back to 1.
    auto inv = [](float v) { return v == 0 ? 1.0f : 1.0f / v; };
    t->SetLocalScale({inv(ps.x), inv(ps.y), inv(ps.z)});
    placed_ = true;
    placed_w_ = sw;
    placed_h_ = sh;
    // Read after the writes above, so that this placement's own changes are not taken for outside
    // ones on the next call.
    placed_clock_ = Transform::changeClock();
  }
  // Done on each call, even when the transform was left alone, so a size or pivot set by other
  // code is put back. With the centred position, a pivot of one half makes the rectangle run from
  // 0 to the screen size on both axes.
  if (auto* rt = static_cast<RectTransform*>(gameObject()->FindKind(kKindRectTransform))) {
    rt->SetSizeDelta({w, h});
    rt->SetPivot({0.5f, 0.5f});
  }
}

namespace {
void PlaceIn(GameObject* go) {
  // The subtree count prunes branches that hold no canvas, so a resize does not visit the whole
  // scene.
  if (go->destroyPending() || go->subtreeCount(GameObject::kPassCanvas) == 0) return;
  if (auto* c = static_cast<Canvas*>(go->FindKind(Component::kKindCanvas)); c && c->enabled()) {
    c->Place();
    // Canvases below an enabled one are not roots, so the descent ends here. A disabled canvas
    // does not end it, since one of its descendants may be a root.
    return;
  }
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) PlaceIn(t->GetChild(i)->gameObject());
}
}  // namespace

void Canvas::PlaceAll() {
  auto& roots = Scene::Get().roots();
  for (size_t i = 0; i < roots.size(); ++i) PlaceIn(roots[i].get());
}

// ---------------------------------------------------------------- CanvasGroup

void CanvasGroup::Load(const nlohmann::json& j, LoadContext&) {
  alpha = ser::Float(j, "alpha", alpha);
  interactable = ser::Bool(j, "interactable", interactable);
  blocksRaycasts = ser::Bool(j, "blocksRaycasts", blocksRaycasts);
  ignoreParentGroups = ser::Bool(j, "ignoreParentGroups", ignoreParentGroups);
}

std::string CanvasGroup::Describe() const {
  return "group alpha=" + ui_detail::Fixed2(alpha) + " interactable=" + (interactable ? "on" : "off") +
         " blocksRaycasts=" + (blocksRaycasts ? "on" : "off");
}

namespace {
// Walks the groups that apply at go; f(group) for each enabled one, nearest first.
template <class F>
void ForEachGroup(const GameObject* go, F&& f) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    // A test of the combined kind bits spares the component scan on objects without a group.
    if (!(t->gameObject()->componentKinds() & Component::kKindCanvasGroup)) continue;
    bool stop = false;
    for (auto& c : t->gameObject()->components()) {
      if (!(c->kindBits() & Component::kKindCanvasGroup)) continue;
      auto* g = static_cast<const CanvasGroup*>(c.get());
      if (!g->enabled() || g->destroyPending()) continue;
      f(*g);
      // The flag takes effect only after the whole object is scanned, so several groups on one
      // object all apply whatever their order. On a disabled group it has no effect, because such
      // groups are skipped above.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

// Alphas multiply, each clamped to [0, 1] first: 0.5 inside 0.5 gives 0.25. With no group, or a
// null object, the result is 1.
float CanvasGroup::AlphaAt(const GameObject* go) {
  float a = 1;
  ForEachGroup(go, [&](const CanvasGroup& g) { a *= mathf::Clamp01(g.alpha); });
  return a;
}
// A single group set to false is enough to disable everything below it, down to a group that
// ignores its parents. With no group the answer is true.
bool CanvasGroup::InteractableAt(const GameObject* go) {
  bool v = true;
  ForEachGroup(go, [&](const CanvasGroup& g) { v = v && g.interactable; });
  return v;
}
bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
  bool v = true;
  ForEachGroup(go, [&](const CanvasGroup& g) { v = v && g.blocksRaycasts; });
  return v;
}

// ---------------------------------------------------------------- Graphics

void Graphic::Load(const nlohmann::json& j, LoadContext&) {
  color = ser::Col(j, "color", color);
  raycastTarget = ser::Bool(j, "raycastTarget", raycastTarget);
}

void Graphic::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr; }

// The graphic's own alpha times that of its groups: 0.8 in a group of 0.5 gives 0.4.
float Graphic::VisibleAlpha() const { return color.a * CanvasGroup::AlphaAt(gameObject()); }

// Returns null for an empty path or when no resolver is installed, so callers must cope with a
// missing sprite.
std::shared_ptr<Sprite> ResolveSprite(std::string_view path) {
  if (path.empty() || !Image::SpriteResolver) return nullptr;
  return Image::SpriteResolver(path);
}

void Image::Load(const nlohmann::json& j, LoadContext& ctx) {
  Graphic::Load(j, ctx);
  if (ser::Has(j, "sprite")) SetSpritePath(ser::Str(j, "sprite"));
  type = ui_detail::ParseEnum(j, "imageType", type, {"Simple", "Sliced", "Tiled", "Filled"});
  fillMethod = ui_detail::ParseEnum(j, "fillMethod", fillMethod,
                                    {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
  SetFillAmount(ser::Float(j, "fillAmount", fill_amount_));
  fillOrigin = ser::Int(j, "fillOrigin", fillOrigin);
  preserveAspect = ser::Bool(j, "preserveAspect", preserveAspect);
}

void Image::SetNativeSize() {
  const Sprite* sp = sprite_.sprite().get();
  auto* rt = rectTransform();
  if (!sp || !rt) return;
  // The size is scaled to a reference of 100 pixels per unit: a sprite 64 pixels wide at 50 per
  // unit becomes 128 wide. A density of zero or less keeps the pixel size and avoids a division by
  // zero.
  const float k = sp->pixelsPerUnit > 0 ? 100.0f / sp->pixelsPerUnit : 1.0f;
  rt->SetSizeDelta({sp->width * k, sp->height * k});
}

std::string Image::Describe() const {
  std::string d = "image";
  const std::string n = spriteName();
  if (!n.empty()) d += " " + n;
  if (type == Type::Filled) d += " fill=" + ui_detail::Fixed2(fill_amount_);
  // This is the colour's own alpha, without the groups; VisibleAlpha includes them.
  if (color.a < 1) d += " alpha=" + ui_detail::Fixed2(color.a);
  return d;
}

void RawImage::Load(const nlohmann::json& j, LoadContext& ctx) {
  Graphic::Load(j, ctx);
  texturePath = ser::Str(j, "texture", texturePath);
}

std::string RawImage::Describe() const {
  std::string d = "raw image";
  // The loaded texture's dimensions take precedence; the path is the fallback while no texture
  // with a size is set.
  if (texture && (texture->width || texture->height))
    d += " " + std::to_string(texture->width) + "x" + std::to_string(texture->height);
  else if (!texturePath.empty())
    d += " " + ui_detail::NameFromPath(texturePath);
  return d;
}

void Text::Load(const nlohmann::json& j, LoadContext& ctx) {
  Graphic::Load(j, ctx);
  text = ser::Str(j, "text", text);
  fontSize = ser::Int(j, "fontSize", fontSize);
  alignment = ser::Str(j, "alignment", alignment);
  supportRichText = ser::Bool(j, "richText", supportRichText);
}

std::string Text::Describe() const {
  std::string d = "\"";
  for (char ch : text) {
    // Newlines are written as a backslash and an n, so that multi-line text does not break up the
    // description.
    if (ch == '\n') {
      d += "\\n";
    } else {
      d += ch;
    }
  }
  return d + "\"";
}

std::string Text::PlainText() const { return supportRichText ? StripRichText(text) : text; }

namespace {
// Length of a rich-text tag at s[0] ('<'), or 0 when none starts there.
size_t TagLength(std::string_view s) {
  static constexpr std::string_view kFixed[] = {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
  for (auto f : kFixed)
    if (s.substr(0, f.size()) == f) return f.size();
  for (std::string_view open : {std::string_view("<color="), std::string_view("<size=")}) {
    if (s.substr(0, open.size()) != open) continue;
    // Scanning stops at another '<' too, so in "<color=<b>" the first part stays text and "<b>" is
    // still recognised as a tag.
    size_t i = open.size();
    while (i < s.size() && s[i] != '>' && s[i] != '<') ++i;
    // The value must not be empty: "<size=>" is plain text. For "<size=20>" the '>' is at index 8
    // and the length is 9.
    if (i < s.size() && s[i] == '>' && i > open.size()) return i + 1;
  }
  return 0;
}
}  // namespace

// Tags are removed one by one without pairing them, so a stray "</b>" disappears as well. A '<'
// that starts no known tag is copied: "<b>Hi</b> 2<3" becomes "Hi 2<3".
std::string Text::StripRichText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      if (size_t n = TagLength(s.substr(i))) {
        i += n;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

// ---------------------------------------------------------------- Controls

bool ControlInteractable(const Component* control, bool ownFlag) {
  return ownFlag && control && CanvasGroup::InteractableAt(control->gameObject());
}

void Button::Load(const nlohmann::json& j, LoadContext& ctx) {
  interactable = ser::Bool(j, "interactable", interactable);
  if (auto it = j.find("targetGraphic"); it != j.end())
    if (GameObject* go = ResolveRef(this, *it, ctx)) targetGraphic = go->GetComponent<Graphic>();
}

void Button::Awake() {
  // Falls back to a graphic on the button's own object when loading or other code has set none.
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

std::string Button::Describe() const { return IsInteractable() ? "button" : "button disabled"; }

// Returns whether the press was accepted, not whether a listener did anything.
bool Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return false;
  onClick.Invoke();  // may destroy this button: touch nothing after it
  return true;
}

void Toggle::Load(const nlohmann::json& j, LoadContext&) {
  interactable = ser::Bool(j, "interactable", interactable);
  // Written directly rather than through SetIsOn, so that loading does not notify listeners.
  is_on_ = ser::Bool(j, "isOn", is_on_);
}

std::string Toggle::Describe() const {
  std::string d = is_on_ ? "toggle on" : "toggle off";
  if (!IsInteractable()) d += " disabled";
  return d;
}

// The state is stored before the listeners run, so they read the new value, and one that sets the
// same value again returns at once instead of recursing. With notify false the change is silent.
void Toggle::SetIsOn(bool on, bool notify) {
  if (is_on_ == on) return;
  is_on_ = on;
  if (notify) onValueChanged.Invoke(on);
}

bool Toggle::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return false;
  SetIsOn(!is_on_, true);
  return true;
}

// ---------------------------------------------------------------- ScrollRect

void ScrollRect::Load(const nlohmann::json& j, LoadContext& ctx) {
  horizontal = ser::Bool(j, "horizontal", horizontal);
  vertical = ser::Bool(j, "vertical", vertical);
  if (auto it = j.find("content"); it != j.end())
    if (GameObject* go = ResolveRef(this, *it, ctx)) content = go->GetComponent<RectTransform>();
  if (auto it = j.find("viewport"); it != j.end())
    if (GameObject* go = ResolveRef(this, *it, ctx)) viewport = go->GetComponent<RectTransform>();
}

// Without a viewport, the scroll rect's own rectangle acts as the view.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject()->GetComponent<RectTransform>();
}

// Both rectangles are given in the view's local space. The content's corners go through world
// space, so its scale and rotation are included. Returns false with the outputs untouched when the
// view or the content is missing.
bool ScrollRect::Bounds(Rect& view, Rect& cb) const {
  RectTransform* v = ViewRect();
  RectTransform* c = content.get();
  if (!v || !c) return false;
  view = v->rect();
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (auto& w : corners) {
    const Vec3 l = v->transform()->InverseTransformPoint(w);
    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
  }
  cb = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

namespace {
// Slack in view units: an overhang or gap this small counts as none, so rounding errors do not
// cause scrolling or repeated corrections.
constexpr float kScrollEps = 1e-3f;
}

// Axis 0 is horizontal, any other is vertical. The result is the share of the hidden length that
// lies before the view's min edge: with a view from 0 to 100 and content 300 long starting at -50,
// 200 is hidden and the result is 50 / 200 = 0.25. Vertically, 1 therefore shows the content's
// top.
float ScrollRect::Normalized(int axis) const {
  Rect view, cb;
  if (!Bounds(view, cb)) return 0;
  const float vmin = axis ? view.y : view.x, cmin = axis ? cb.y : cb.x;
  const float hidden = (axis ? cb.height - view.height : cb.width - view.width);
  // Content that fits has no hidden length to divide by, so the answer is only 1 or 0, by whether
  // the content starts before the view.
  if (hidden <= kScrollEps) return vmin > cmin + kScrollEps ? 1.0f : 0.0f;
  return (vmin - cmin) / hidden;
}

void ScrollRect::SetNormalized(int axis, float v) {
  Rect view, cb;
  if (!Bounds(view, cb)) return;
  const float hidden = (axis ? cb.height - view.height : cb.width - view.width);
  if (hidden <= kScrollEps) return;
  const float vmin = axis ? view.y : view.x, cmin = axis ? cb.y : cb.x;
  // The inverse of Normalized: 0.25 with 200 hidden puts the content's min edge 50 before the
  // view's, and the delta is the way there from the present edge.
  const float delta = (vmin - mathf::Clamp01(v) * hidden) - cmin;
  if (delta == 0) return;
  MoveContent(axis ? Vec2{0, delta} : Vec2{delta, 0});
  onValueChanged.Invoke(normalizedPosition());
}

// The axes are applied in turn, so listeners can be called twice, and the first call still reports
// the old y.
void ScrollRect::SetNormalizedPosition(Vec2 v) {
  SetNormalized(0, v.x);
  SetNormalized(1, v.y);
}

// The shift is in the view's local units, the space Bounds measures in, so a delta taken from the
// bounds moves them by just that amount. Both view and content must exist; callers check this
// first.
void ScrollRect::MoveContent(Vec2 d) {
  Transform* vt = ViewRect()->transform();
  Transform* ct = content->transform();
  Vec3 p = vt->InverseTransformPoint(ct->position());
  p.x += d.x;
  p.y += d.y;
  ct->SetPosition(vt->TransformPoint(p));
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  Rect view, cb;
  if (!Bounds(view, cb)) return;
  Transform* vt = ViewRect()->transform();
  // Both ends of the drag are converted and then subtracted, which drops the view's position and
  // keeps its scale and rotation: in a view scaled by 2, a 10 pixel drag moves the content by 5
  // units.
  const Vec3 a = vt->InverseTransformPoint({e.position.x - e.delta.x, e.position.y - e.delta.y, 0});
  const Vec3 b = vt->InverseTransformPoint({e.position.x, e.position.y, 0});
  Vec2 d{horizontal ? b.x - a.x : 0.0f, vertical ? b.y - a.y : 0.0f};
  // Keep the content covering the view: its min edge stays within [viewMax - size, viewMin].
  auto clampAxis = [](float delta, float cmin, float csize, float vmin, float vsize) {
    // Besides pinning content that fits, this return ensures that the lower limit below is less
    // than the upper one, as std::clamp requires.
    if (csize - vsize <= kScrollEps) return 0.0f;
    // With a view from 0 to 100 and content of 300 starting at -50, a drag of 80 aims at 30, is
    // limited to [-200, 0], and yields a move of 50.
    const float target = std::clamp(cmin + delta, vmin + vsize - csize, vmin);
    return target - cmin;
  };
  d.x = clampAxis(d.x, cb.x, cb.width, view.x, view.width);
  d.y = clampAxis(d.y, cb.y, cb.height, view.y, view.height);
  if (d.x == 0 && d.y == 0) return;
  MoveContent(d);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::LateUpdate() { ClampContent(); }

void ScrollRect::ClampContent() {
  RectTransform* v = ViewRect();
  RectTransform* c = content.get();
  if (!v || !c || (!horizontal && !vertical)) return;
  // The bounds are those of the entries the content holds now: its layout goes first.
  bool laidOut = false;
  // The rebuild call stands to the left of the ||, so each active layout group is rebuilt even
  // after an earlier one reported a change.
  if (c->gameObject()->componentKinds() & kKindLayoutGroup)
    for (auto& comp : c->gameObject()->components())
      if (comp->kindBits() & kKindLayoutGroup)
        if (auto* g = static_cast<LayoutGroup*>(comp.get()); g->isActiveAndEnabled()) laidOut = g->RebuildIfChanged() || laidOut;
  // The clocks cover movement of either transform or its ancestors. Sizes, pivots and the axis
  // flags are compared separately, and the clamp is skipped only if all of them match the last
  // run.
  const uint64_t moved = std::max(c->transform()->ChainChangedAt(), v->transform()->ChainChangedAt());
  if (clamped_ && !laidOut && moved <= seen_.clock && c->sizeDelta() == seen_.contentSize && c->pivot() == seen_.contentPivot &&
      v->sizeDelta() == seen_.viewSize && horizontal == seen_.horizontal && vertical == seen_.vertical)
    return;
  Rect view, cb;
  if (!Bounds(view, cb)) return;
  // Content no larger than the view counts as the view's size, grown away from its pivot.
  auto offset = [](float cmin, float csize, float pivot, float vmin, float vsize) {
    // Small content stays at the edge its pivot names: 60 units in a view from 0 to 100 with pivot
    // 1, starting at 40, counts as starting at 0 with size 100, so no move is needed.
    if (csize < vsize) {
      cmin -= (vsize - csize) * pivot;
      csize = vsize;
    }
    // A gap at the min side pulls the content back to it; otherwise a gap at the max side pushes
    // it forward. Content that covers the view stays put.
    if (cmin > vmin + kScrollEps) return vmin - cmin;
    if (cmin + csize < vmin + vsize - kScrollEps) return vmin + vsize - (cmin + csize);
    return 0.0f;
  };
  const Vec2 d{horizontal ? offset(cb.x, cb.width, c->pivot().x, view.x, view.width) : 0.0f,
               vertical ? offset(cb.y, cb.height, c->pivot().y, view.y, view.height) : 0.0f};
  if (d.x != 0 || d.y != 0) {
    MoveContent(d);
    onValueChanged.Invoke(normalizedPosition());
  }
  clamped_ = true;
  // The clock is read after MoveContent, so the correction itself does not trigger another full
  // pass in the next frame.
  seen_ = {Transform::changeClock(), c->sizeDelta(), c->pivot(), v->sizeDelta(), horizontal, vertical};
}

void Mask::Load(const nlohmann::json& j, LoadContext&) {
  showMaskGraphic = ser::Bool(j, "showMaskGraphic", showMaskGraphic);
}

// ---------------------------------------------------------------- Registration

namespace {
// Forgets pointer state between games.
class UiSystem : public FrameSystem {
 public:
  int Order() const override { return 150; }
  void Reset() override { EventSystem::Reset(); }
};
}  // namespace

void RegisterUiComponents() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<RawImage>("RawImage");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Toggle>("Toggle");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<Mask>("Mask");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  // Registered by address, so it is static to outlive this call.
  static UiSystem system;
  Application::Get().Register(&system);
}

namespace {
// Returns -1 for a character that is not a hex digit, which the colour parser uses to reject the
// text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Takes a '#' with 3, 4, 6 or 8 hex digits, or a colour name in any letter case. On failure, out
// is left unchanged.
bool TryParseHtmlColor(std::string_view text, Color& out) {
  struct Named {
    std::string_view name;
    uint32_t rgba;
  };
  // Values are packed with red in the top byte and alpha in the lowest, the layout the hex branch
  // also builds. Names must be lower case here, since only the input is lowered for the
  // comparison.
  static constexpr Named kNames[] = {
      {"red", 0xff0000ff},     {"cyan", 0x00ffffff},     {"blue", 0x0000ffff},    {"darkblue", 0x0000a0ff},
      {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff},  {"lime", 0x00ff00ff},
      {"fuchsia", 0xff00ffff}, {"white", 0xffffffff},    {"silver", 0xc0c0c0ff},  {"grey", 0x808080ff},
      {"black", 0x000000ff},   {"orange", 0xffa500ff},   {"brown", 0xa52a2aff},   {"maroon", 0x800000ff},
      {"green", 0x008000ff},   {"olive", 0x808000ff},    {"navy", 0x000080ff},    {"teal", 0x008080ff},
      {"aqua", 0x00ffffff},    {"magenta", 0xff00ffff},
  };
  uint32_t rgba = 0;
  if (!text.empty() && text[0] == '#') {
    const std::string_view hex = text.substr(1);
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // In the short form each digit is used twice: "#f80" gives ff, 88 and 00.
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    for (size_t i = 0; i < 4; ++i) {
      // A channel absent from the text can only be alpha, which is then opaque.
      int v = 255;
      if (i < channels) {
        const int hi = HexDigit(hex[shortForm ? i : 2 * i]);
        const int lo = HexDigit(hex[shortForm ? i : 2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        v = hi * 16 + lo;
      }
      rgba = (rgba << 8) | static_cast<uint32_t>(v);
    }
  } else {
    auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const Named& c) {
      // Equal length is checked first, so std::equal cannot run past the name and a mere prefix
      // does not match.
      return c.name.size() == text.size() &&
             std::equal(text.begin(), text.end(), c.name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
             });
    });
    if (it == std::end(kNames)) return false;
    rgba = it->rgba;
  }
  auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xffu) / 255.0f; };
  out = {channel(24), channel(16), channel(8), channel(0)};
  return true;
}

}  // namespace eng
