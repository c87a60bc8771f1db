#pragma once
#include <memory>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "economy/data_manager.h"
#include "economy/player_data.h"

namespace game {

// Stands in for the tutorial system until it is built: screens read its hand-off flag.
class GuideSystem : public Singleton<GuideSystem> {
 public:
  void InitSystem() {
    initialised = true;
    if (GameSetting::openGuide) guideMaskFlag = false;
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

  bool initialised = false;
  bool guideMaskFlag = false;
  std::shared_ptr<GuideData> guideData;  // the record handed over by CreateOriData
};

}  // namespace game
