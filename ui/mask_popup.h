#pragma once
// The frame-rate mask the park's watchdog opens while the game runs slowly; every waiting mask
// opens with a MaskPopupParameter (app/base_panel.h).
#include "app/base_panel.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace game {

// Full-screen mask with a spinning wait sign. With a show time it hides itself once that time has
// run out and the game has again run 2 s at 25 frames per second or more; then the watchdog's
// low phase is over (MainManager's fpsFlag, fpsTime and fpsTime2 start again).
class FPSMaskPopup : public BasePanel {
 public:
  ENG_COMPONENT(FPSMaskPopup)
  static constexpr float kDegreesPerSecond = 100;
  static constexpr float kRecoveredFps = 25;
  static constexpr float kRecoveredFor = 2;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void Update() override;
  // A tap: runs the parameter's action and hides the mask when there is one.
  void SelfBeClick();

  std::shared_ptr<MaskPopupParameter> maskPopupParameter;
  eng::Transform* waitImage = nullptr;
  bool needShowWaitImage = false;
  float showTimeLeft = 0;
  float recoveredTime = 0;
  bool counting = false;
};

}  // namespace game
