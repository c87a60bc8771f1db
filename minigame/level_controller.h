#pragma once
#include "app/singleton.h"

namespace game {

// The mini-game is missing; the park camera and the crossing-bar popup read here whether a level is open.
class LevelController : public Singleton<LevelController> {
 public:
  bool levelFlag = false;  // a mini-game level is open
};

}  // namespace game
