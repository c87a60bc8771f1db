#pragma once
#include "app/singleton.h"

namespace game {

// The ranking is missing; start-up and the frame loop reach this shell by name.
class RankingSystem : public Singleton<RankingSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
};

}  // namespace game
