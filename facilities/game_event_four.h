#pragma once
// Two tourists fight at the map's incident point; bystanders watch; both fighters leave the park.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/skeleton.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"
#include "facilities/game_event_staging.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;

class GameEventFour final : public GameEventBase {
 public:
  static constexpr const char* kFightEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventFourFightEffect.prefab";

  Held<TourisObjBase> tourisObjOne;
  Held<TourisObjBase> tourisObjTwo;
  eng::Ref<eng::GameObject> fightEffect;
  std::vector<Held<TourisObjBase>> roundTourisObjs;
  float effectInterval = 0;
  std::vector<eng::Ref<TourisObjBase>> tourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }
  // Would hide the effect after its animation; nothing attaches it.
  void OnAnimationComplete(eng::TrackEntry& entry);

 protected:
  bool TargetMissing() const override { return !tourisObjOne.taken() || !tourisObjTwo.taken(); }
  void Search() override;
  void FollowTarget() override;
  void ForgetTargets() override;
  void Release(bool finished) override;

 private:
  static eng::Task<void> CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  eng::Ref<AMapObj> stagedMap_;
};

}  // namespace game
