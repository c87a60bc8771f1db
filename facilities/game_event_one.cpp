// The quarrel: an effect over each of the two tourists.
#include "facilities/game_event_one.h"

namespace game {

GameEventOne::GameEventOne()
    : AQueueGameEvent({GameEventType::GameEventOne, "进去游戏事件1", true, true, TourisExpressionType::angry, true}) {}

eng::Task<bool> GameEventOne::PlaceEffects(eng::Staleness::Mark occ) {
  auto first = co_await incident::LoadTemplate(kQuarrelEffect);
  // The incident can end or begin anew while a template is awaited, so the mark is tested after
  // each load, before anything is spawned.
  if (!KeepsRunning(occ)) co_return false;
  oneQuarrelEffect = incident::SpawnEffectUnder(first, tourisObjOne.get() ? tourisObjOne->showArea : nullptr);
  auto second = co_await incident::LoadTemplate(kQuarrelEffect);
  // When this test fails the first effect is already up; oneQuarrelEffect keeps hold of it so that
  // ReturnEffects can give it back.
  if (!KeepsRunning(occ)) co_return false;
  twoQuarrelEffect = incident::SpawnEffectUnder(second, tourisObjTwo.get() ? tourisObjTwo->showArea : nullptr);
  co_return true;
}

void GameEventOne::ReturnEffects() {
  ReturnEffect(oneQuarrelEffect);
  ReturnEffect(twoQuarrelEffect);
}

}  // namespace game
