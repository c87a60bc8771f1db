#pragma once
// 2D sprites and their sorting, as data: what a renderer would draw, in which order, and with
// which per-instance material values. Sprites resolve through Image::SpriteResolver.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace eng {

// Registers SpriteRenderer, SortingGroup and SpriteMask (called from RegisterEngineComponents).
void RegisterSpriteComponents();

// Sorting layers by name, drawn in the order given ("Default" first unless placed elsewhere).
// Unknown names draw as "Default". Like physics layers, definitions outlive an engine reset.
class SortingLayers {
 public:
  static void Define(std::vector<std::string> namesInDrawOrder);
  static const std::vector<std::string>& Names();
  static bool Exists(std::string_view name);
  // Position in the draw order (higher draws later, on top).
  static int Value(std::string_view name);
};

// Compares draw order: a renderer under sorting groups sorts by its outermost group, then by
// its own layer and order inside it. Greater draws on top.
struct SortingKey {
  int layer = 0;
  int order = 0;
  int innerLayer = 0;
  int innerOrder = 0;
  auto operator<=>(const SortingKey&) const = default;
};

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// A sprite by pointer and project path (the path alone when it could not be resolved).
class SpriteSlot {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  const std::string& path() const { return path_; }
  void Set(std::shared_ptr<Sprite> s);
  void SetPath(std::string path);
  std::string name() const;

 private:
  std::shared_ptr<Sprite> sprite_;
  std::string path_;
};

// Template fields: "sprite", "color", "flipX", "flipY", "sortingLayer", "sortingOrder",
// "maskInteraction": "None"|"VisibleInsideMask"|"VisibleOutsideMask", "materialFloats": {"_Fill": 1}.
class SpriteRenderer : public Component {
 public:
  ENG_COMPONENT(SpriteRenderer)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_.sprite(); }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_.Set(std::move(s)); }
  const std::string& spritePath() const { return sprite_.path(); }
  void SetSpritePath(std::string path) { sprite_.SetPath(std::move(path)); }
  std::string spriteName() const { return sprite_.name(); }

  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  // Per-instance material values ("_Fill"). Setting an existing name does not allocate.
  void SetMaterialFloat(std::string_view name, float value);
  float GetMaterialFloat(std::string_view name, float fallback = 0) const;
  bool HasMaterialFloat(std::string_view name) const;

  SortingKey sortingKey() const;
  // The sprite's size in world units (native pixels over pixels per unit, times the world scale).
  Vec2 worldSize() const;

 private:
  SpriteSlot sprite_;
  std::vector<std::pair<std::string, float>> material_floats_;
};

// Template fields: "sortingLayer" (or "sortingLayerName"), "sortingOrder".
class SortingGroup : public Component {
 public:
  ENG_COMPONENT(SortingGroup)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

// Template fields: "sprite".
class SpriteMask : public Component {
 public:
  ENG_COMPONENT(SpriteMask)
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_.sprite(); }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_.Set(std::move(s)); }
  const std::string& spritePath() const { return sprite_.path(); }
  void SetSpritePath(std::string path) { sprite_.SetPath(std::move(path)); }

 private:
  SpriteSlot sprite_;
};

}  // namespace eng
