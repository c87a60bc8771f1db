#pragma once
#include "engine/object.h"
#include "engine/registry.h"

namespace game {

// Every 60 s (the first at once) each unlocked map other than the one on screen earns its gates'
// and hired employees' income, with a notice. Sits on a scene object that lives for the game.
class MapIncomeTask : public eng::Component {
 public:
  ENG_COMPONENT(MapIncomeTask)
  static constexpr float kPeriod = 60.0f;
  // Schedules the income unless the application runs in the background at that moment.
  void Start() override;
  void PerMinute();
};

}  // namespace game
