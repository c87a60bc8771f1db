// The six park incidents: their searches, staging and release.
#include "facilities/game_events.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/random.h"
#include "facilities/game_event_popups.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "tutorial/guide_system.h"

namespace game {

namespace {

// Height in world units added to y for the marker; the manhole takes it off again to place its
// effects.
constexpr float kMarkerLift = 1.5f;
constexpr const char* kNoTourist = "未选中人";
constexpr const char* kNoLine = "未选通道";

// Null when there is no controller or no current map; the searches then leave without choosing
// anything.
AMapObj* FrontMap() { return MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr; }

// A tutorial runs (the manhole waits for it to end).
bool GuideRuns() {
  // The generic lambda makes the guide's type dependent, so the branch is picked at compile time:
  // a guide without startGuideFlag still compiles and counts as not running.
  return [](auto& guide) {
    if constexpr (requires { guide.startGuideFlag; })
      return static_cast<bool>(guide.startGuideFlag);
    else
      return false;
  }(GuideSystem::Instance());
}

// The depth is set to 0 whatever the tourist's own z is.
eng::Vec3 Above(eng::Vec3 p) { return {p.x, p.y + kMarkerLift, 0}; }
// Tourists at (2, 1) and (4, 2) give (3, 3, 0): the mean y of 1.5 plus the lift of 1.5.
eng::Vec3 AboveMidpoint(const TourisObjBase& a, const TourisObjBase& b) {
  const eng::Vec3 pa = a.transform()->position(), pb = b.transform()->position();
  return {(pa.x + pb.x) / 2, (pa.y + pb.y) / 2 + kMarkerLift, 0};
}

// An effect instance under a parent (world position not kept, local position 0), or at a world
// point without parent; null without template or parent.
eng::GameObject* SpawnEffectUnder(const std::shared_ptr<eng::Template>& prefab, eng::Transform* parent) {
  if (!prefab || !parent) return nullptr;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, nullptr);
  if (!go) return nullptr;
  go->transform()->SetParent(parent, false);
  // Set after the parenting, so that the zero is measured from the parent and not from the world
  // origin.
  go->transform()->SetLocalPosition({0, 0, 0});
  return go;
}
eng::GameObject* SpawnEffectAt(const std::shared_ptr<eng::Template>& prefab, eng::Vec3 position) {
  return prefab ? PoolService::Instance().Spawn(prefab, position, 0, nullptr) : nullptr;
}
// Uses the tourist's own showArea if set, else looks for a child of that name. A null result makes
// SpawnEffectUnder spawn nothing.
eng::Transform* ShowAreaOf(TourisObjBase* t) {
  if (!t) return nullptr;
  return t->showArea ? t->showArea : t->transform()->Find("ShowArea");
}
// A missing template is logged and handed on as null, which both spawn helpers accept, so the
// incident goes on without that effect.
eng::Task<std::shared_ptr<eng::Template>> LoadTemplate(const char* path) {
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(path);
  if (!prefab) eng::Log::Error(std::string("incident effect template missing: ") + path);
  co_return prefab;
}

}  // namespace

// Clears the reference even when the instance is already gone, so calling it again for the same
// member does nothing.
void ReturnEffect(eng::Ref<eng::GameObject>& effect) {
  if (eng::GameObject* go = effect.get()) PoolService::Instance().Despawn(go);
  effect = nullptr;
}

// ------------------------------------------------------------------ queue incidents

void AQueueGameEvent::OnGameEventBegin() {
  eng::Log::Info(kind_.startLog);
  // Comes before Search, which passes on the occurrence's mark and gives up if StillRuns denies
  // it. The target may be found later, so canUpdate is set without waiting for one.
  BeginGameEvent(kind_.type);
  Search();
  canUpdate = true;
}

// Goes by taken(), so a tourist who was pooled after being chosen does not count as missing. The
// second one matters just for pairs.
bool AQueueGameEvent::TargetMissing() const {
  return !tourisObjOne.taken() || (kind_.pair && !tourisObjTwo.taken());
}

void AQueueGameEvent::Search() {
  eng::FireAndForget(CheckGetEventLineObjAndTourisObjs(weak_from_this(), occurrence()), "incident queue search");
}

// Computed from the live tourists; when one it needs is gone, the last targetPosition is returned
// and the marker stays where it was.
eng::Vec3 AQueueGameEvent::MarkerPosition() const {
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  if (kind_.pair && one && two) return AboveMidpoint(*one, *two);
  if (!kind_.pair && one) return Above(one->transform()->position());
  return targetPosition;
}

