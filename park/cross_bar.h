#pragma once
// Crossing bars: in the scene (each line's "CrossBarFill", a material fill) and on the screen
// ("CrossBar.prefab", a filled image). Both are a background "BG" and a top part "Top", found
// once (at Awake, or at the first call that needs them before it); only the fill differs.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace game {

template <class Top>
class CrossBarParts : public eng::Component {
 public:
  eng::GameObject* bgImageGO = nullptr;
  Top* topImage = nullptr;
  bool isInited = false;

  void Awake() override { FindParts(); }
  void SetShow() { Show(true); }
  // Finds the parts first when the creation step has not run yet.
  void SetHide() { Show(false); }
  void SetPosition(float x, float y, float z) { transform()->SetPosition({x, y, z}); }

 protected:
  void FindParts() {
    if (isInited) return;
    if (auto* bg = Lookup<eng::GameObject>("BG")) bgImageGO = bg;
    if (auto* top = Lookup<eng::GameObject>("Top")) topImage = top->GetComponent<Top>();
    isInited = true;
  }
  void Show(bool on) {
    FindParts();
    eng::Activate(bgImageGO, on);
    eng::Activate(topImage, on);
  }
};

class CrossBarFill final : public CrossBarParts<eng::SpriteRenderer> {
 public:
  ENG_COMPONENT(CrossBarFill)
  static constexpr const char* kFill = "_Fill";

  void SetProgress(float progress);
  float Progress() const;
  bool IsShown() const;
};

class CrossBar final : public CrossBarParts<eng::Image> {
 public:
  ENG_COMPONENT(CrossBar)
  void SetProgress(float progress);
};

}  // namespace game
