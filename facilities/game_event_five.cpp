// The broken gate: its search, staging and release.
#include "facilities/game_event_five.h"

#include "engine/log.h"
#include "facilities/game_event_popups.h"
#include "park/map_obj.h"

namespace game {

void GameEventFive::OnGameEventBegin() {
  // Has to come before Search, which takes the mark of the occurrence that this call starts.
  BeginGameEvent(GameEventType::GameEventFive);
  Search();
  canUpdate = true;
}

void GameEventFive::Search() {
  eng::FireAndForget(CheckGetEventLineObj(weak_from_this(), occurrence()), "incident gate search");
}

// Holds the incident weakly and checks the mark after each wait, so a late step cannot stage for
// an ended or newer occurrence. Leaving without a line keeps TargetMissing true, and the search is
// tried again.
eng::Task<void> GameEventFive::CheckGetEventLineObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventFive>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = incident::FrontMap();
  if (!map) co_return;
  ALineObjectBase* line = map->GetGameEventFiveLineObj();
  if (!line) {
    eng::Log::Info(incident::kNoLine);
    co_return;
  }
  // Set before the first wait, so the frame steps see a target and start no second search while
  // the marker loads.
  self->targetLine.Set(line);
  line->SetEnterGameEventFive();
  for (const auto& t : line->tourisObjList)
    if (t) t->SetExpression(TourisExpressionType::query);
  const int gateIndex = line->positionIndex();
  self->targetPosition = map->GetGatePostionByIndex(gateIndex);
  // The map can be destroyed while the marker loads, hence the checked reference.
  eng::Ref<AMapObj> mapRef(map);
  if (!co_await self->StageMarker(occ)) co_return;
  AGateObjectBase* gate = mapRef ? mapRef->GetGateByIndex(gateIndex) : nullptr;
  self->targetGate.Set(gate);
  auto prefab = co_await incident::LoadTemplate(kBreakDownEffect);
  if (!self->KeepsRunning(occ)) co_return;
  if (AGateObjectBase* g = self->targetGate.get()) {
    eng::Transform* at = g->transform()->Find("GameEventFiveEffectPosition");
    self->breakDownEffect = incident::SpawnEffectUnder(prefab, at ? at : g->transform());
  }
  // The countdown starts only now, so loading time does not shorten it.
  self->canCount = true;
}

void GameEventFive::Release(bool finished) {
  ReturnEffect(breakDownEffect);
  if (ALineObjectBase* line = targetLine.get()) {
    for (const auto& t : line->tourisObjList)
      if (t) t->RevertExpression();
    line->SetExitGameEventFive();
  }
  targetLine.Reset();
  targetGate.Reset();
  ReportEnd(finished);
}

// Unlike Release, this leaves the tourists' expressions and the line alone and reports nothing.
void GameEventFive::ForgetTargets() {
  ReturnEffect(breakDownEffect);
  targetLine.Reset();
  targetGate.Reset();
}

}  // namespace game
