/*
 * Keeps the draw-order list of sorting layers and implements the sprite components that turn it
 * into comparable keys. Template data enters through the Load methods, which hand sprite paths to
 * a SpriteSlot and store layer names as plain text. Those names become numbers only when
 * sortingKey asks for them, so a later Define changes the keys of existing renderers without
 * reloading them.
 */
#include "engine/sprite.h"

#include <algorithm>

#include "engine/serialize.h"
#include "engine/ui.h"
#include "engine/ui_parse.h"

namespace eng {

// ---------------------------------------------------------------- SortingLayers

namespace {
// A function-local static is built on first use, so the list is ready even for a caller running
// during static initialization.
std::vector<std::string>& LayerOrder() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

void SortingLayers::Define(std::vector<std::string> names) {
  // Value relies on "Default" being in the list. Defining {"Back", "Front"} stores {"Default",
  // "Back", "Front"}, so "Back" gets position 1.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  LayerOrder() = std::move(names);
}

// The reference follows later Define calls, but iterators and element references taken from it do
// not survive them.
const std::vector<std::string>& SortingLayers::Names() { return LayerOrder(); }

bool SortingLayers::Exists(std::string_view name) {
  auto& n = LayerOrder();
  return std::find(n.begin(), n.end(), name) != n.end();
}

int SortingLayers::Value(std::string_view name) {
  auto& n = LayerOrder();
  auto it = std::find(n.begin(), n.end(), name);
  if (it == n.end()) it = std::find(n.begin(), n.end(), "Default");
  return static_cast<int>(it - n.begin());
}

// ---------------------------------------------------------------- SpriteSlot

void SpriteSlot::Set(std::shared_ptr<Sprite> s) {
  // The path must be read before the move below empties s. A null sprite clears the path too.
  path_ = s ? s->path : std::string();
  sprite_ = std::move(s);
}

void SpriteSlot::SetPath(std::string path) {
  // Resolve before moving, while path still holds its text.
  sprite_ = ResolveSprite(path);
  path_ = std::move(path);
}

std::string SpriteSlot::name() const {
  // A sprite without a path of its own falls back to the slot's path, as an unresolved one does.
  if (sprite_ && !sprite_->path.empty()) return sprite_->name();
  return ui_detail::NameFromPath(path_);
}

// ---------------------------------------------------------------- SpriteRenderer

namespace {
SpriteMaskInteraction ParseMaskInteraction(const nlohmann::json& j, SpriteMaskInteraction def) {
  return ui_detail::ParseEnum(j, "maskInteraction", def, {"None", "VisibleInsideMask", "VisibleOutsideMask"});
}
}  // namespace

void SpriteRenderer::Load(const nlohmann::json& j, LoadContext&) {
  if (ser::Has(j, "sprite")) SetSpritePath(ser::Str(j, "sprite"));
  color = ser::Col(j, "color", color);
  flipX = ser::Bool(j, "flipX", flipX);
  flipY = ser::Bool(j, "flipY", flipY);
  // When both keys are present, "sortingLayerName" wins over "sortingLayer".
  sortingLayerName = ser::Str(j, "sortingLayerName", ser::Str(j, "sortingLayer", sortingLayerName));
  sortingOrder = ser::Int(j, "sortingOrder", sortingOrder);
  maskInteraction = ParseMaskInteraction(j, maskInteraction);
  // Merges into the existing values: names not listed keep theirs, and non-numeric entries are
  // skipped.
  if (auto it = j.find("materialFloats"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items())
      if (v.is_number()) SetMaterialFloat(k, v.get<float>());
}

std::string SpriteRenderer::Describe() const {
  std::string d = "sprite";
  const std::string n = spriteName();
  if (!n.empty()) d += " " + n;
  d += " layer=" + sortingLayerName + " order=" + std::to_string(sortingOrder);
  if (maskInteraction == SpriteMaskInteraction::VisibleInsideMask) d += " inside-mask";
  if (maskInteraction == SpriteMaskInteraction::VisibleOutsideMask) d += " outside-mask";
  return d;
}

void SpriteRenderer::SetMaterialFloat(std::string_view name, float value) {
  for (auto& [k, v] : material_floats_) {
    if (k == name) {
      v = value;
      return;
    }
  }
  // Reached only when no entry matched, which keeps names unique.
  material_floats_.emplace_back(std::string(name), value);
}

float SpriteRenderer::GetMaterialFloat(std::string_view name, float fallback) const {
  for (auto& [k, v] : material_floats_)
    if (k == name) return v;
  return fallback;
}

bool SpriteRenderer::HasMaterialFloat(std::string_view name) const {
  for (auto& kv : material_floats_)
    if (kv.first == name) return true;
  return false;
}

// The walk starts at this object and overwrites outer at each enabled group, so the one nearest
// the root wins. With layers {"Default", "UI"}, a renderer at Default/5 under a group at UI/2
// yields {1, 2, 0, 5}; without a group it yields {0, 5, 0, 0}.
SortingKey SpriteRenderer::sortingKey() const {
  const SortingGroup* outer = nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<SortingGroup>(); g && g->enabled()) outer = g;
  const int own = SortingLayers::Value(sortingLayerName);
  if (!outer) return {own, sortingOrder, 0, 0};
  return {SortingLayers::Value(outer->sortingLayerName), outer->sortingOrder, own, sortingOrder};
}

Vec2 SpriteRenderer::worldSize() const {
  const Sprite* sp = sprite().get();
  // Also keeps the divisions below away from zero.
  if (!sp || sp->pixelsPerUnit <= 0) return {};
  const Vec3 s = transform()->lossyScale();
  // Mirroring by negative scale must not give a negative size: 200 pixels at 100 per unit and
  // scale -1.5 measure 3 units.
  return {sp->width / sp->pixelsPerUnit * std::fabs(s.x), sp->height / sp->pixelsPerUnit * std::fabs(s.y)};
}

// ---------------------------------------------------------------- SortingGroup, SpriteMask

void SortingGroup::Load(const nlohmann::json& j, LoadContext&) {
  sortingLayerName = ser::Str(j, "sortingLayerName", ser::Str(j, "sortingLayer", sortingLayerName));
  sortingOrder = ser::Int(j, "sortingOrder", sortingOrder);
}

void SpriteMask::Load(const nlohmann::json& j, LoadContext&) {
  if (ser::Has(j, "sprite")) SetSpritePath(ser::Str(j, "sprite"));
}

std::string SpriteMask::Describe() const {
  const std::string n = sprite_.name();
  return n.empty() ? "sprite mask" : "sprite mask " + n;
}

void RegisterSpriteComponents() {
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<SortingGroup>("SortingGroup");
  ComponentRegistry::Register<SpriteMask>("SpriteMask");
}

}  // namespace eng
