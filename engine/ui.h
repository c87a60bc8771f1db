#pragma once
// Headless screen-canvas UI: rect transforms, canvases and canvas groups, graphics (image, raw
// image, text), controls (button, toggle, scroll view), masks and layout groups.
//
// Space: an overlay canvas root sits at the screen centre with the screen's size, so every UI
// element's world position is its screen pixel position (origin bottom-left). A RectTransform's
// anchors are always centred on its parent's pivot: anchoredPosition is the transform's local
// x,y, and the rect spans sizeDelta around the element's own pivot.
//
// Draw order (used by the hit test in engine/ui_events.h): canvases by sortingOrder, then, in
// one canvas, depth first in sibling order (children over their parent, later siblings over
// earlier ones).
//
// Template references ({"ref": "Viewport/Content"}) are looked up below the component's own
// object first, then from the template instance root.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/listeners.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/sprite.h"
#include "engine/ui_screen.h"

namespace eng {

// Registers every UI component (called from RegisterEngineComponents).
void RegisterUiComponents();

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// A control's event: the engine's listener list under the names the UI uses.
template <class... Args>
class UiEvent : public Listeners<Args...> {
 public:
  int AddListener(typename Listeners<Args...>::Fn fn) { return this->Add(std::move(fn)); }
  bool RemoveListener(int id) { return this->Remove(id); }
  void RemoveAllListeners() { this->Clear(); }
  int listenerCount() const { return static_cast<int>(this->Count()); }
};

// ---------------------------------------------------------------- RectTransform

// Template fields: "size": [w, h], "pivot": [x, y], "anchoredPosition": [x, y].
class RectTransform : public Component {
 public:
  ENG_COMPONENT(RectTransform)
  RectTransform() { AddKind(kKindRectTransform); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;

  // A changed size or pivot tells the parent, whose layout group then lays out again.
  Vec2 sizeDelta() const { return size_delta_; }
  void SetSizeDelta(Vec2 s);
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 p);

  float width() const { return size_delta_.x; }
  float height() const { return size_delta_.y; }
  void SetWidth(float w) { SetSizeDelta({w, size_delta_.y}); }
  void SetHeight(float h) { SetSizeDelta({size_delta_.x, h}); }
  // The transform's local x,y (anchors are centred on the parent's pivot).
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // The rect in local space, placed around the pivot.
  Rect rect() const;
  // Bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vec3 out[4]) const;
  void GetWorldCorners(Vec3 out[4]) const;
  // Centre of the rect in world space (screen pixels for an overlay canvas).
  Vec3 WorldCenter() const;
  // Axis-aligned bounds of the world corners.
  Rect WorldBounds() const;
  // Whether a screen point lies in the rect (false while scaled to zero on either axis).
  bool ContainsScreenPoint(Vec2 screenPoint) const;

