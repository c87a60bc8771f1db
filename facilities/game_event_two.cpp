// The manhole: its search waits for a running tutorial, which also ends it.
#include "facilities/game_event_two.h"

#include "app/guide_hooks.h"
#include "engine/log.h"
#include "facilities/game_event_popups.h"
#include "park/map_obj.h"

namespace game {

namespace {

// A tutorial runs (the manhole waits for it to end).
bool GuideRuns() { return GuideHooks::Ask(GuideCue::TutorialRunning); }

}  // namespace

void GameEventTwo::OnGameEventBegin() {
  BeginGameEvent(GameEventType::GameEventTwo);
  Search();
  canUpdate = true;
}

void GameEventTwo::Search() {
  // While a tutorial runs the retries pass without a search.
  if (GuideRuns()) return;
  eng::FireAndForget(CheckGetEventTourisObj(weak_from_this(), occurrence()), "incident manhole search");
}

void GameEventTwo::OnGameEventUpdate() {
  // A tutorial that starts during the countdown ends the incident as a time-out does.
  if (canUpdate && !TargetMissing() && canCount && GuideRuns()) {
    OnGameEventEnd();
    return;
  }
  StepGameEvent();
}

eng::Task<void> GameEventTwo::CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventTwo>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = incident::FrontMap();
  if (!map) co_return;
  TourisObjBase* target = map->GetGameEventTwoTourisObj();
  if (!target) {
    eng::Log::Info(incident::kNoTourist);
    co_return;
  }
  incident::GatherOnlookers(self->roundTourisObjs, *map, TourisExpressionType::amazed, target);
  self->stagedMap_ = map;
  self->targetTourisObj.Set(target);
  target->SetToGameEventTwo();
  target->SetExpression(TourisExpressionType::cry);
  self->targetPosition = incident::Above(target->transform()->position());
  if (!co_await self->StageMarker(occ)) co_return;
  const eng::Vec3 at{self->targetPosition.x, self->targetPosition.y - incident::kMarkerLift, self->targetPosition.z};
  auto lid = co_await incident::LoadTemplate(kWellLidEffect);
  if (!self->KeepsRunning(occ)) co_return;
  self->wellLidEffect = incident::SpawnEffectAt(lid, at);
  auto star = co_await incident::LoadTemplate(kWellLidStarEffect);
  if (!self->KeepsRunning(occ)) co_return;
  self->wellLidStarEffect = incident::SpawnEffectAt(star, at);
  self->canCount = true;
}

void GameEventTwo::Release(bool finished) {
  ReturnEffect(wellLidEffect);
  ReturnEffect(wellLidStarEffect);
  TourisObjBase* target = targetTourisObj.get();
  incident::ReleaseOnlookers(roundTourisObjs, target);
  if (target) {
    target->RevertExpression();
    target->SetExitGameEventTwo();
  } else if (AMapObj* map = stagedMap_.get(); map && map == incident::FrontMap()) {
    // The tourist is gone (pooled): the push it started must not outlive it.
    map->gameEventTwoMove = false;
  }
  targetTourisObj.Reset();
  stagedMap_ = nullptr;
  ReportEnd(finished);
}

void GameEventTwo::ForgetTargets() {
  ReturnEffect(wellLidEffect);
  ReturnEffect(wellLidStarEffect);
  roundTourisObjs.clear();
  targetTourisObj.Reset();
  stagedMap_ = nullptr;
}

}  // namespace game
