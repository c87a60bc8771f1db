#pragma once
// The advertising tutorial: unlock the first board of map 1, watch it appear in the park, open the
// offer page, take the tutorial offers without an ad, sign the first one, close the screen.
#include "tutorial/feature_guide_steps.h"

namespace game {

class AdvertisingGuide : public IGuide {
 public:
  void StartGuide() override;
  // The boards and the contract count, held back while the tutorial ran, go out.
  void EndGuide() override;
};

// 1 and 4: the main screen's advertising button; opens the advertising screen on map 1.
class AdvertisingGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(AdvertisingGuide1)
  AdvertisingGuide1();
};
class AdvertisingGuide4 : public MainButtonStep {
 public:
  ENG_COMPONENT(AdvertisingGuide4)
  AdvertisingGuide4();
};

// 2: row 0's unlock button; opens the unlock confirmation. Without a row to point at, or with a
// score below the board's, the tutorial ends (the click would lead nowhere it can follow).
class AdvertisingGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

// 3: the confirmation's button; the board's camera move brings step 4.
class AdvertisingGuide3 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide3)
  void OnInit() override;
  void OnButtonClick() override;
};

// 5: the view button; opens the offer page with the tutorial offers.
class AdvertisingGuide5 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide5)
  void OnInit() override;
  void OnButtonClick() override;
};

// 6: the ad button; its tutorial path refreshes the page without an ad, whose refresh brings 7.
class AdvertisingGuide6 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide6)
  void OnInit() override;
  void OnButtonClick() override;
};

// 7: row 0's contract button; signs, and 0.2 s later step 8 comes.
class AdvertisingGuide7 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide7)
  static constexpr float kStepEightDelay = 0.2f;
  void OnInit() override;
  void OnButtonClick() override;
  void OpenAdvertisingGuide8();
};

// 8: the advertising screen's close button; the tutorial ends, then the screen closes.
class AdvertisingGuide8 : public IGuidePanel {
 public:
  ENG_COMPONENT(AdvertisingGuide8)
  void OnInit() override;
  void OnButtonClick() override;
};

void RegisterAdvertisingGuideSteps();

}  // namespace game