 private:
  Vec2 size_delta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
};

// ---------------------------------------------------------------- Canvas and groups

// A canvas root. A canvas with no canvas above it is an overlay on the whole screen: it keeps
// itself at the screen centre with the screen's size, unscaled and unrotated. A nested canvas
// draws as part of its parent canvas unless overrideSorting gives it its own sortingOrder.
// A disabled canvas draws nothing and takes no hits.
class Canvas : public Component {
 public:
  ENG_COMPONENT(Canvas)
  Canvas() { AddKind(kKindCanvas); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  int sortingOrder = 0;
  bool overrideSorting = false;

  bool isRootCanvas() const;
  // Moves a root canvas onto the screen (no-op for a nested one).
  void Place();
  // Places every root canvas in the scene.
  static void PlaceAll();

 private:
  // The screen and Transform::changeClock() at the last placement: while neither the screen nor
  // the canvas's transforms changed since, placing again would write the same pose, and leaving
  // it keeps everything below from working out its position afresh every frame.
  bool placed_ = false;
  int placed_w_ = 0, placed_h_ = 0;
  uint64_t placed_clock_ = 0;
};

// Template fields: "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
class CanvasGroup : public Component {
 public:
  ENG_COMPONENT(CanvasGroup)
  CanvasGroup() { AddKind(kKindCanvasGroup); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Effective values at an object: every enabled group on it and its parents combine (alpha
  // multiplies, the flags AND), up to and including the first group that ignores its parents.
  static float AlphaAt(const GameObject* go);
  static bool InteractableAt(const GameObject* go);
  static bool BlocksRaycastsAt(const GameObject* go);
};

// ---------------------------------------------------------------- Graphics

// Base of everything drawn. Awake adds a RectTransform when the object has none.
// Template fields: "color": [r, g, b, a], "raycastTarget".
class Graphic : public Component {
 public:
  Graphic() { AddKind(kKindGraphic); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void Awake() override;

  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // Colour alpha times the canvas groups' alpha.
  float VisibleAlpha() const;
  // A finer test after the rect test passed (a collider-shaped image overrides it).
  virtual bool IsRaycastLocationValid(Vec2 /*screenPoint*/) const { return true; }
};

// The one sprite resolver of the engine: images, sprite renderers and sprite masks use it.
// Returns the sprite for a template path, or null when it is not loaded (the path is kept).
std::shared_ptr<Sprite> ResolveSprite(std::string_view path);

// Template fields: "sprite": "Assets/HotUpdate/Arts/...", "imageType": "Simple"|"Filled" ("type"
// names the component),
// "fillMethod": "Horizontal"|"Vertical"|"Radial360", "fillAmount", "fillOrigin", "preserveAspect".
class Image : public Graphic {
 public:
  ENG_COMPONENT(Image)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  // Installed by the asset store to resolve template sprite paths synchronously.
  static inline std::function<std::shared_ptr<Sprite>(std::string_view)> SpriteResolver;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_.sprite(); }
  // Also takes the sprite's path (an empty path for null).
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_.Set(std::move(s)); }
  // The sprite's project path; set alone when the sprite could not be resolved.
  const std::string& spritePath() const { return sprite_.path(); }
  // Sets the path and resolves it through SpriteResolver when one is installed.
  void SetSpritePath(std::string path) { sprite_.SetPath(std::move(path)); }
  // The sprite's name (file name without extension), from the path when no sprite is loaded.
  std::string spriteName() const { return sprite_.name(); }

  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool preserveAspect = false;
  float fillAmount() const { return fill_amount_; }
  void SetFillAmount(float v) { fill_amount_ = mathf::Clamp01(v); }

  // Size becomes the sprite's native size (pixels at 100 pixels per unit); no-op without sprite.
  void SetNativeSize();

 private:
  SpriteSlot sprite_;
  float fill_amount_ = 1;
};

// Template fields: "texture" (a path kept as texturePath).
class RawImage : public Graphic {
 public:
  ENG_COMPONENT(RawImage)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  std::shared_ptr<Texture2D> texture;
  std::string texturePath;
};

// Text in UTF-8 with rich-text tags kept verbatim. Not a raycast target unless told.
// Template fields: "text", "fontSize", "alignment", "richText".
class Text : public Graphic {
 public:
  ENG_COMPONENT(Text)
  Text() { raycastTarget = false; }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  std::string text;
  int fontSize = 14;
  std::string alignment = "UpperLeft";
  bool supportRichText = true;

  // What a reader sees: the text without its colour, size, bold and italic tags (the text as
  // is when rich text is off).
  std::string PlainText() const;
  // Strips <color=..>, </color>, <size=..>, </size>, <b>, </b>, <i>, </i>; other '<' stay.
  static std::string StripRichText(std::string_view s);
};

// ---------------------------------------------------------------- Controls

// Whether a control can act: its own flag and the effective canvas-group interactable.
bool ControlInteractable(const Component* control, bool ownFlag);

// Template fields: "interactable", "targetGraphic": {"ref": ...}.
class Button : public Component {
 public:
  ENG_COMPONENT(Button)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void Awake() override;
  std::string Describe() const override;

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the Graphic on the same object
  UiEvent<> onClick;

