#pragma once
// The welfare tutorial: the welfare button, the crossing-speed boost granted without an ad, the end.
#include "tutorial/guide_system.h"

namespace game {

class WelfareGuide : public IGuide {
 public:
  void StartGuide() override;
  // The welfare record, held back while the tutorial ran, goes out with the granted boost.
  void EndGuide() override;
};

// 1: the main screen's welfare button; opens the welfare screen.
class WelfareGuide1 : public IGuidePanel {
 public:
  ENG_COMPONENT(WelfareGuide1)
  void OnInit() override;
  void OnButtonClick() override;
};

// 2: the boost button; its handler's tutorial path grants the boost and brings step 3.
class WelfareGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(WelfareGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

// 3: tap anywhere: the tutorial ends.
class WelfareGuide3 : public IGuidePanel {
 public:
  ENG_COMPONENT(WelfareGuide3)
  void OnInit() override;
  void OnButtonClick() override;
};

void RegisterWelfareGuideSteps();

}  // namespace game
