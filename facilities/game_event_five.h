/*
 * Takes one line and its gate for the incident and holds both until Release or ForgetTargets lets
 * them go. The frame steps come from GameEventBase, which calls Search while no line is taken.
 */
#pragma once
// A gate breaks down: its line times no crossing and pays nothing until the incident ends.
#include <cstdint>
#include <memory>

#include "engine/object.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"
#include "facilities/game_event_staging.h"
#include "park/gate_obj.h"
#include "park/line_obj.h"

namespace game {

class GameEventFive final : public GameEventBase {
 public:
  static constexpr const char* kBreakDownEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventFiveBreakDownEffect.prefab";

  Held<ALineObjectBase> targetLine;
  Held<AGateObjectBase> targetGate;
  eng::Ref<eng::GameObject> breakDownEffect;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }

 protected:
  // Only the line decides: a gate that was not found does not start a new search.
  bool TargetMissing() const override { return !targetLine.taken(); }
  void Search() override;
  void ForgetTargets() override;
  void Release(bool finished) override;

 private:
  static eng::Task<void> CheckGetEventLineObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
};

}  // namespace game
