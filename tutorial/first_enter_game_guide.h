#pragma once
// The first-entry tutorial: 21 steps from panning over the park and buying gate 1's devices 2 to 4
// to the first new tourist type, the first claimed mission and a tourist upgrade.
#include <memory>

#include "economy/scene_parameter.h"
#include "engine/tween.h"
#include "tutorial/guide_system.h"

namespace game {

class FirstEnterGameGudie : public IGuide {
 public:
  void StartGuide() override;
  // The uploads held back while it ran: banknotes, the gates of the map on screen, the tourist
  // types, the mission.
  void EndGuide() override;
};

// 1: tap anywhere: the camera pans 5 units along its local x and back, then step 2.
class FirstEnterGameGuide1 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide1)
  static constexpr float kPan = 5.0f, kPanSeconds = 1.7f, kStepTwoDelay = 0.3f;
  void OnInit() override;
  void OnButtonClick() override;
  void OpenGuideTwoPanel();
  eng::Ref<eng::GameObject> virtualCamera;

 private:
  void ScheduleStepTwo();
  eng::TweenHandle pan_;
};

// 2: points at gate 1's closed picture on the map on screen; its tap brings step 3.
class FirstEnterGameGuide2 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide2)
  void OnInit() override;
  void OnButtonClick() override;
};

// 3, 7, 10: the main screen's device button; opens the device screen of map 1.
class FirstGuideDeviceButtonStep : public IGuidePanel {
 public:
  void OnInit() override;
  void OnButtonClick() override;
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

 protected:
  explicit FirstGuideDeviceButtonStep(bool GuideSystem::*handOff) : handOff_(handOff) {}

 private:
  bool GuideSystem::*handOff_;
};

// 4, 8, 11: the purchase button of device row 1, 2 or 3 of gate 1; a device the banknotes do not
// pay for ends the tutorial before its handler opens the sponsor screen.
class FirstGuideDeviceRowStep : public IGuidePanel {
 public:
  void OnInit() override;
  void OnButtonClick() override;

 protected:
  FirstGuideDeviceRowStep(int row, bool GuideSystem::*handOff) : row_(row), handOff_(handOff) {}

 private:
  int row_;
  bool GuideSystem::*handOff_;
};

// 5, 9, 12: the purchase confirmation; the gate's camera move brings the next step.
class FirstGuideDeviceUnlockStep : public IGuidePanel {
 public:
  void OnInit() override;
  void OnButtonClick() override;

 protected:
  explicit FirstGuideDeviceUnlockStep(bool GuideSystem::*handOff) : handOff_(handOff) {}

 private:
  bool GuideSystem::*handOff_;
};

// 6, 13: tap anywhere; the marker and hand lie over a part of the main screen.
class FirstGuideNarrativeStep : public IGuidePanel {
 public:
  void OnInit() override;
  void OnButtonClick() override;
  eng::Button* clickButton = nullptr;

 protected:
  FirstGuideNarrativeStep(const char* target, int next) : target_(target), next_(next) {}

 private:
  const char* target_;
  int next_;
};

// 14, 18: the main screen's tourist button; opens the tourist chart.
class FirstGuideTouristButtonStep : public IGuidePanel {
 public:
  void OnInit() override;
  void OnButtonClick() override;

 protected:
  explicit FirstGuideTouristButtonStep(bool GuideSystem::*handOff) : handOff_(handOff) {}

 private:
  bool GuideSystem::*handOff_;
};

#define IDLEPARK_FIRST_GUIDE_STEP(Name, Base, ...)   \
  class Name : public Base {                         \
   public:                                           \
    ENG_COMPONENT(Name)                              \
    Name() : Base(__VA_ARGS__) {}                    \
  };
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide3, FirstGuideDeviceButtonStep, &GuideSystem::firstGuide4Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide7, FirstGuideDeviceButtonStep, &GuideSystem::firstGuide8Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide10, FirstGuideDeviceButtonStep, &GuideSystem::firstGuide11Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide4, FirstGuideDeviceRowStep, 1, &GuideSystem::firstGuide5Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide8, FirstGuideDeviceRowStep, 2, &GuideSystem::firstGuide9Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide11, FirstGuideDeviceRowStep, 3, &GuideSystem::firstGuide12Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide5, FirstGuideDeviceUnlockStep, &GuideSystem::firstGuide6Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide9, FirstGuideDeviceUnlockStep, &GuideSystem::firstGuide10Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide12, FirstGuideDeviceUnlockStep, &GuideSystem::firstGuide13Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide6, FirstGuideNarrativeStep, "ScoreBg/ScoreText", 7)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide13, FirstGuideNarrativeStep, "MissionArea/UnFinishButton", 14)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide14, FirstGuideTouristButtonStep, &GuideSystem::firstGuide15Flag)
IDLEPARK_FIRST_GUIDE_STEP(FirstEnterGameGuide18, FirstGuideTouristButtonStep, &GuideSystem::firstGuide19Flag)
#undef IDLEPARK_FIRST_GUIDE_STEP

// 15: the first tourist row's unlock button; the announcement brings step 16.
class FirstEnterGameGuide15 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide15)
  void OnInit() override;
  void OnButtonClick() override;
};

// 16: the announcement's confirm button; the 1 s camera move brings step 17.
class FirstEnterGameGuide16 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide16)
  void OnInit() override;
  void OnButtonClick() override;
};

// 17: claims the mission on the main screen; step 18 follows after 2 s.
class FirstEnterGameGuide17 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide17)
  static constexpr float kNextDelay = 2.0f;
  void OnInit() override;
  void OnButtonClick() override;
  void OpenGuide18();
  eng::Image* mask = nullptr;  // "Mask": the dimming backdrop
};

// 19: upgrades the last tourist row; step 20 follows after 0.2 s.
class FirstEnterGameGuide19 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide19)
  static constexpr float kNextDelay = 0.2f;
  void OnInit() override;
  void OnButtonClick() override;
  void OpenGuide20();
  int32_t count = 0;  // tourist rows when bound
};

// 20: closes the tourist chart, then step 21.
class FirstEnterGameGuide20 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide20)
  void OnInit() override;
  void OnButtonClick() override;
};

// 21: tap anywhere: the tutorial ends.
class FirstEnterGameGuide21 : public IGuidePanel {
 public:
  ENG_COMPONENT(FirstEnterGameGuide21)
  void OnInit() override;
  void OnButtonClick() override;
};

void RegisterFirstEnterGameGuideSteps();

}  // namespace game
