/*
 * Checks that UI raycasts hit an image through its circle collider, by building a small canvas
 * from JSON and probing points around the centre.
 */
#include <gtest/gtest.h>

#include "app/my_image.h"
#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"

// The image's touch area is its collider, in screen pixels.
TEST(MyImageTest, OnlyPointsInsideItsColliderHit) {
  eng::InitEngine();
  game::ResetGameForTests();
  game::RegisterGameComponents();
  eng::Template t;
  t.root = nlohmann::json::parse(R"({
    "name": "Canvas", "components": [{"type": "RectTransform", "size": [1080, 1920]}, {"type": "Canvas"}],
    "children": [{"name": "Round", "components": [
      {"type": "RectTransform", "size": [200, 200]}, {"type": "MyImage"},
      {"type": "CircleCollider2D", "radius": 50}]}]})");
  eng::Instantiate(t);
  eng::Application::Get().Step(0.02f);
  const eng::Vec2 centre{540, 960};
  EXPECT_NE(eng::EventSystem::RaycastUI(centre), nullptr);
  EXPECT_NE(eng::EventSystem::RaycastUI(centre + eng::Vec2{40, 0}), nullptr);
  // 90 is below the rect's half size of 100, but the distance from the centre is about 127 pixels,
  // beyond the radius of 50.
  EXPECT_EQ(eng::EventSystem::RaycastUI(centre + eng::Vec2{90, 90}), nullptr) << "inside the rect, outside the circle";
  game::ResetGameForTests();
}
