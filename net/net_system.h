#pragma once
#include "app/singleton.h"

namespace game {

// The server connection is missing; start-up and the frame loop reach this shell by name.
class NetSystem : public Singleton<NetSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
};

}  // namespace game
