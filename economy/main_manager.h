#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the full manager until the economy is built: the shell needs its login entry,
// its per-frame step and the login flag.
class MainManager : public Singleton<MainManager> {
 public:
  void OnUpdate() {}
  // Opens the login screen without waiting for it.
  void OpenLoginPanel();

  bool loginFlag = false;  // the login screen has shown
  float fps = 0;
};

}  // namespace game
