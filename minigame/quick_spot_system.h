#pragma once
#include "app/singleton.h"

namespace game {

// The quick-spot mini-game is missing; start-up reaches this shell by name.
class QuickSpotSystem : public Singleton<QuickSpotSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
};

}  // namespace game
