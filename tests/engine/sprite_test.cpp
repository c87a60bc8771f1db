/*
 * Checks how sprite renderers and masks are sorted, filled from JSON templates and described as
 * text. Sorting layers and the sprite resolver are shared by all tests, so each is saved before a
 * test changes it and put back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/ui.h"

using namespace eng;

namespace {
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    saved_layers_ = SortingLayers::Names();
  }
  void TearDown() override {
    // The layer list is static, so a list defined by one test would otherwise carry over into the
    // next.
    SortingLayers::Define(saved_layers_);
    ResetEngine();
  }
  std::vector<std::string> saved_layers_;
};
}  // namespace

TEST_F(SpriteTest, SortingLayersOrderRenderersAndGroups) {
  // A layer's value is its position in this list, so later names get higher sorting keys.
  SortingLayers::Define({"Background", "Default", "Level", "Effect"});
  EXPECT_EQ(SortingLayers::Value("Background"), 0);
  EXPECT_EQ(SortingLayers::Value("Effect"), 3);
  EXPECT_EQ(SortingLayers::Value("Nowhere"), SortingLayers::Value("Default")) << "unknown names draw as Default";
  // A list without "Default" gets it added in front, so the fallback for unknown names always has
  // a layer.
  SortingLayers::Define({"Level"});
  EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Default", "Level"}));
  SortingLayers::Define({"Background", "Default", "Level", "Effect"});

  auto* a = GameObject::Create("A")->AddComponent<SpriteRenderer>();
  auto* b = GameObject::Create("B")->AddComponent<SpriteRenderer>();
  a->sortingLayerName = "Level";
  a->sortingOrder = -5;
  b->sortingLayerName = "Default";
  b->sortingOrder = 100;
  // Level is 2 and Default is 1, so a sorts higher although its order is -5 against 100.
  EXPECT_GT(a->sortingKey(), b->sortingKey()) << "the layer decides before the order";

  // Under a group, a renderer sorts by the outermost group, then by its own values.
  auto* outer = GameObject::Create("Stall");
  outer->AddComponent<SortingGroup>()->sortingOrder = 3;
  auto* inner = GameObject::Create("Frame", outer->transform());
  inner->AddComponent<SortingGroup>()->sortingOrder = 99;
  auto* grouped = GameObject::Create("Bubble", inner->transform())->AddComponent<SpriteRenderer>();
  grouped->sortingLayerName = "Effect";
  grouped->sortingOrder = 7;
  // The key reads group layer, group order, own layer, own order: 1, 3, 3, 7. The inner group's 99
  // plays no part.
  EXPECT_EQ(grouped->sortingKey(), (SortingKey{SortingLayers::Value("Default"), 3, 3, 7}));
  // The group's layer, Default at 1, is compared before the renderer's own Effect at 3, so it
  // stays below a in Level at 2.
  EXPECT_LT(grouped->sortingKey(), a->sortingKey());
  // A disabled group is skipped, which makes the inner one outermost and its 99 the order.
  outer->GetComponent<SortingGroup>()->SetEnabled(false);
  EXPECT_EQ(grouped->sortingKey().order, 99);
}

TEST_F(SpriteTest, MaterialFloatsArePerInstance) {
  auto* a = GameObject::Create("A")->AddComponent<SpriteRenderer>();
  auto* b = GameObject::Create("B")->AddComponent<SpriteRenderer>();
  EXPECT_FALSE(a->HasMaterialFloat("_Fill"));
  // The second argument is returned when the float was never set, and reading it does not set it.
  EXPECT_FLOAT_EQ(a->GetMaterialFloat("_Fill", 0.75f), 0.75f);
  a->SetMaterialFloat("_Fill", 0.25f);
  a->SetMaterialFloat("_Fill", 0.5f);
  EXPECT_FLOAT_EQ(a->GetMaterialFloat("_Fill"), 0.5f);
  EXPECT_FALSE(b->HasMaterialFloat("_Fill"));
}

TEST_F(SpriteTest, TemplateFieldsResolveSpritesOrKeepThePath) {
  auto saved = Image::SpriteResolver;
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "Assets/HotUpdate/Arts/Map/Board.png";
  sprite->width = 300;
  sprite->height = 150;
  // Answers for the board only. The mask's path gets null, which exercises the unresolved case.
  // The lambda refers to the local sprite, so it must be taken out again before the test ends.
  Image::SpriteResolver = [&](std::string_view p) { return p == sprite->path ? sprite : nullptr; };
  const auto node = nlohmann::json::parse(R"({
    "name": "Board", "scale": [2, 2, 1],
    "components": [{"type": "SpriteRenderer", "sprite": "Assets/HotUpdate/Arts/Map/Board.png",
                    "sortingLayer": "Level", "sortingOrder": 4, "flipX": true,
                    "maskInteraction": "VisibleInsideMask", "materialFloats": {"_Fill": 0.3}}],
    "children": [{"name": "Mask", "components": [{"type": "SpriteMask", "sprite": "Assets/HotUpdate/Arts/Map/Hole.png"}]}]
  })");
  GameObject* go = InstantiateJson(node, nullptr);
  Image::SpriteResolver = saved;

  auto* r = go->GetComponent<SpriteRenderer>();
  EXPECT_EQ(r->sprite(), sprite);
  EXPECT_EQ(r->sortingLayerName, "Level");
  EXPECT_EQ(r->sortingOrder, 4);
  EXPECT_TRUE(r->flipX);
  EXPECT_EQ(r->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_FLOAT_EQ(r->GetMaterialFloat("_Fill"), 0.3f);
  // 300 by 150 pixels at scale 2 gives 6 by 3, which means 100 pixels to a unit.
  EXPECT_EQ(r->worldSize(), (Vec2{6, 3}));
  // The sprite is named by its file name without folders or extension.
  EXPECT_EQ(r->Describe(), "sprite Board layer=Level order=4 inside-mask");

  auto* mask = go->transform()->Find("Mask")->gameObject()->GetComponent<SpriteMask>();
  // An unresolved sprite stays null, but its path is kept and still supplies the name in Describe.
  EXPECT_EQ(mask->sprite(), nullptr);
  EXPECT_EQ(mask->spritePath(), "Assets/HotUpdate/Arts/Map/Hole.png");
  EXPECT_EQ(mask->Describe(), "sprite mask Hole");

  // Clearing the sprite clears the path as well, so no old path is left behind.
  r->SetSprite(nullptr);
  EXPECT_EQ(r->spritePath(), "");
}
