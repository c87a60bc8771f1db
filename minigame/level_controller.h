#pragma once
// Switches the running park into mini-game mode, shows a level picture over it and switches back.
// While levelFlag is set the main screen, the incident and crossing-bar popups are transparent,
// the park camera ignores input, a starting wave shows no banner and the incident counter stops.
#include <memory>

#include "app/singleton.h"
#include "economy/progress_records.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "park/level_mode.h"

namespace game {

class ALevelObj;

class LevelController : public Singleton<LevelController> {
 public:
  static constexpr float kLevelSize = 7;
  static constexpr eng::Vec3 kLevelCamera{0, 0, -10};

  std::shared_ptr<QuickSpotLevelData> currentLevelData;  // the record entered last
  eng::Ref<eng::GameObject> levelRoot;                   // "LevelScene"
  eng::Ref<ALevelObj> currentLevelObj;                   // the open picture; null while none is open
  eng::Vec3 virtualCameraPosition{};                     // the park camera saved on entering
  float size = 0;
  bool& levelFlag = LevelMode::Instance().open;  // mini-game mode; the park reads it as LevelMode
  eng::Ref<eng::VirtualCamera> virtualCamera;
  float intervalTime = 0;  // the tap cooldown counts only while this is above 0
  float countTime = 0;     // seconds since the last accepted tap; a tap is allowed from 1 on

  void OnInit();
  // Leaves an open level first, so the saved camera is always the park's. An id without a picture
  // leaves mini-game mode again at once.
  eng::Task<void> EnterLevel(std::shared_ptr<QuickSpotLevelData> levelData);
  // Nothing happens unless mini-game mode is on.
  void ExitLevel();

  // The tap cooldown and the camera hold, each frame while a level is open.
  void OnLevelUpdate(float dt);

 private:
  eng::Staleness entries_;  // moves on every entry and exit: a late picture load of an older entry is dropped
};

}  // namespace game
