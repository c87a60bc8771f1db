#pragma once
#include "app/game_setting.h"
#include "app/singleton.h"

namespace game {

// Stands in for the tutorial system until it is built: screens read its hand-off flag.
class GuideSystem : public Singleton<GuideSystem> {
 public:
  void InitSystem() {
    initialised = true;
    if (GameSetting::openGuide) guideMaskFlag = false;
  }
  void CheckCanStartGuide() {}

  bool initialised = false;
  bool guideMaskFlag = false;
};

}  // namespace game
