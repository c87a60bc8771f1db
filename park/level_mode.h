#pragma once
// Whether a mini-game level is open. The level controller (minigame/) owns the flag as its
// levelFlag; it lives here so the park camera, the crossing screen and the incident screens below
// minigame/ can hold still meanwhile without knowing the controller.
#include "app/singleton.h"

namespace game {

struct LevelMode : Singleton<LevelMode> {
  bool open = false;

  static bool Open() { return Instance().open; }
};

}  // namespace game
