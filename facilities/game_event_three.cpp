// The thief: its effect over the second tourist, smoke then the thief.
#include "facilities/game_event_three.h"

#include "engine/alive.h"

namespace game {

GameEventThree::GameEventThree()
    : AQueueGameEvent({GameEventType::GameEventThree, "进去游戏事件3", true, false, TourisExpressionType::normal, false}) {}

// Loading the template suspends, so the mark is tested again before anything is spawned. A false
// result tells the queue search to stop before it sets canCount.
eng::Task<bool> GameEventThree::PlaceEffects(eng::Staleness::Mark occ) {
  auto prefab = co_await incident::LoadTemplate(kThiefEffect);
  if (!KeepsRunning(occ)) co_return false;
  thiefEffect = incident::SpawnEffectUnder(prefab, tourisObjTwo.get() ? tourisObjTwo->showArea : nullptr);
  if (eng::GameObject* go = thiefEffect.get())
    if (auto* thief = go->GetComponent<EventThreeThiefEffect>()) {
      // A pooled instance can return with the thief still showing from its last use, so both parts
      // are reset before the smoke starts.
      thief->OnInit();
      thief->PlaySmokeAni();
    }
  co_return true;
}

void GameEventThree::ReturnEffects() { ReturnEffect(thiefEffect); }

void EventThreeThiefEffect::Awake() {
  // Guards the subscription below: a second Add would run the handler twice for one completion.
  if (found_) return;
  found_ = true;
  smokeAni = Lookup<eng::SkeletonAnimation>("Smoke");
  thiefAni = Lookup<eng::SkeletonAnimation>("Thief");
  if (smokeAni) {
    smokeAni->animationState().Complete.Add(eng::WhileAlive(this, &EventThreeThiefEffect::SmokeAni_Complete));
  }
}

void EventThreeThiefEffect::OnInit() {
  if (smokeAni) smokeAni->gameObject()->SetActive(true);
  if (thiefAni) thiefAni->gameObject()->SetActive(false);
}

void EventThreeThiefEffect::PlaySmokeAni() {
  if (!smokeAni) return;
  // Played once without looping; a zero mix duration makes it cut in without blending from the
  // previous animation.
  if (auto entry = smokeAni->animationState().SetAnimation(0, "animation", false)) entry->mixDuration = 0;
}

void EventThreeThiefEffect::SmokeAni_Complete(eng::TrackEntry& entry) {
  if (entry.name != "animation" || !thiefAni) return;
  thiefAni->gameObject()->SetActive(true);
  thiefAni->animationState().SetAnimation(0, "animation", true);
}

}  // namespace game
