#pragma once
// Four short tutorials: the stall and the greeting post of map 1 set up, the mini-game's level
// selection opened, map 2 entered from the map screen. Each ends before its last action runs.
#include "tutorial/feature_guide_steps.h"

namespace game {

class StallGuide : public IGuide {
 public:
  void StartGuide() override;
  void EndGuide() override {}
};
class QuickSpotGuide : public IGuide {
 public:
  void StartGuide() override;
  void EndGuide() override {}
};
class MapGuide : public IGuide {
 public:
  void StartGuide() override;
  void EndGuide() override {}
};
class HospitalityGuide : public IGuide {
 public:
  void StartGuide() override;
  void EndGuide() override {}
};

// The first steps over the main screen's buttons; they stay visible under the mask popup until
// the screen's receiver takes them away.
class StallGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(StallGuide1)
  StallGuide1();
};
class MapGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(MapGuide1)
  MapGuide1();
};
class HospitalityGuide1 : public MainButtonStep {
 public:
  ENG_COMPONENT(HospitalityGuide1)
  HospitalityGuide1();
};
// The level button: the tutorial ends, then the level selection opens.
class QuickSpotGuide1 : public MainButtonEndStep {
 public:
  ENG_COMPONENT(QuickSpotGuide1)
  QuickSpotGuide1();
};

// Row 0's set-up button of the stall screen.
class StallGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(StallGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};
// The map screen's map-2 button, pressed as the player would (its refusal tips included).
class MapGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(MapGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};
// Row 0's set-up button of the hospitality screen.
class HospitalityGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(HospitalityGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

void RegisterFeatureGuideSteps();

}  // namespace game
