/*
 * Puts one pooled effect over the weeping child of a queue incident, and keeps a reference to it
 * so that the clean-up hook can return it.
 */
#pragma once
// A child weeps in a queue.
#include <cstdint>

#include "engine/object.h"
#include "engine/task.h"
#include "facilities/queue_game_event.h"

namespace game {

class GameEventSix final : public AQueueGameEvent {
 public:
  static constexpr const char* kCryEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventSixCryEffect.prefab";
  GameEventSix();
  eng::Ref<eng::GameObject> cryEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

}  // namespace game
