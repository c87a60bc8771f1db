/*
 * Runs the queue in front of one gate, from joining at the entry point to walking off behind the
 * door. After OnInit has found the scene parts, SetData binds a map and gate and starts a
 * repeating admission check, which appends at most one tourist per run to tourisObjList. OnUpdate
 * then times the head of that list at the first slot, and when the time is up the fee is credited,
 * the door opens and the others move up; UpdateGateShow shuts the door later. OnExitMap undoes the
 * binding, so SetData has to run again before the line works. The derived lines add the pillars
 * and markers that show whether the gate is open.
 */
#include "park/line_obj.h"

#include <algorithm>
#include <string>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/game_setting.h"
#include "economy/data_manager.h"
#include "economy/facility_records.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/countdown.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "park/map_obj.h"
#include "park/park_stats.h"
#include "park/touris_system.h"

namespace game {

namespace {

constexpr const char* kGateChangeOp = "UpdateShow";
constexpr const char* kAdmissionName = "CheckAndEnterTourist";

uint32_t TouristMask() { return eng::Layers::GetMask({"Tourist"}); }

void Erase(std::vector<eng::Ref<TourisObjBase>>& list, const TourisObjBase* t) {
  std::erase_if(list, [t](const eng::Ref<TourisObjBase>& r) { return r.get() == t; });
}

// A running incident that holds tourists in a line (its record's type is 2).
bool HoldingIncidentRuns() {
  const MainManager& mm = MainManager::Instance();
  return mm.currentGameEvent && mm.currentGameEventData && mm.currentGameEventData->eventType == 2;
}

// Both arguments are taken by value because the coroutine outlives the call that started it. The
// pillar is tested after the wait, since it may have been destroyed while the sprite was loading.
eng::Task<void> LoadPillar(eng::Ref<eng::GameObject> pillar, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (!pillar || !sprite) co_return;
  if (auto* r = pillar->GetComponent<eng::SpriteRenderer>()) r->SetSprite(std::move(sprite));
}

// The result is a borrowed pointer or null; the map's list owns the record.
const AmbienceData* AmbienceById(const MapData& map, const char* id) {
  return FindAmbience(map.ambienceDatas, id).get();
}

}  // namespace

// ------------------------------------------------------------------ ALineObjectBase

void ALineObjectBase::OnInit() {
  queueTrans = transform()->Find("Queue");
  // Needs queueTrans from the line above; without it the position list stays empty.
  InitPositionList();
  if (eng::GameObject* obstacle = eng::GameObject::Find("ObstacleOne"))
    obstacleCollider = obstacle->GetComponent<eng::Collider2D>();
  checkEnterPoint = transform()->Find("CheckEnterPoint");
  crossTimeAddtion = 0;
  isInited = true;
  canEnter = true;
  if (eng::Transform* bar = transform()->Find("CrossBarFill")) crossBarTrans = bar->gameObject()->GetComponent<CrossBarFill>();
  if (crossBarTrans) crossBarTrans->SetHide();
  goingDestroyCounter = 0;
  // -1 means that no incident is managing places in this line; admission tests for it before using
  // eventIndex as a slot.
  eventIndex = -1;
  isGoing = false;
  welfareAni = nullptr;
  if (eng::Transform* glow = transform()->Find("UpSkeleton")) {
    // Takes the first skeleton or sprite renderer, whichever comes first among the components, so
    // the glow can be built from either.
    for (auto& c : glow->gameObject()->components())
      if (dynamic_cast<eng::SkeletonComponent*>(c.get()) || dynamic_cast<eng::SpriteRenderer*>(c.get())) {
        welfareAni = c.get();
        break;
      }
  }
  if (welfareAni) welfareAni->SetEnabled(false);
  // Has to agree with the disabled renderer above, because UpdateWelfareAnimation writes only when
  // the wanted state differs from glowOn_.
  glowOn_ = false;
  bubbleExpressionType = {TourisExpressionType::query, TourisExpressionType::seeTheFun};
  tourisObjList.reserve(kMaxQueue);
}

// Stores world positions once, in child order, with child 0 as the place at the gate. Moving the
// queue object later does not move the slots until this runs again.
void ALineObjectBase::InitPositionList() {
  positionList.clear();
  if (!queueTrans) return;
  for (int i = 0; i < queueTrans->childCount(); ++i) positionList.push_back(queueTrans->GetChild(i)->position().xy());
}

// Clamps instead of failing: with 6 positions, index 8 gives the last one, so surplus tourists
// share it. With no positions at all, everyone is sent to the line's own position.
eng::Vec2 ALineObjectBase::Slot(int i) const {
  if (positionList.empty()) return transform()->position().xy();
  return positionList[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(positionList.size()) - 1))];
}

