#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class WelfareSystem : public Singleton<WelfareSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
};

}  // namespace game
