#pragma once
// A thief between two tourists in a queue.
#include <cstdint>

#include "engine/object.h"
#include "engine/skeleton.h"
#include "engine/task.h"
#include "facilities/queue_game_event.h"

namespace game {

class GameEventThree final : public AQueueGameEvent {
 public:
  static constexpr const char* kThiefEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventThreeThiefEffect.prefab";
  GameEventThree();
  eng::Ref<eng::GameObject> thiefEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

// The thief effect: a puff of smoke once, then the thief in a loop.
class EventThreeThiefEffect final : public eng::Component {
 public:
  ENG_COMPONENT(EventThreeThiefEffect)
  eng::SkeletonAnimation* smokeAni = nullptr;  // "Smoke"
  eng::SkeletonAnimation* thiefAni = nullptr;  // "Thief"

  void Awake() override;
  void OnInit();
  void PlaySmokeAni();
  void SmokeAni_Complete(eng::TrackEntry& entry);

 private:
  bool found_ = false;
};

}  // namespace game