void ALineObjectBase::SetData(AMapObj* mapObj, std::shared_ptr<GateData> gateData) {
  currentMapObj = mapObj;
  currentMapData = mapObj ? mapObj->currentMapData : nullptr;
  currentGateData = std::move(gateData);
  // One listener per binding (a new one replaces the old), removed when the map is left.
  gateListener_ = EventService::Instance().Subscribe(Events::onGateChange, this, kGateChangeOp,
                                                     eng::WhileAlive(this, &ALineObjectBase::UpdateShow));
  // Cancelled before it is started again, so that binding the line a second time does not leave
  // two admission timers running. The timer also runs for a locked gate, where
  // CheckAndEnterTourist returns at its first test.
  eng::CancelInvoke(this, kAdmissionName);
  eng::InvokeRepeating(this, kAdmissionName, kAdmitFirst, kAdmitEvery, [this] { CheckAndEnterTourist(); });
  canWork = currentGateData && currentGateData->level > 0;
}

// Switches the line on when its gate reaches level 1 while the map is open. A gate already higher
// at binding time was handled by SetData, and switching off is left to OnExitMap.
void ALineObjectBase::UpdateShow() {
  if (currentGateData && currentGateData->level == 1 && !canWork) canWork = true;
}

// Admits at most one tourist per call: the one nearest the entry. If that one already has a line,
// nobody else is tried until the next run.
void ALineObjectBase::CheckAndEnterTourist() {
  if (!currentGateData || currentGateData->level < 1 || !canEnter || eventIndex > kMaxEventIndex) return;
  // A full line takes nobody, whoever stands at the entry: the query (which changes nothing) is
  // not asked. A full park's lines are full most of the time.
  if (!checkEnterPoint || !CanAddTourist()) return;
  const eng::Vec2 entry = checkEnterPoint->position().xy();
  const int hits = eng::Physics2D::OverlapCircleNonAlloc(entry, checkRadius, raycastHitTourist, TouristMask());
  if (hits <= 0) return;
  // The nearest hit; only a strictly nearer one replaces it, and no other is tried.
  TourisObjBase* tourist = nullptr;
  // Needs no large starting value, because the first usable hit is taken without looking at the
  // distance.
  float best = 0;
  for (int i = 0; i < hits; ++i) {
    eng::Collider2D* c = raycastHitTourist[static_cast<size_t>(i)];
    TourisObjBase* t = c ? c->gameObject()->GetComponent<TourisObjBase>() : nullptr;
    if (!t) continue;
    const float d = eng::Vec2::Distance(t->transform()->position().xy(), entry);
    if (!tourist || d < best) {
      tourist = t;
      best = d;
    }
  }
  if (!tourist || tourist->haveLine) return;
  for (auto& q : tourisObjList)
    if (q.get() == tourist) return;

  tourist->haveLine = true;
  tourisObjList.emplace_back(tourist);
  // The entry becomes the first target and the slot is added after it further down, so the tourist
  // walks through the entry before joining the queue.
  tourist->SetMoveTarget(entry.x, entry.y);
  tourist->SetExpression(TourisExpressionType::normal);
  if (!tourist->isSpecialTouris) {
    // The draw covers 0 to 100 inclusive, 101 outcomes: a waitChangeNum of 30 hits on 31 of them,
    // and 0 still hits on one.
    if (eng::Random::RangeInclusive(0, 100) <= tourist->waitChangeNum) tourist->SetExpression(TourisExpressionType::wait);
    if (eng::Random::RangeInclusive(0, 100) <= tourist->waitBubbleChangeNum && !bubbleExpressionType.empty()) {
      ebubbleType = bubbleExpressionType[static_cast<size_t>(
          eng::Random::Range(0, static_cast<int>(bubbleExpressionType.size())))];
      tourist->SetExpressionBubble(ebubbleType);
      tourist->SetChangeBubbleTime(10);
    }
  }
  if (tourist->myCollider) tourist->myCollider->SetIsTrigger(true);
  const int len = static_cast<int>(tourisObjList.size());
  // While a holding incident manages the line, newcomers queue behind eventIndex and not behind
  // the list's length: with eventIndex 3 the tourist goes to slot 4 and eventIndex becomes 4.
  if (HoldingIncidentRuns() && eventIndex != -1) {
    const eng::Vec2 slot = Slot(eventIndex + 1);
    tourist->AddMoveTarget(slot.x, slot.y);
    ++eventIndex;
  } else {
    // The tourist is already in the list, so the third one in gets slot 2.
    const eng::Vec2 slot = Slot(len - 1);
    tourist->AddMoveTarget(slot.x, slot.y);
  }
  // Orders start from a base of nine per gate: the third tourist at gate 2 gets 3 + 18 + 3 = 24.
  // RelocateAllTourist arrives at the same 24 from index 2, as 2 + 18 + 4, so the two formulas
  // must change together.
  if (tourist->sortingGroup) tourist->sortingGroup->sortingOrder = len + positionIndex() * 9 + 3;
  // Lets the queueing tourist pass through the obstacle. The crossing code turns the collision
  // back on for the same pair.
  if (obstacleCollider && tourist->myCollider) eng::Physics2D::IgnoreCollision(tourist->myCollider, obstacleCollider, true);
  AMapObj* map = currentMapObj.get();
  if (map) map->RemoveTouris(tourist);

  // A tourist from a gain event returns to normal speed and mass on joining but keeps its
  // isGameGainEventTouris flag, because GetCrossFee is given that flag when the crossing is paid.
  if (tourist->isGameGainEventTouris) {
    tourist->SetMoveSpeed(TourisObjBase::kDefaultSpeed);
    tourist->SetMass(TourisObjBase::kDefaultMass);
    if (map) {
      if (auto it = map->gainTouristDic.find(tourist->key); it != map->gainTouristDic.end() && it->second) {
        GameGainTouristData& wave = *it->second;
        --wave.targetNum;
        Erase(wave.gainTourists, tourist);
        // Once enough of the wave have joined a line, the remaining ones become ordinary tourists.
        // The one joining now was erased from the wave first, so this loop does not clear its
        // flag.
        if (wave.targetNum <= 0) {
          for (auto& rest : wave.gainTourists) {
            if (!rest) continue;
            rest->SetMoveSpeed(TourisObjBase::kDefaultSpeed);
            rest->SetMass(TourisObjBase::kDefaultMass);
            rest->isGameGainEventTouris = false;
          }
        }
      }
    }
    EventService::Instance().CallEvent(Events::onGameGainEventTourisEnterLine);
  }
}

