// The weeping child: an effect over the child.
#include "facilities/game_event_six.h"

namespace game {

GameEventSix::GameEventSix()
    : AQueueGameEvent({GameEventType::GameEventSix, "进去游戏事件6", false, true, TourisExpressionType::cry, true}) {}

eng::Task<bool> GameEventSix::PlaceEffects(eng::Staleness::Mark occ) {
  auto prefab = co_await incident::LoadTemplate(kCryEffect);
  // Spawning before this test could hang the effect on the child of a later occurrence, as
  // tourisObjOne may have changed during the load.
  if (!KeepsRunning(occ)) co_return false;
  cryEffect = incident::SpawnEffectUnder(prefab, tourisObjOne.get() ? tourisObjOne->showArea : nullptr);
  co_return true;
}

// Nothing needs checking first: ReturnEffect accepts an empty reference.
void GameEventSix::ReturnEffects() { ReturnEffect(cryEffect); }

}  // namespace game
