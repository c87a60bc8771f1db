#pragma once
// The step shapes the feature tutorials share: a main-screen button that opens a feature screen
// (a screen hand-off), the same button as a last step that opens its screen and waits for it, and
// the release of the uploads a feature tutorial held back.
#include <memory>
#include <string>

#include "app/panel_type.h"
#include "economy/scene_parameter.h"
#include "tutorial/guide_system.h"

namespace game {

class MainPanel;

// The transform a step lays itself over: the control's own; null for a missing control.
inline eng::Transform* GuideTarget(const eng::Component* control) { return control ? control->transform() : nullptr; }

// The uploads a feature tutorial held back go out for map 1, which its steps change, and for
// every other unlocked map, which the player may have changed while the tutorial stayed pending.
// (The map on show alone would lose map 1's changes whenever another map is shown.)
void ReleaseHeldBackMaps(std::string_view event);

// A step over a main-screen button that opens a feature screen and waits for its receiver
// (screen hand-off). Per-map screens open on map 1 whatever map is shown.
class MainButtonStep : public IGuidePanel {
 public:
  struct Shape {
    eng::Button* MainPanel::*button;
    bool GuideSystem::*handOff;
    PanelType screen;
    bool onMap1;     // opened with the step's scene parameter (map 1); else with none
    bool hides;      // hides its tap area, hand and frame when tapped
    bool withFrame;  // the template has a "Frame" under "GuideAni"
  };
  explicit MainButtonStep(Shape shape) : shape_(shape) {}

  void OnInit() override;
  void OnButtonClick() override;

  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

 private:
  Shape shape_;
};

// A last step over a main-screen button: the tutorial ends first, then the screen opens (on map 1
// when asked) and the step stays until the screen has shown itself.
class MainButtonEndStep : public IGuidePanel {
 public:
  struct Shape {
    eng::Button* MainPanel::*button;
    GuideType guide;
    PanelType screen;
    bool onMap1;
  };
  explicit MainButtonEndStep(Shape shape) : shape_(shape) {}

  void OnInit() override;
  void OnButtonClick() override;

  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

 private:
  Shape shape_;
};

// Pattern 2 (refresh hand-off): the flag is set and this step waits, hidden, as currentGuideObj
// for the refreshed screen to spawn the next step; a refresh that never comes ends the tutorial.
void WaitForRefresh(IGuidePanel& step, bool& handOffFlag);

}  // namespace game