// The queue is updated even while the gate is closed; timing and payment need canWork. A tourist
// who reaches the gate in this update can start its crossing time in the same pass.
void ALineObjectBase::OnUpdate() {
  UpdateTouris();
  if (!canWork) return;
  CheckSetCurrentGoingTourisObj();
  if (!currentGoingTourisObj) return;
  const bool crossed =
      eng::Countdown::Reached(crossTimeCounter, eng::Time::fixedDeltaTime(), crossTime, eng::Reach::AtLeast);
  // A crossing with no time left shows a full bar instead of dividing by zero or less.
  if (crossBarTrans) crossBarTrans->SetProgress(crossTime > 0 ? crossTimeCounter / crossTime : 1.0f);
  if (crossed) {
    // The bar is hidden before the payment, which uses its transform as the starting point of the
    // flying icons.
    if (crossBarTrans) crossBarTrans->SetHide();
    GetBankNoteRemoveCurrentGoingTourist();
  }
}

// Starts a crossing only when none is running and the head stands within kHeadAtGate of slot 0, so
// time spent walking up does not count.
void ALineObjectBase::CheckSetCurrentGoingTourisObj() {
  if (currentGoingTourisObj || tourisObjList.empty()) return;
  TourisObjBase* head = tourisObjList.front().get();
  if (!head) return;
  const eng::Vec3 slot0{Slot(0).x, Slot(0).y, 0};
  if (eng::Vec3::Distance(head->transform()->position(), slot0) <= kHeadAtGate) SetCurrentGointTourisObj(head);
}