// Picks a line, then one or two tourists in it, holds them and stages the marker and effects. Any
// exit before tourisObjOne is set leaves TargetMissing true. There is no co_await between reading
// the line and holding the tourists, so the indices cannot go stale in between.
eng::Task<void> AQueueGameEvent::CheckGetEventLineObjAndTourisObjs(std::weak_ptr<GameEventBase> weak,
                                                                   eng::Staleness::Mark occ) {
  // The locked pointer lives in the coroutine frame, so the incident outlasts the awaits below
  // even if its other owners let go.
  auto self = std::static_pointer_cast<AQueueGameEvent>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = FrontMap();
  if (!map) co_return;
  self->tourisObjs.clear();
  ALineObjectBase* line = map->GetGameEventOneLineObj();
  if (!line) co_return;
  self->tragetLineObj.Set(line);
  const int n = line->GetTourisObjNum();
  const bool pair = self->kind_.pair;
  bool marked = false;
  // Four is the shortest line with a pair behind the two at the head: with n = 4, i can only be 2
  // and the pair is 2 and 3. With n = 6, i is 2, 3 or 4.
  if (pair && n > 3) {
    // The two at the head are never taken: from 2 to n - 2, the pair being i and i + 1.
    const int i = eng::Random::Range(2, n - 1);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i)]);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i + 1)]);
    // The last position counted now, not the chosen tourist's. Release puts it back to -1, as does
    // the failed pick below.
    line->eventIndex = n - 1;
    marked = true;
  } else if (!pair && n > 2) {
    // The upper bound is exclusive, so i runs from 2 to n - 1: with n = 3 it is 2, with n = 5 it
    // is 2, 3 or 4.
    const int i = eng::Random::Range(2, n);
    self->tourisObjs.push_back(line->tourisObjList[static_cast<size_t>(i)]);
    line->eventIndex = n - 1;
    marked = true;
  }
  // List entries may refer to tourists already gone. Dropping them first lets the size test catch
  // both a short line and a dead pick: a pair with one dead entry leaves 1, which is less than 2.
  std::erase_if(self->tourisObjs, [](const eng::Ref<TourisObjBase>& t) { return !t; });
  if (self->tourisObjs.size() < (pair ? 2u : 1u)) {
    // Nobody is held, so nothing may keep the line's newcomers waiting either.
    if (marked) line->eventIndex = -1;
    self->tourisObjs.clear();
    eng::Log::Info(kNoTourist);
    co_return;
  }
  TourisObjBase* one = self->tourisObjs[0].get();
  // Stays null for a single tourist; Set(nullptr) then leaves tourisObjTwo untaken and the loop
  // below skips it.
  TourisObjBase* two = pair ? self->tourisObjs[1].get() : nullptr;
  self->tourisObjOne.Set(one);
  self->tourisObjTwo.Set(two);
  for (TourisObjBase* t : {one, two}) {
    if (!t) continue;
    // Undone by SetToCanReSetLine in Release, so each tourist held here has to go through it.
    t->SetToCannotReSetLine();
    if (self->kind_.hasMood) t->SetExpression(self->kind_.mood);
  }
  // Worked out before StageMarker, so the marker has its place when it is staged.
  self->targetPosition = self->MarkerPosition();
  if (!co_await self->StageMarker(occ)) co_return;
  if (!co_await self->PlaceEffects(occ)) co_return;
  // Set last, so the countdown waits until the marker and effects have been dealt with.
  self->canCount = true;
}

void AQueueGameEvent::FollowTarget() {
  TourisObjBase* one = tourisObjOne.get();
  // For a pair, losing either tourist stops the following, since a midpoint needs both.
  if (!one || (kind_.pair && !tourisObjTwo.get())) return;
  targetPosition = MarkerPosition();
  if (MapGameEvent* marker = gameEventShow.get()) marker->SetTargetPosition(targetPosition);
}

void AQueueGameEvent::OnGameEventEnd() {
  // Without this test a call outside an occurrence would release and report an end that had no
  // beginning.
  if (!running()) return;
  ExitGameEvent();
  Release(false);
}

void AQueueGameEvent::OnGameEventFinish() {
  if (!running()) return;
  // The rewarded way out: it takes the place of ExitGameEvent, and the true passed on reaches
  // ReportEnd.
  FinishRewards();
  Release(true);
}

