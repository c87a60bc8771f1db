#pragma once
#include "app/singleton.h"

namespace game {

// The server login is missing; start-up reaches this shell by name.
class LoginSystem : public Singleton<LoginSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
};

}  // namespace game