void ALineObjectBase::SetCurrentGointTourisObj(TourisObjBase* tourist) {
  if (crossBarTrans) {
    crossBarTrans->SetProgress(0);
    crossBarTrans->SetShow();
  }
  currentGoingTourisObj = tourist;
  const MainManager& mm = MainManager::Instance();
  const int32_t typeTime = tourist->tourisData ? tourist->tourisData->crossTime : 0;
  if (currentMapData) {
    // Holds the remaining share: an addition of 0.3 is stored as 0.7. The actual duration comes
    // from the separate GetCrossTime call below.
    crossTimeAddtion = 1.0f - mm.GetCrossTimeAddtion(*currentMapData, positionIndex());
    crossTime = mm.GetCrossTime(*currentMapData, positionIndex(), typeTime);
  } else {
    crossTimeAddtion = 1.0f;
    crossTime = GameSetting::inReview ? 1.0f : static_cast<float>(typeTime);
  }
  crossTimeCounter = 0;
}

// Finishes a crossing: credits the fee, takes the tourist out of the line, opens the door, sends
// the tourist on its way, and then lets the queue close up.
void ALineObjectBase::GetBankNoteRemoveCurrentGoingTourist() {
  TourisObjBase* tourist = currentGoingTourisObj.get();
  if (!tourist) return;
  const int32_t earning = tourist->tourisData
                              ? TourisSystem::Instance().GetCrossEarning(tourist->tourisData->id, tourist->tourisData->level)
                              : 0;
  // The same fee goes to the player's banknotes, this line's total and the park statistics, so the
  // three stay in step. Without tourist data the earning passed in is 0.
  const int32_t fee = MainManager::Instance().GetCrossFee(earning, tourist->isGameGainEventTouris);
  MainManager::Instance().AddBankNoteNum(fee);
  ++crossings;
  feesCredited += fee;
  ParkStats::Instance().AddCrossing(fee);
  if (crossBarTrans) PropItemSystem::Instance().PlayFlyAnimation(crossBarTrans->transform(), PropItemType::Paper, kFeeIcons);

  if (obstacleCollider && tourist->myCollider) eng::Physics2D::IgnoreCollision(tourist->myCollider, obstacleCollider, false);
  // Has to happen before RelocateAllTourist, which assigns slots by list index; otherwise nobody
  // would move up.
  Erase(tourisObjList, tourist);
  tourist->haveLine = false;
  AMapObj* map = currentMapObj.get();
  if (map) {
    map->RemoveTouris(tourist);
    if (auto it = map->gateDic.find(positionIndex()); it != map->gateDic.end() && it->second) {
      if (it->second->closeGameObject) it->second->closeGameObject->SetActive(false);
      if (it->second->openGameObject) it->second->openGameObject->SetActive(true);
    }
    map->moveTourisObjList.emplace_back(tourist);
  }
  tourist->SetMoveSpeed(TourisObjBase::kDefaultSpeed);
  tourist->SetMass(TourisObjBase::kDefaultMass);
  // One below the head of the queue: at gate 2 this is 21, while the new head gets 22.
  if (tourist->sortingGroup) tourist->sortingGroup->sortingOrder = positionIndex() * 9 + 3;
  if (map) {
    const int p = positionIndex();
    // Positions count from 1, so gate 1 uses entry 0. If the point is absent, the old targets are
    // cleared so that the tourist does not walk back to its queue slot.
    if (p >= 1 && p <= static_cast<int>(map->touristDestroyPoints.size()) && map->touristDestroyPoints[static_cast<size_t>(p - 1)]) {
      const eng::Vec3 d = map->touristDestroyPoints[static_cast<size_t>(p - 1)]->position();
      tourist->SetMoveTarget(d.x, d.y);
    } else {
      tourist->ClearTargets();
    }
    // These further points are shared by all lines of the map and are added in this order,
    // skipping those not set.
    for (eng::Transform* f : {map->touristDestroyPoints2, map->touristDestroyPoints3, map->touristDestroyPoints4})
      if (f) tourist->AddMoveTarget2(f->position().x, f->position().y);
  }
  if (!tourist->isSpecialTouris) {
    tourist->SetExpressionBubble(TourisExpressionType::snicker);
    tourist->SetChangeBubbleTime(10);
  }
  currentGoingTourisObj = nullptr;
  RelocateAllTourist();
  // Refilled at each crossing, so if the next tourist gets through before it runs out, the door
  // stays open instead of closing in between.
  goingDestroyCounter = kDoorOpenFor;
  isGoing = true;
}

