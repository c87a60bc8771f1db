#pragma once
#include "engine/physics2d.h"
#include "engine/ui.h"

namespace game {

// An image whose touch area is the 2D collider on its own object. Canvas units are screen
// pixels, so the screen point goes to the collider as it is.
class MyImage : public eng::Image {
 public:
  ENG_COMPONENT(MyImage)
  bool IsRaycastLocationValid(eng::Vec2 screenPoint) const override {
    auto* collider = gameObject()->GetComponent<eng::Collider2D>();
    return collider && collider->OverlapPoint(screenPoint);
  }
};

}  // namespace game