// Undoes the staging from the tourists outward to the line. Tourists that were pooled read as null
// and are left alone, but their holders are still reset so that the next search starts empty.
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
  // Follows the loop above, so the relocation no longer meets tourists marked by
  // SetToCannotReSetLine.
  if (line) {
    line->canEnter = true;
    line->RelocateAllTourist();
  }
  ReportEnd(finished);
  // Cleared after ReportEnd, so the line keeps its mark while the end is being reported.
  if (line) line->eventIndex = -1;
  tragetLineObj.Reset();
  tourisObjs.clear();
}

// Returns the effects and empties the holders, but unlike Release it calls nothing on the tourists
// or the line and reports no end.
void AQueueGameEvent::ForgetTargets() {
  ReturnEffects();
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tragetLineObj.Reset();
  tourisObjs.clear();
}

// After the log text the values mean: a pair, a mood is set, which mood, and that Release reverts
// it.
GameEventOne::GameEventOne()
    : AQueueGameEvent({GameEventType::GameEventOne, "进去游戏事件1", true, true, TourisExpressionType::angry, true}) {}

// Each load can outlast the occurrence, so the mark is tested after each one and before the spawn.
// The first effect is stored before the second load, which lets ReturnEffects find it if the
// incident ends in between.
eng::Task<bool> GameEventOne::PlaceEffects(eng::Staleness::Mark occ) {
  auto first = co_await LoadTemplate(kQuarrelEffect);
  if (!StillRuns(occ)) {
    Abandon(occ);
    co_return false;
  }
  oneQuarrelEffect = SpawnEffectUnder(first, ShowAreaOf(tourisObjOne.get()));
  auto second = co_await LoadTemplate(kQuarrelEffect);
  if (!StillRuns(occ)) {
    Abandon(occ);
    co_return false;
  }
  twoQuarrelEffect = SpawnEffectUnder(second, ShowAreaOf(tourisObjTwo.get()));
  co_return true;
}

void GameEventOne::ReturnEffects() {
  ReturnEffect(oneQuarrelEffect);
  ReturnEffect(twoQuarrelEffect);
}

// No mood is set here, so the normal expression is just a filler and Release has nothing to
// revert.
GameEventThree::GameEventThree()
    : AQueueGameEvent({GameEventType::GameEventThree, "进去游戏事件3", true, false, TourisExpressionType::normal, false}) {}

eng::Task<bool> GameEventThree::PlaceEffects(eng::Staleness::Mark occ) {
  auto prefab = co_await LoadTemplate(kThiefEffect);
  if (!StillRuns(occ)) {
    Abandon(occ);
    co_return false;
  }
  thiefEffect = SpawnEffectUnder(prefab, ShowAreaOf(tourisObjTwo.get()));
  if (eng::GameObject* go = thiefEffect.get())
    if (auto* thief = go->GetComponent<EventThreeThiefEffect>()) {
      // Resets a reused instance before the smoke starts; the thief appears later, from the
      // smoke's completion handler.
      thief->OnInit();
      thief->PlaySmokeAni();
    }
  co_return true;
}

void GameEventThree::ReturnEffects() { ReturnEffect(thiefEffect); }

// A single tourist, so tourisObjTwo stays untaken and the effect goes on tourisObjOne.
GameEventSix::GameEventSix()
    : AQueueGameEvent({GameEventType::GameEventSix, "进去游戏事件6", false, true, TourisExpressionType::cry, true}) {}

eng::Task<bool> GameEventSix::PlaceEffects(eng::Staleness::Mark occ) {
  auto prefab = co_await LoadTemplate(kCryEffect);
  if (!StillRuns(occ)) {
    Abandon(occ);
    co_return false;
  }
  cryEffect = SpawnEffectUnder(prefab, ShowAreaOf(tourisObjOne.get()));
  co_return true;
}

void GameEventSix::ReturnEffects() { ReturnEffect(cryEffect); }

// ------------------------------------------------------------------ GameEventTwo: the manhole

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

// While the effects still load, canCount is false, so a tutorial starting then ends the incident
// at the first update after staging is done.
void GameEventTwo::OnGameEventUpdate() {
  // A tutorial that starts during the countdown ends the incident as a time-out does.
  if (canUpdate && !TargetMissing() && canCount && GuideRuns()) {
    OnGameEventEnd();
    // Leaves at once so that the incident just ended is not stepped in the same update.
    return;
  }
  StepGameEvent();
}

