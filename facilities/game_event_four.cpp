// The fight: its search, staging and release of both fighters.
#include "facilities/game_event_four.h"

#include "engine/log.h"
#include "facilities/game_event_popups.h"
#include "park/map_obj.h"

namespace game {

void GameEventFour::OnGameEventBegin() {
  eng::Log::Info("进去游戏事件4");
  BeginGameEvent(GameEventType::GameEventFour);
  Search();
  canUpdate = true;
}

void GameEventFour::Search() {
  eng::FireAndForget(CheckGetEventTourisObj(weak_from_this(), occurrence()), "incident fight search");
}

// Stages the fight in steps, checking after each wait that this occurrence still runs. With fewer
// than two fighters, or the same one twice, it leaves before anything is taken, so TargetMissing
// stays true and a later search tries again.
eng::Task<void> GameEventFour::CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventFour>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = incident::FrontMap();
  if (!map) co_return;
  auto* fighters = map->GetGameEventFourTourisObjs();
  TourisObjBase* one = fighters && fighters->size() >= 2 ? (*fighters)[0].get() : nullptr;
  TourisObjBase* two = fighters && fighters->size() >= 2 ? (*fighters)[1].get() : nullptr;
  if (!one || !two || one == two) {
    eng::Log::Info(incident::kNoTourist);
    co_return;
  }
  self->tourisObjs = *fighters;
  incident::GatherOnlookers(self->roundTourisObjs, *map, TourisExpressionType::seeTheFun, one, two);
  // Remembered because the map in front may be another one by the time Release runs.
  self->stagedMap_ = map;
  // Both are set before the first wait, so the frame steps start no second search during the
  // loads.
  self->tourisObjOne.Set(one);
  self->tourisObjTwo.Set(two);
  one->SetToGameEventFour();
  two->SetToGameEventFour();
  self->targetPosition = incident::AboveMidpoint(*one, *two);
  if (!co_await self->StageMarker(occ)) co_return;
  auto prefab = co_await incident::LoadTemplate(kFightEffect);
  if (!self->KeepsRunning(occ)) co_return;
  // The position is read after the waits, since FollowTarget may have moved it meanwhile. The
  // effect then stays there, as FollowTarget moves just the marker.
  self->fightEffect = incident::SpawnEffectAt(prefab, self->targetPosition);
  if (eng::GameObject* go = self->fightEffect.get())
    if (auto* skeleton = go->GetComponentInChildren<eng::SkeletonAnimation>())
      skeleton->animationState().SetAnimation(0, "animation", true);
  self->effectInterval = 100;
  self->canCount = true;
}

// When either fighter is gone, the marker keeps its last position.
void GameEventFour::FollowTarget() {
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  if (!one || !two) return;
  targetPosition = incident::AboveMidpoint(*one, *two);
  if (MapGameEvent* marker = gameEventShow.get()) marker->SetTargetPosition(targetPosition);
}

void GameEventFour::OnAnimationComplete(eng::TrackEntry& entry) {
  if (entry.name != "animation") return;
  if (eng::GameObject* go = fightEffect.get()) go->SetActive(false);
  effectInterval = 2;
}

void GameEventFour::Release(bool finished) {
  ReturnEffect(fightEffect);
  // Read before the resets below, because the onlookers' release and the fighters' exit both need
  // them.
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  incident::ReleaseOnlookers(roundTourisObjs, one, two);
  // Both fighters leave the park; one already gone is skipped.
  for (TourisObjBase* fighter : {one, two}) {
    if (!fighter) continue;
    fighter->RevertExpression();
    fighter->SetExitGameEventFour();
  }
  // With both fighters gone, no SetExitGameEventFour ran above, so the map's flag is cleared here,
  // provided the staged map still exists and is in front.
  if (!one && !two)
    if (AMapObj* map = stagedMap_.get(); map && map == incident::FrontMap()) map->gameEventFourMove = false;
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tourisObjs.clear();
  stagedMap_ = nullptr;
  // Comes last, so the reused object is already empty if the report leads to another start.
  ReportEnd(finished);
}

// Drops the references without reverting expressions, sending fighters out or reporting an end,
// which Release does.
void GameEventFour::ForgetTargets() {
  ReturnEffect(fightEffect);
  roundTourisObjs.clear();
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tourisObjs.clear();
  stagedMap_ = nullptr;
}

}  // namespace game