  bool IsInteractable() const { return ControlInteractable(this, interactable); }
  // What a tap does: invokes onClick when active, enabled and interactable. Returns whether it did.
  bool Press();
};

// Template fields: "isOn", "interactable".
class Toggle : public Component {
 public:
  ENG_COMPONENT(Toggle)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  bool interactable = true;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return is_on_; }
  // Notifies onValueChanged when the value changes and notify is set.
  void SetIsOn(bool on, bool notify = true);
  void SetIsOnWithoutNotify(bool on) { SetIsOn(on, false); }
  bool IsInteractable() const { return ControlInteractable(this, interactable); }
  // What a tap does: flips isOn (with notification) when active, enabled and interactable.
  bool Press();

 private:
  bool is_on_ = false;
};

// A scroll view. Normalised positions run 0..1 over the content's hidden length: horizontal 0
// shows the content's left edge, vertical 1 its top. With content no larger than the viewport
// on an axis, the position reads 0 or 1 and setting it does nothing. Dragging moves the content
// on the enabled axes, clamped to its bounds (no inertia, no elastic overshoot). At the end of
// every frame (LateUpdate, after the content's layout is brought up to date) the content is moved
// back within its bounds on the enabled axes, so a list refilled with fewer entries never lies
// outside the view: content larger than the view covers it, content no larger rests at the
// edge its pivot names (a top pivot at the top, a centred one in the middle).
// Template fields: "content": {"ref"}, "viewport": {"ref"}, "horizontal", "vertical".
class ScrollRect : public Component {
 public:
  ENG_COMPONENT(ScrollRect)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the ScrollRect's own rect when unset
  bool horizontal = true;
  bool vertical = true;
  Vec2 velocity{};  // always zero: there is no inertia
  UiEvent<Vec2> onValueChanged;

  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 v);
  float horizontalNormalizedPosition() const { return Normalized(0); }
  float verticalNormalizedPosition() const { return Normalized(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  void StopMovement() { velocity = {}; }

  bool WantsPointer() const override { return true; }
  void OnDrag(const PointerEventData& e) override;
  void LateUpdate() override;
  // Moves the content back within its bounds now (what LateUpdate does).
  void ClampContent();

 private:
  RectTransform* ViewRect() const;
  // The view's rect and the content's bounds, both in the view's local space.
  bool Bounds(Rect& view, Rect& contentBounds) const;
  float Normalized(int axis) const;
  void SetNormalized(int axis, float v);
  void MoveContent(Vec2 viewLocalDelta);
  // What the last clamp saw: while none of it moved, the content is still within its bounds.
  struct Seen {
    uint64_t clock = 0;
    Vec2 contentSize{}, contentPivot{}, viewSize{};
    bool horizontal = false, vertical = false;
  } seen_;
  bool clamped_ = false;
};

// Clips hits on its children to its own rect (a scroll view's viewport).
// Mask also draws its graphic only when showMaskGraphic; RectMask2D needs no graphic.
class Mask : public Component {
 public:
  ENG_COMPONENT(Mask)
  Mask() { AddKind(kKindMask); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  bool showMaskGraphic = true;
};

class RectMask2D : public Component {
 public:
  ENG_COMPONENT(RectMask2D)
  RectMask2D() { AddKind(kKindMask); }
};

// ---------------------------------------------------------------- Layout

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Per-child layout overrides. A preferred size below zero is unset. A change tells the parent.
// Template fields: "ignoreLayout", "preferredWidth", "preferredHeight".
class LayoutElement : public Component {
 public:
  ENG_COMPONENT(LayoutElement)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  bool ignoreLayout() const { return ignore_layout_; }
  void SetIgnoreLayout(bool v);
  float preferredWidth() const { return preferred_.x; }
  void SetPreferredWidth(float w) { SetPreferred({w, preferred_.y}); }
  float preferredHeight() const { return preferred_.y; }
  void SetPreferredHeight(float h) { SetPreferred({preferred_.x, h}); }

 private:
  void SetPreferred(Vec2 p);
  bool ignore_layout_ = false;
  Vec2 preferred_{-1, -1};
};

// Base of the layout groups. The group places its active children (those with a RectTransform
// and not ignoring layout) in sibling order. A child's size is its LayoutElement preferred size
// where set (the child is resized to it), else its own size. With childControlWidth and
// childForceExpandWidth both set, a vertical group stretches children to its inner width
// (likewise height for a horizontal group).
// A group lays out on LayoutRebuilder::ForceRebuildLayoutImmediate and in its LateUpdate when its
// children, their sizes or its own settings changed since the last layout. A ContentSizeFitter on
// the same object resizes the group to its preferred size first.
// Template fields: "padding": [left, right, top, bottom], "childAlignment": "UpperLeft"...,
// "childControlWidth", "childControlHeight", "childForceExpandWidth", "childForceExpandHeight".
class LayoutGroup : public Component {
 public:
  LayoutGroup() { AddKind(kKindLayoutGroup); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override;

  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  // Lays the children out now (after the fitter's resize).
  void Rebuild();
  // Rebuild when the children, their sizes or the settings changed since the last layout (what
  // LateUpdate does); returns whether it laid out.
  bool RebuildIfChanged();
  // The size that holds the children with padding and spacing.
  Vec2 PreferredSize() const;
  void MarkDirty() { dirty_ = true; }

  // Layout children of a group's object, and a child's size as the layout sees it.
  static void CollectChildren(const GameObject* go, std::vector<RectTransform*>& out);
  static Vec2 LayoutSize(const RectTransform* child);

 protected:
  virtual Vec2 Preferred(const std::vector<RectTransform*>& children) const = 0;
  virtual void Arrange(const std::vector<RectTransform*>& children) = 0;
  // The subclass's own settings, as floats (compared bit for bit with the last layout's).
  static constexpr int kOwnSettings = 6;
  virtual void OwnSettings(float out[kOwnSettings]) const = 0;
  RectTransform* ownRect() const;
  // Alignment factors: 0 left/top, 0.5 centre, 1 right/bottom.
  float AlignX() const;
  float AlignY() const;
  std::vector<RectTransform*> scratch_;  // reused so a per-frame layout does not allocate

 private:
  // What a layout reads of the group's own object, bit for bit: the settings, its rect and its
  // fitter. What it reads of the children moves the object's childrenStamp().
  struct Inputs {
    float values[kOwnSettings + 11];
    bool operator==(const Inputs& o) const;
  };
  Inputs ReadInputs() const;
  bool dirty_ = true;
  uint64_t children_seen_ = 0;
  Inputs seen_{};
};

// A row (axis 0, from the left) or a column (axis 1, from the top), spacing between neighbours.
// Template fields: "spacing" plus the LayoutGroup fields.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  float spacing = 0;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
  Vec2 Preferred(const std::vector<RectTransform*>& children) const override;
  void Arrange(const std::vector<RectTransform*>& children) override;
  void OwnSettings(float out[kOwnSettings]) const override;

 private:
  int axis_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  ENG_COMPONENT(VerticalLayoutGroup)
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  ENG_COMPONENT(HorizontalLayoutGroup)
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

// Cells of cellSize, filled row by row from the upper left; children are resized to the cell.
// Columns: constraintCount with FixedColumnCount, ceil(n / constraintCount) with FixedRowCount,
// else as many as fit the inner width (at least one).
// Template fields: "cellSize": [w, h], "spacing": [x, y], "constraint", "constraintCount".
class GridLayoutGroup : public LayoutGroup {
 public:
  ENG_COMPONENT(GridLayoutGroup)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  int ColumnCount(int childCount) const;

 protected:
  Vec2 Preferred(const std::vector<RectTransform*>& children) const override;
  void Arrange(const std::vector<RectTransform*>& children) override;
  void OwnSettings(float out[kOwnSettings]) const override;
};

// Template fields: "horizontalFit", "verticalFit": "Unconstrained"|"MinSize"|"PreferredSize".
// MinSize acts as PreferredSize (there are no flexible sizes).
class ContentSizeFitter : public Component {
 public:
  ENG_COMPONENT(ContentSizeFitter)
  ContentSizeFitter() { AddKind(kKindContentSizeFitter); }
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

class LayoutRebuilder {
 public:
  // Rebuilds every enabled layout group in the subtree, innermost first, so an outer group sees
  // its children's fitted sizes. Only active objects take part.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // The groups on this object lay out again at their next LateUpdate.
  static void MarkLayoutForRebuild(RectTransform* rt);
};

}  // namespace eng