// Takes the target from the map, gives the bystanders their mood, then stages the marker and two
// effects. Without a target it returns before changing anything, and TargetMissing stays true.
eng::Task<void> GameEventTwo::CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventTwo>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = FrontMap();
  if (!map) co_return;
  TourisObjBase* target = map->GetGameEventTwoTourisObj();
  if (!target) {
    eng::Log::Info(kNoTourist);
    co_return;
  }
  self->roundTourisObjs.clear();
  if (auto* round = map->GetGameEventTwoAndFourRoundTourisObj())
    for (const auto& r : *round) {
      TourisObjBase* t = r.get();
      // The target may stand in the bystanders' list as well; skipping it keeps its mood in the
      // hands of the target's own steps.
      if (!t || t == target) continue;
      self->roundTourisObjs.emplace_back().Set(t);
      t->SetExpression(TourisExpressionType::amazed);
    }
  // Kept so that Release can reach the map even if the tourist has gone by then.
  self->stagedMap_ = map;
  self->targetTourisObj.Set(target);
  target->SetToGameEventTwo();
  target->SetExpression(TourisExpressionType::cry);
  self->targetPosition = Above(target->transform()->position());
  if (!co_await self->StageMarker(occ)) co_return;
  // Takes the lift off again: a tourist at y = 2 has the marker at 3.5 and the effects back at 2.
  const eng::Vec3 at{self->targetPosition.x, self->targetPosition.y - kMarkerLift, self->targetPosition.z};
  auto lid = co_await LoadTemplate(kWellLidEffect);
  if (!self->StillRuns(occ)) {
    self->Abandon(occ);
    co_return;
  }
  // Stored before the next load, so an end during that wait can still return the lid.
  self->wellLidEffect = SpawnEffectAt(lid, at);
  auto star = co_await LoadTemplate(kWellLidStarEffect);
  if (!self->StillRuns(occ)) {
    self->Abandon(occ);
    co_return;
  }
  self->wellLidStarEffect = SpawnEffectAt(star, at);
  self->canCount = true;
}

void GameEventTwo::OnGameEventEnd() {
  if (!running()) return;
  ExitGameEvent();
  Release(false);
}

void GameEventTwo::OnGameEventFinish() {
  if (!running()) return;
  FinishRewards();
  Release(true);
}

// Calms the bystanders, then lets the target go through SetExitGameEventTwo. The holders are
// emptied before ReportEnd, so the incident holds no tourist by the time its end is reported.
void GameEventTwo::Release(bool finished) {
  ReturnEffect(wellLidEffect);
  ReturnEffect(wellLidStarEffect);
  TourisObjBase* target = targetTourisObj.get();
  for (const auto& b : roundTourisObjs)
    if (TourisObjBase* t = b.get(); t && t != target) t->RevertExpression();
  roundTourisObjs.clear();
  if (target) {
    target->RevertExpression();
    target->SetExitGameEventTwo();
  } else if (AMapObj* map = stagedMap_.get(); map && map == FrontMap()) {
    // The tourist is gone (pooled): the push it started must not outlive it.
    map->gameEventTwoMove = false;
  }
  targetTourisObj.Reset();
  stagedMap_ = nullptr;
  ReportEnd(finished);
}

// Drops the references without reverting moods, touching the map's flag or reporting an end, which
// are left to Release.
void GameEventTwo::ForgetTargets() {
  ReturnEffect(wellLidEffect);
  ReturnEffect(wellLidStarEffect);
  roundTourisObjs.clear();
  targetTourisObj.Reset();
  stagedMap_ = nullptr;
}

// ------------------------------------------------------------------ GameEventFour: the fight

void GameEventFour::OnGameEventBegin() {
  eng::Log::Info("进去游戏事件4");
  BeginGameEvent(GameEventType::GameEventFour);
  Search();
  canUpdate = true;
}

// Unlike the manhole's search, this one does not ask whether a tutorial runs.
void GameEventFour::Search() {
  eng::FireAndForget(CheckGetEventTourisObj(weak_from_this(), occurrence()), "incident fight search");
}

