#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the player-data owner until the economy is built.
class DataManager : public Singleton<DataManager> {
 public:
  void OnInit() { initialised = true; }
  bool initialised = false;
};

}  // namespace game
