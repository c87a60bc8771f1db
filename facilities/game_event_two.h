/*
 * Holds one tourist, the onlookers around and two world-placed effects for the length of an
 * incident. OnGameEventBegin calls Search, which launches a coroutine that fills these members
 * step by step; Release undoes the staging and reports the end, while ForgetTargets just drops
 * what is held.
 */
#pragma once
// A tourist falls into the manhole at the map's incident point; bystanders are amazed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"
#include "facilities/game_event_staging.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;

class GameEventTwo final : public GameEventBase {
 public:
  static constexpr const char* kWellLidEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventTwoWellLidEffect.prefab";
  static constexpr const char* kWellLidStarEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventTwoWellLidStarEffect.prefab";

  Held<TourisObjBase> targetTourisObj;
  eng::Ref<eng::GameObject> wellLidEffect;
  eng::Ref<eng::GameObject> wellLidStarEffect;
  std::vector<Held<TourisObjBase>> roundTourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override;

 protected:
  // Asks taken(), not get(): a chosen tourist who has since been pooled still counts as found.
  bool TargetMissing() const override { return !targetTourisObj.taken(); }
  void Search() override;
  void ForgetTargets() override;
  void Release(bool finished) override;

 private:
  static eng::Task<void> CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  eng::Ref<AMapObj> stagedMap_;
};

}  // namespace game