eng::Task<void> GameEventFour::CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventFour>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = FrontMap();
  if (!map) co_return;
  auto* fighters = map->GetGameEventFourTourisObjs();
  // Both slots stay null for a missing or short list, so the one test below covers no list, fewer
  // than two fighters, a dead entry and the same tourist twice.
  TourisObjBase* one = fighters && fighters->size() >= 2 ? (*fighters)[0].get() : nullptr;
  TourisObjBase* two = fighters && fighters->size() >= 2 ? (*fighters)[1].get() : nullptr;
  if (!one || !two || one == two) {
    eng::Log::Info(kNoTourist);
    co_return;
  }
  self->tourisObjs = *fighters;
  self->roundTourisObjs.clear();
  if (auto* round = map->GetGameEventTwoAndFourRoundTourisObj())
    for (const auto& r : *round) {
      TourisObjBase* t = r.get();
      // Fighters listed among the bystanders are passed over, so they do not get the onlookers'
      // mood.
      if (!t || t == one || t == two) continue;
      self->roundTourisObjs.emplace_back().Set(t);
      t->SetExpression(TourisExpressionType::seeTheFun);
    }
  self->stagedMap_ = map;
  self->tourisObjOne.Set(one);
  self->tourisObjTwo.Set(two);
  one->SetToGameEventFour();
  two->SetToGameEventFour();
  self->targetPosition = AboveMidpoint(*one, *two);
  if (!co_await self->StageMarker(occ)) co_return;
  auto prefab = co_await LoadTemplate(kFightEffect);
  if (!self->StillRuns(occ)) {
    self->Abandon(occ);
    co_return;
  }
  // Placed at the marker's height, 1.5 above the midpoint, without taking the lift off as the
  // manhole does. FollowTarget later moves the marker but not this effect.
  self->fightEffect = SpawnEffectAt(prefab, self->targetPosition);
  if (eng::GameObject* go = self->fightEffect.get())
    if (auto* skeleton = go->GetComponentInChildren<eng::SkeletonAnimation>())
      skeleton->animationState().SetAnimation(0, "animation", true);
  self->effectInterval = 100;
  self->canCount = true;
}

// Keeps the marker over the midpoint while both fighters are there; once either is gone it stays
// at its last place.
void GameEventFour::FollowTarget() {
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  if (!one || !two) return;
  targetPosition = AboveMidpoint(*one, *two);
  if (MapGameEvent* marker = gameEventShow.get()) marker->SetTargetPosition(targetPosition);
}

void GameEventFour::OnAnimationComplete(eng::TrackEntry& entry) {
  if (entry.name != "animation") return;
  if (eng::GameObject* go = fightEffect.get()) go->SetActive(false);
  effectInterval = 2;
}

void GameEventFour::OnGameEventEnd() {
  if (!running()) return;
  ExitGameEvent();
  Release(false);
}

void GameEventFour::OnGameEventFinish() {
  if (!running()) return;
  FinishRewards();
  Release(true);
}

void GameEventFour::Release(bool finished) {
  ReturnEffect(fightEffect);
  TourisObjBase* one = tourisObjOne.get();
  TourisObjBase* two = tourisObjTwo.get();
  for (const auto& b : roundTourisObjs)
    if (TourisObjBase* t = b.get(); t && t != one && t != two) t->RevertExpression();
  roundTourisObjs.clear();
  // Both fighters leave the park; one already gone is skipped.
  for (TourisObjBase* fighter : {one, two}) {
    if (!fighter) continue;
    fighter->RevertExpression();
    fighter->SetExitGameEventFour();
  }
  // A fighter who is still there goes through SetExitGameEventFour, so the flag is cleared by hand
  // just when both are gone, and not for a map that is no longer in front.
  if (!one && !two)
    if (AMapObj* map = stagedMap_.get(); map && map == FrontMap()) map->gameEventFourMove = false;
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tourisObjs.clear();
  stagedMap_ = nullptr;
  ReportEnd(finished);
}

void GameEventFour::ForgetTargets() {
  ReturnEffect(fightEffect);
  roundTourisObjs.clear();
  tourisObjOne.Reset();
  tourisObjTwo.Reset();
  tourisObjs.clear();
  stagedMap_ = nullptr;
}

// ------------------------------------------------------------------ GameEventFive: the gate

void GameEventFive::OnGameEventBegin() {
  BeginGameEvent(GameEventType::GameEventFive);
  Search();
  canUpdate = true;
}

void GameEventFive::Search() {
  eng::FireAndForget(CheckGetEventLineObj(weak_from_this(), occurrence()), "incident gate search");
}

