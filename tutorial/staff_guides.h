#pragma once
// The employee tutorial (hire the first employee of map 1) and the training tutorial (open the
// training screen).
#include "tutorial/feature_guide_steps.h"

namespace game {

class EmployeeGuide : public IGuide {
 public:
  void StartGuide() override;
  // The employees, held back while the tutorial ran, go out.
  void EndGuide() override;
};

class CultivateGuide : public IGuide {
 public:
  void StartGuide() override;
  void EndGuide() override {}
};

// 1: the main screen's employee button; opens the employee screen on map 1.
class EmployeeGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(EmployeeGuide1)
  EmployeeGuide1();
};

// 2: row 0's hire button (pressed through its handler, so also while the row shows its needed
// score); opens the hire confirmation.
class EmployeeGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(EmployeeGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

// 3: the confirmation's button; the tutorial ends, then the employee is hired.
class EmployeeGuide3 : public IGuidePanel {
 public:
  ENG_COMPONENT(EmployeeGuide3)
  void OnInit() override;
  void OnButtonClick() override;
};

// The training button: the tutorial ends, then the training screen opens on map 1.
class CultivateGuide1 : public MainButtonEndStep {
 public:
  ENG_COMPONENT(CultivateGuide1)
  CultivateGuide1();
};

void RegisterStaffGuideSteps();

}  // namespace game