void ALineObjectBase::UpdateGateShow() {
  if (!isGoing) return;
  if (!eng::Countdown::Down(goingDestroyCounter, eng::Time::fixedDeltaTime(), eng::Reach::Past)) return;
  // Cleared before the map is tested, so the countdown ends once even if the map is already gone.
  isGoing = false;
  AMapObj* map = currentMapObj.get();
  if (!map) return;
  if (auto it = map->gateDic.find(positionIndex()); it != map->gateDic.end() && it->second) {
    if (it->second->closeGameObject) it->second->closeGameObject->SetActive(true);
    if (it->second->openGameObject) it->second->openGameObject->SetActive(false);
  }
}

// Gives each waiting tourist the slot of its current index: after the head leaves, the former
// third is at index 1 and walks to slot 1. The target is added to those already set rather than
// replacing them.
void ALineObjectBase::RelocateAllTourist() {
  for (size_t i = 0; i < tourisObjList.size(); ++i) {
    TourisObjBase* t = tourisObjList[i].get();
    if (!t) continue;
    if (t->sortingGroup) t->sortingGroup->sortingOrder = static_cast<int>(i) + positionIndex() * 9 + 4;
    // Stops at the first tourist who may not be moved, so that nobody behind walks past. That
    // tourist already has its new drawing order; those after it keep their old one.
    if (!t->canReSetLinePosition) break;
    const eng::Vec2 slot = Slot(static_cast<int>(i));
    t->AddMoveTarget(slot.x, slot.y);
  }
}

void ALineObjectBase::UpdateTouris() {
  if (tourisObjList.empty()) return;
  queuePasses_.Start(tourisObjList);
}

bool ALineObjectBase::WelfareBoost() {
  bool boost = false;
  if (const auto& pd = DataManager::Instance().playerData) {
    if (pd->welfarePopupData && pd->welfarePopupData->gateAccelerateSecond > 0) boost = true;
    if (pd->supervisionPopupData && pd->supervisionPopupData->accelerationSecond > 0) boost = true;
  }
  return boost;
}

// The glow needs both a boost and an open gate, and the component is touched only when that result
// changes.
void ALineObjectBase::UpdateWelfareAnimation(bool boost) {
  if (!welfareAni) return;
  const bool on = currentGateData && currentGateData->level > 0 && boost;
  if (on == glowOn_) return;
  glowOn_ = on;
  welfareAni->SetEnabled(on);
}

void ALineObjectBase::RemoveTouris() {
  // ReturnPool takes each tourist out of the queue itself; the loop only walks tail to head.
  while (!tourisObjList.empty()) {
    // The reference is copied and popped before ReturnPool runs, so the list shrinks on every
    // pass, even for an entry whose tourist no longer exists.
    eng::Ref<TourisObjBase> last = tourisObjList.back();
    tourisObjList.pop_back();
    if (TourisObjBase* t = last.get()) t->ReturnPool();
  }
}

// Drops a tourist without a fee and without moving the others up. If it was the one crossing, the
// crossing is abandoned, which frees the line to start the next head.
void ALineObjectBase::ForgetTourist(TourisObjBase* tourist) {
  Erase(tourisObjList, tourist);
  if (currentGoingTourisObj.get() == tourist) {
    currentGoingTourisObj = nullptr;
    if (crossBarTrans) crossBarTrans->SetHide();
  }
}

