#pragma once
// Crossing bars: in the scene (each line's "CrossBarFill", a material fill) and on the screen
// ("CrossBar.prefab", a filled image).
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace game {

class CrossBarFill final : public eng::Component {
 public:
  ENG_COMPONENT(CrossBarFill)
  static constexpr const char* kFill = "_Fill";

  eng::GameObject* bgImageGO = nullptr;
  eng::SpriteRenderer* topImage = nullptr;
  bool isInited = false;

  void Awake() override { FindParts(); }
  void SetShow();
  // Finds the parts first when the creation step has not run yet.
  void SetHide();
  void SetPosition(float x, float y, float z);
  void SetProgress(float progress);
  float Progress() const;
  bool IsShown() const;

 private:
  void FindParts();
};

class CrossBar final : public eng::Component {
 public:
  ENG_COMPONENT(CrossBar)
  eng::GameObject* bgImageGO = nullptr;
  eng::Image* topImage = nullptr;
  bool isInited = false;

  void Awake() override { FindParts(); }
  void SetShow();
  void SetHide();
  void SetPosition(float x, float y, float z);
  void SetProgress(float progress);

 private:
  void FindParts();
};

}  // namespace game
