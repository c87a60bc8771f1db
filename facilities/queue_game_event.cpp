// The queue incidents' search among a line's tourists, their staging and release.
#include "facilities/queue_game_event.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "facilities/game_event_popups.h"
#include "park/map_obj.h"

namespace game {

// The search is only started here, not awaited. canUpdate is set straight after, while canCount is
// set at the very end of the search, once the marker and the effects are in place.
void AQueueGameEvent::OnGameEventBegin() {
  eng::Log::Info(kind_.startLog);
  BeginGameEvent(kind_.type);
  Search();
  canUpdate = true;
}

// The second tourist matters only to a pair incident; a single one leaves tourisObjTwo set to
// null.
bool AQueueGameEvent::TargetMissing() const {
  return !tourisObjOne.taken() || (kind_.pair && !tourisObjTwo.taken());
}

void AQueueGameEvent::Search() {
  eng::FireAndForget(CheckGetEventLineObjAndTourisObjs(weak_from_this(), occurrence()), "incident queue search");
}

// While a needed tourist is absent this returns the stored targetPosition, so the marker stays at
// its last place instead of jumping.
eng::Vec3 AQueueGameEvent::MarkerPosition() const {
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  if (kind_.pair && one && two) return incident::AboveMidpoint(*one, *two);
  if (!kind_.pair && one) return incident::Above(one->transform()->position());
  return targetPosition;
}

// Takes a weak pointer, so a search that starts late finds nothing to lock and ends. After the
// lock, self keeps the incident alive across the awaits below.
eng::Task<void> AQueueGameEvent::CheckGetEventLineObjAndTourisObjs(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<AQueueGameEvent>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = incident::FrontMap();
  if (!map) co_return;
  self->tourisObjs.clear();
  ALineObjectBase* line = map->GetGameEventOneLineObj();
  if (!line) co_return;
  self->tragetLineObj.Set(line);
  const int n = line->GetTourisObjNum();
  const bool pair = self->kind_.pair;
  bool marked = false;
  // A pair needs four in line: with n = 4 the draw can only give 2, so tourists 2 and 3 are taken
  // and eventIndex becomes 3.
  if (pair && n > 3) {
    // The two at the head are never taken: from 2 to n - 2, the pair being i and i + 1.
    const int i = eng::Random::Range(2, n - 1);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i)]);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i + 1)]);
    line->eventIndex = n - 1;
    marked = true;
  } else if (!pair && n > 2) {
    // The upper bound is exclusive, so the last tourist can be drawn too; with n = 3 the draw can
    // only give 2.
    const int i = eng::Random::Range(2, n);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i)]);
    line->eventIndex = n - 1;
    marked = true;
  }
  // Empty references are dropped before counting. A pair that loses one is left with a single
  // tourist and is given up below.
  std::erase_if(self->tourisObjs, [](const eng::Ref<TourisObjBase>& t) { return !t; });
  if (self->tourisObjs.size() < (pair ? 2u : 1u)) {
    // Nobody is held, so nothing may keep the line's newcomers waiting either.
    if (marked) line->eventIndex = -1;
    self->tourisObjs.clear();
    eng::Log::Info(incident::kNoTourist);
    co_return;
  }
  TourisObjBase* one = self->tourisObjs[0].get();
  TourisObjBase* two = pair ? self->tourisObjs[1].get() : nullptr;
  // Both are stored before they are frozen, because Release finds the tourists to unfreeze through
  // these two holders.
  self->tourisObjOne.Set(one);
  self->tourisObjTwo.Set(two);
  for (TourisObjBase* t : {one, two}) {
    if (!t) continue;
    t->SetToCannotReSetLine();
    if (self->kind_.hasMood) t->SetExpression(self->kind_.mood);
  }
  self->targetPosition = self->MarkerPosition();
  // When either step returns false the search ends here and canCount stays unset.
  if (!co_await self->StageMarker(occ)) co_return;
  if (!co_await self->PlaceEffects(occ)) co_return;
  self->canCount = true;
}

void AQueueGameEvent::FollowTarget() {
  TourisObjBase* one = tourisObjOne.get();
  if (!one || (kind_.pair && !tourisObjTwo.get())) return;
  targetPosition = MarkerPosition();
  if (MapGameEvent* marker = gameEventShow.get()) marker->SetTargetPosition(targetPosition);
}

// The tourists are unfrozen before RelocateAllTourist, so the taken ones can be moved with the
// rest of the line. The line's pointer is kept in a local because eventIndex is reset only after
// ReportEnd.
void AQueueGameEvent::Release(bool finished) {
  ReturnEffects();
  for (Held<TourisObjBase>* held : {&tourisObjOne, &tourisObjTwo}) {
    if (TourisObjBase* t = held->get()) {
      if (kind_.revertMood) t->RevertExpression();
      t->SetToCanReSetLine();
    }
    held->Reset();
  }
  ALineObjectBase* line = tragetLineObj.get();
  if (line) {
    line->canEnter = true;
    line->RelocateAllTourist();
  }
  ReportEnd(finished);
  if (line) line->eventIndex = -1;
  tragetLineObj.Reset();
  tourisObjs.clear();
}

// Unlike Release, this only drops the references: no mood is reverted, no tourist is unfrozen and
// the line is not touched.
void AQueueGameEvent::ForgetTargets() {
  ReturnEffects();
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tragetLineObj.Reset();
  tourisObjs.clear();
}

}  // namespace game
