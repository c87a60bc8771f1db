#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the mini-game's level controller until the mini-game is built: the park camera
// and the crossing-bar popup read whether a level is open.
class LevelController : public Singleton<LevelController> {
 public:
  bool levelFlag = false;  // a mini-game level is open
};

}  // namespace game
