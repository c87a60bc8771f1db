#pragma once
// The environment tutorial: unlock the first item of map 1, confirm, upgrade the item just
// unlocked, close the screen.
#include "tutorial/feature_guide_steps.h"

namespace game {

class AmbienceGuide : public IGuide {
 public:
  void StartGuide() override;
  // The environment items, held back while the tutorial ran, go out.
  void EndGuide() override;
};

// 1: the main screen's environment button; opens the environment screen on map 1.
class AmbienceGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(AmbienceGuide1)
  AmbienceGuide1();
};

// 2: row 0's unlock button; opens the unlock confirmation.
class AmbienceGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(AmbienceGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

// 3: the confirmation's button; the environment screen's refresh brings step 4.
class AmbienceGuide3 : public IGuidePanel {
 public:
  ENG_COMPONENT(AmbienceGuide3)
  void OnInit() override;
  void OnButtonClick() override;
};

// 4: row 1's upgrade button (the item unlocked in step 2); 0.2 s later step 5 comes, also when
// the upgrade opened the sponsor screen instead. Without a second row the tutorial ends.
class AmbienceGuide4 : public IGuidePanel {
 public:
  ENG_COMPONENT(AmbienceGuide4)
  static constexpr float kStepFiveDelay = 0.2f;
  void OnInit() override;
  void OnButtonClick() override;
  void OpenAmbienceGuide5();
  eng::Image* mask = nullptr;  // "Mask"
};

// 5: the environment screen's close button; the tutorial ends, then the screen closes.
class AmbienceGuide5 : public IGuidePanel {
 public:
  ENG_COMPONENT(AmbienceGuide5)
  void OnInit() override;
  void OnButtonClick() override;
};

void RegisterAmbienceGuideSteps();

}  // namespace game