// Holds a line and puts it in its incident state first, then looks up the gate once the marker is
// staged. TargetMissing asks about the line alone, so a gate that cannot be found does not restart
// the search.
eng::Task<void> GameEventFive::CheckGetEventLineObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occ) {
  auto self = std::static_pointer_cast<GameEventFive>(weak.lock());
  if (!self || !self->StillRuns(occ)) co_return;
  AMapObj* map = FrontMap();
  if (!map) co_return;
  ALineObjectBase* line = map->GetGameEventFiveLineObj();
  if (!line) {
    eng::Log::Info(kNoLine);
    co_return;
  }
  self->targetLine.Set(line);
  // Matched by SetExitGameEventFive in Release.
  line->SetEnterGameEventFive();
  for (const auto& t : line->tourisObjList)
    if (t) t->SetExpression(TourisExpressionType::query);
  // Read once before the awaits, so the marker's position and the gate looked up later belong to
  // the same index.
  const int gateIndex = line->positionIndex();
  self->targetPosition = map->GetGatePostionByIndex(gateIndex);
  // The map may go away while StageMarker is awaited; the reference can be tested afterwards,
  // which the raw pointer cannot.
  eng::Ref<AMapObj> mapRef(map);
  if (!co_await self->StageMarker(occ)) co_return;
  AGateObjectBase* gate = mapRef ? mapRef->GetGateByIndex(gateIndex) : nullptr;
  // A null gate is accepted: the effect is then skipped and the countdown still starts.
  self->targetGate.Set(gate);
  auto prefab = co_await LoadTemplate(kBreakDownEffect);
  if (!self->StillRuns(occ)) {
    self->Abandon(occ);
    co_return;
  }
  if (AGateObjectBase* g = self->targetGate.get()) {
    // A gate without this child gets the effect at its own origin.
    eng::Transform* at = g->transform()->Find("GameEventFiveEffectPosition");
    self->breakDownEffect = SpawnEffectUnder(prefab, at ? at : g->transform());
  }
  self->canCount = true;
}

void GameEventFive::OnGameEventEnd() {
  if (!running()) return;
  ExitGameEvent();
  Release(false);
}

void GameEventFive::OnGameEventFinish() {
  if (!running()) return;
  FinishRewards();
  Release(true);
}

void GameEventFive::Release(bool finished) {
  ReturnEffect(breakDownEffect);
  // If the line was pooled meanwhile, neither it nor its tourists are touched. Otherwise the moods
  // are reverted for whoever stands in it now, which may differ from those who were there at the
  // start.
  if (ALineObjectBase* line = targetLine.get()) {
    for (const auto& t : line->tourisObjList)
      if (t) t->RevertExpression();
    line->SetExitGameEventFive();
  }
  targetLine.Reset();
  targetGate.Reset();
  ReportEnd(finished);
}

// Leaves the line in its incident state; SetExitGameEventFive is called from Release alone.
void GameEventFive::ForgetTargets() {
  ReturnEffect(breakDownEffect);
  targetLine.Reset();
  targetGate.Reset();
}

// ------------------------------------------------------------------ EventThreeThiefEffect

void EventThreeThiefEffect::Awake() {
  // Lets the lookup and the subscription happen once per component, so that reuse cannot add the
  // handler again.
  if (found_) return;
  found_ = true;
  smokeAni = Lookup<eng::SkeletonAnimation>("Smoke");
  thiefAni = Lookup<eng::SkeletonAnimation>("Thief");
  if (smokeAni) {
    smokeAni->animationState().Complete.Add(eng::WhileAlive(this, &EventThreeThiefEffect::SmokeAni_Complete));
  }
}

// Has to run before each PlaySmokeAni, because the completion handler leaves the thief active.
void EventThreeThiefEffect::OnInit() {
  if (smokeAni) smokeAni->gameObject()->SetActive(true);
  if (thiefAni) thiefAni->gameObject()->SetActive(false);
}

void EventThreeThiefEffect::PlaySmokeAni() {
  if (!smokeAni) return;
  // Not looped, so its completion can hand over to the thief. The zero mix duration drops any
  // blend from the animation before.
  if (auto entry = smokeAni->animationState().SetAnimation(0, "animation", false)) entry->mixDuration = 0;
}

// Shows the thief and starts its loop when the smoke has played through. The smoke object stays
// active, and without a thief nothing happens.
void EventThreeThiefEffect::SmokeAni_Complete(eng::TrackEntry& entry) {
  if (entry.name != "animation" || !thiefAni) return;
  thiefAni->gameObject()->SetActive(true);
  thiefAni->animationState().SetAnimation(0, "animation", true);
}

}  // namespace game
