#pragma once
#include <memory>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "economy/data_manager.h"
#include "economy/player_data.h"
#include "engine/object.h"

namespace game {

// A tutorial step's component: the receiver that spawns a step runs its OnInit at once.
class GuideStepBase : public eng::Component {
 public:
  virtual void OnInit() {}
};

// The tutorial steps are missing; screens read and clear the hand-off flags kept here.
class GuideSystem : public Singleton<GuideSystem> {
 public:
  void InitSystem() {
    initialised = true;
    if (!GameSetting::openGuide) return;
    guideMaskFlag = false;
    firstGuide4Flag = firstGuide5Flag = firstGuide6Flag = firstGuide8Flag = firstGuide9Flag = false;
    firstGuide10Flag = firstGuide11Flag = firstGuide12Flag = firstGuide13Flag = false;
    firstGuide15Flag = firstGuide16Flag = firstGuide17Flag = firstGuide19Flag = false;
    mapGuideFlag = welfareGuide2Flag = welfareGuideFlag = false;
    employeeGuideFlag = stallGuideFlag = hospitalityGuideFlag = false;
    ambienceGuide2Flag = ambienceGuide3Flag = ambienceGuide4Flag = false;
    advertisingGuideFlag = advertisingGuide2Flag = advertisingGuide3Flag = false;
    advertisingGuide5Flag = advertisingGuide6Flag = advertisingGuide7Flag = false;
  }
  void CheckCanStartGuide() {}

  // The tutorial record of a new player: nothing unlocked; with tutorials on, the first-entry
  // guide is pending. Stored in the player data here.
  void CreateOriData() {
    auto data = std::make_shared<GuideData>();
    data->firstEnterGameGuide = 1;
    data->employeeSystemGuide = 1;
    data->advertisingSystemGuide = 1;
    data->welfareSystemGuide = 1;
    data->ambienceSystemGuide = 1;
    data->levelSystemGuide = 1;
    data->hospitalitySystemGuide = 1;
    data->stallSystemGuide = 1;
    data->cultivateSystemGuide = 1;
    data->mapSystemGuide = 1;
    guideData = data;
    if (auto& pd = DataManager::Instance().playerData) pd->guideData = data;
    if (!GameSetting::openGuide) return;
    data->firstEnterGameGuide = 2;
    EventService::Instance().CallEvent(Events::CallGuideUpdate);
  }

  // A tutorial record from the server, stored in the player data; with tutorials on, a pending
  // first-entry guide (state 1) becomes 2 and is announced so that it is uploaded at once.
  void OnReceiveGuideData(std::shared_ptr<GuideData> data) {
    guideData = data;
    if (auto& pd = DataManager::Instance().playerData) pd->guideData = data;
    if (!GameSetting::openGuide || !data || data->firstEnterGameGuide != 1) return;
    data->firstEnterGameGuide = 2;
    EventService::Instance().CallEvent(Events::CallGuideUpdate);
  }

  bool initialised = false;
  bool guideMaskFlag = false;
  // Hand-off flags: set by the step before, cleared by the screen that spawns the next step.
  bool firstGuide4Flag = false, firstGuide5Flag = false, firstGuide6Flag = false, firstGuide8Flag = false;
  bool firstGuide9Flag = false, firstGuide10Flag = false, firstGuide11Flag = false, firstGuide12Flag = false;
  bool firstGuide13Flag = false, firstGuide15Flag = false, firstGuide16Flag = false, firstGuide17Flag = false;
  bool firstGuide19Flag = false, mapGuideFlag = false, welfareGuide2Flag = false, welfareGuideFlag = false;
  bool employeeGuideFlag = false, stallGuideFlag = false, hospitalityGuideFlag = false;
  bool ambienceGuide2Flag = false, ambienceGuide3Flag = false, ambienceGuide4Flag = false;
  // The advertising tutorial's hand-offs (the board object, the advertising and offer screens).
  bool advertisingGuideFlag = false, advertisingGuide2Flag = false, advertisingGuide3Flag = false;
  bool advertisingGuide5Flag = false, advertisingGuide6Flag = false, advertisingGuide7Flag = false;
  eng::Ref<eng::GameObject> currentGuideObj;  // the step that handed off by opening a screen
  eng::Ref<eng::GameObject> guideMask;        // the click-blocking mask of a running hand-off
  std::shared_ptr<GuideData> guideData;  // the record handed over by CreateOriData
};

}  // namespace game
