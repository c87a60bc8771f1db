#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class AdSystem : public Singleton<AdSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
};

}  // namespace game