// canWork goes false first so that no crossing starts during the teardown. The timer and the
// listener must both end here, since either could still act on a map that has been left.
void ALineObjectBase::OnExitMap() {
  canWork = false;
  queuePasses_.Clear();
  eng::CancelInvoke(this, kAdmissionName);
  RemoveTouris();
  gateListener_.Reset();
  currentGoingTourisObj = nullptr;
  if (crossBarTrans) crossBarTrans->SetHide();
}

void ALineObjectBase::OnDestroy() { gateListener_.Reset(); }

// ------------------------------------------------------------------ maps 1 to 3

void APillarLineObj::OnInit() {
  // A repeated call must not run the base set-up again, which would reset the line's state, or
  // subscribe to ambience changes a second time.
  if (initialisedOnce_) return;
  initialisedOnce_ = true;
  ALineObjectBase::OnInit();
  if (eng::Transform* t = transform()->Find("Pillar")) pillar = t->gameObject();
  if (hasGatewayColor_)
    if (eng::Transform* t = transform()->Find("GatewayColor")) {
      gatewayColor = t->gameObject();
      gatewayColor->SetActive(false);
    }
  // Kept for the object's life, also while its map waits in the pool.
  ambienceListener_ = EventService::Instance().Subscribe(Events::onAmbienceChange, this, "OnUpdateShow",
                                                         eng::WhileAlive(this, &APillarLineObj::OnUpdateShow));
}

void APillarLineObj::UpdateShow() {
  ALineObjectBase::UpdateShow();
  OnUpdateShow();
  const bool open = currentGateData && currentGateData->level > 0;
  if (pillar) pillar->SetActive(!open);
  if (gatewayColor) gatewayColor->SetActive(open);
}

// Chooses the pillar sprite from two ambience items, each counting only when unlocked and at level
// 5 or higher. The lv2 item is tested first and wins if both qualify; with lv2 at level 4 and lv1
// at 7, lv1Path_ is used. If neither qualifies, the current sprite stays.
void APillarLineObj::OnUpdateShow() {
  if (!currentMapData || currentMapData->ambienceDatas.empty() || !pillar) return;
  auto qualifies = [](const AmbienceData* a) { return a && a->isUnlock && a->level >= 5; };
  const char* path = qualifies(AmbienceById(*currentMapData, lv2Id_))   ? lv2Path_
                     : qualifies(AmbienceById(*currentMapData, lv1Id_)) ? lv1Path_
                                                                         : nullptr;
  if (!path || !gameObject()->activeInHierarchy()) return;
  eng::StartSequence(this, LoadPillar(pillar, path), "line pillar");
}

// The ambience listener is released here and not in OnExitMap, unlike the gate listener, which
// ends at both.
void APillarLineObj::OnDestroy() {
  ALineObjectBase::OnDestroy();
  ambienceListener_.Reset();
}

// ------------------------------------------------------------------ map 4

void Map04LineObj::OnInit() {
  if (initialisedOnce_) return;
  initialisedOnce_ = true;
  rightLine = Lookup<eng::GameObject>("RightLine");
  nextGatePositionLine = Lookup<eng::GameObject>("NextGatePositionLine");
  pillarLock = Lookup<eng::GameObject>("Pillar/PillarLock");
  pillarUnLock = Lookup<eng::GameObject>("Pillar/PillarUnLock");
  ALineObjectBase::OnInit();
}

void Map04LineObj::UpdateShow() {
  ALineObjectBase::UpdateShow();
  const bool open = currentGateData && currentGateData->level > 0;
  if (rightLine) rightLine->SetActive(open);
  if (pillarLock) pillarLock->SetActive(!open);
  if (pillarUnLock) pillarUnLock->SetActive(open);
  bool nextClosed = false;
  if (open && currentMapData) {
    const auto& gates = currentMapData->gateDatas;
    const size_t next = static_cast<size_t>(positionIndex());
    nextClosed = next < gates.size() && gates[next] && gates[next]->level <= 0;
  }
  // The marker shows only while this gate is open and the next one is still at level 0.
  if (nextGatePositionLine) nextGatePositionLine->SetActive(nextClosed);
}

}  // namespace game
