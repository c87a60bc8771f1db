/*
 * Puts a pooled effect over both tourists of a queue incident: one hook loads and spawns them one
 * after the other, the second hook returns them through the kept references.
 */
#pragma once
// Two tourists quarrel in a queue.
#include <cstdint>

#include "engine/object.h"
#include "engine/task.h"
#include "facilities/queue_game_event.h"

namespace game {

class GameEventOne final : public AQueueGameEvent {
 public:
  static constexpr const char* kQuarrelEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventOneQuarrelEffect.prefab";
  GameEventOne();
  eng::Ref<eng::GameObject> oneQuarrelEffect;
  eng::Ref<eng::GameObject> twoQuarrelEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

}  // namespace game
