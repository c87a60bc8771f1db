/*
 * Runs one park map: finds its scene objects, binds them to the player's records, steps its
 * tourists and lines, and releases everything on exit. OnInitAsync fills the lookup tables once,
 * SetData binds the records and sets canWork, and OnUpdate and OnFixedUpdate then work until
 * ExitMap clears it. Walking tourists sit in tourisObjs and leaving ones in moveTourisObjList; the
 * physics step starts steering passes over both lists and the frame step advances them. The rate
 * that UpdateFps publishes to MainManager decides whether tourists spawn or the watchdog timers
 * run toward a clean-up with map re-entry and, later, the game-over panel.
 */
#include "park/map_obj.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/app.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "park/map_controller.h"
#include "park/map_facility_hooks.h"

namespace game {

namespace {

// Indexed by place minus one: place 3 reads "Three" and gives the path "MapStalls/StallsThree".
constexpr const char* kFourWords[AMapObj::kFacilityCount] = {"One", "Two", "Three", "Four"};

uint32_t TouristMask() { return eng::Layers::GetMask({"Tourist"}); }

// Looks on the collider's own object first, then on the object of its rigidbody, which covers a
// collider placed on a child. The result is null for a collider that belongs to no tourist, so
// callers must test it.
TourisObjBase* TouristOf(eng::Collider2D* c) {
  if (!c) return nullptr;
  if (auto* t = c->gameObject()->GetComponent<TourisObjBase>()) return t;
  eng::Rigidbody2D* body = c->attachedRigidbody();
  return body ? body->gameObject()->GetComponent<TourisObjBase>() : nullptr;
}

// Also sweeps out references that have gone empty. It shifts the later elements, so it must not
// run on a list that is being iterated.
void Erase(std::vector<eng::Ref<TourisObjBase>>& list, const TourisObjBase* t) {
  std::erase_if(list, [t](const eng::Ref<TourisObjBase>& r) { return !r || r.get() == t; });
}

bool Holds(const std::vector<eng::Ref<TourisObjBase>>& list, const TourisObjBase* t) {
  return std::any_of(list.begin(), list.end(), [t](const eng::Ref<TourisObjBase>& r) { return r.get() == t; });
}

// The facility objects bring their behaviour with the facilities, through the start-up's table of
// their calls; a call the table does not have is skipped.
template <class Object, class Record>
Object* FindFacility(const FacilityObjectHooks<Object, Record>& calls, eng::Transform* t) {
  // A null here makes the Init functions leave the place out of their table, so the tables hold no
  // null facility.
  return t && calls.find ? calls.find(*t->gameObject()) : nullptr;
}
template <class Object>
void CallFacility(const std::function<void(Object&)>& call, Object* o) {
  if (o && call) call(*o);
}
template <class Object, class Record>
void BindFacility(const FacilityObjectHooks<Object, Record>& calls, Object* o, const Record& record) {
  if (o && calls.bind) calls.bind(*o, record);
}

}  // namespace

// A spawner exists from construction, but its OnInit has not run; SetData replaces it with one
// that is initialised for this map.
AMapObj::AMapObj() : normalTourisObjCreater(std::make_shared<NormalTourisObjCreater>()) {
  currentTourisObjCreater = normalTourisObjCreater;
}


// ------------------------------------------------------------------ lookups

eng::Task<void> AMapObj::OnInitAsync() {
  // The lookups run once per instance, so a map that comes back from the pool keeps its tables and
  // goes straight on to SetData.
  if (!isInited) {
    InitGates();
    InitLines();
    InitAmbiences();
    InitTourisPositions();
    InitAdvertisingObjects();
    InitHospitalityObjects();
    InitStallsObjects();
    gameEventTwoPoint = Lookup<eng::Transform>("GameEventTwoPoint/Event2Point");
    if (eng::Transform* b = Lookup<eng::Transform>("CameraBorder")) borderCollider = b->gameObject()->GetComponent<eng::Collider2D>();
    tourisObjs.reserve(256);
    moveTourisObjList.reserve(64);
    // Room for as many tourists as one push query can return, which is the size of its hit buffer.
    gameEventTwoTourisObjs.reserve(eventTwoRaycastHitTourist.size());
    isInited = true;
  }
  co_return;
}

// Keyed by place, 1 to 8. A place without the object or the component gets no entry, which is why
// later code uses find and never indexes the table.
void AMapObj::InitGates() {
  for (int p = 1; p <= kGateCount; ++p)
    if (eng::Transform* t = Lookup<eng::Transform>("MapGates/MapGate" + std::to_string(p)))
      if (auto* g = t->gameObject()->GetComponent<AGateObjectBase>()) gateDic[p] = g;
}

void AMapObj::InitLines() {
  for (int p = 1; p <= kGateCount; ++p)
    if (eng::Transform* t = Lookup<eng::Transform>("MapLines/MapLineUpArea" + std::to_string(p)))
      if (auto* l = t->gameObject()->GetComponent<ALineObjectBase>()) lineDic[p] = l;
}

void AMapObj::InitAmbiences() {
  if (eng::Transform* t = Lookup<eng::Transform>("MapBG")) aAmbienceObject = FindFacility(MapFacilityHooks::ambience, t);
  CallFacility(MapFacilityHooks::ambience.init, aAmbienceObject);
}

// Unlike the gate and line tables, these lists take a null for a missing point, so index p - 1
// still belongs to place p. Each list is cleared first so that a repeated run would not append a
// second set. Users of the points have to expect null.
void AMapObj::InitTourisPositions() {
  touristArea = Lookup<eng::Transform>("TouristArea");
  normalBornPoints.clear();
  for (const char* n : {"TouristArea/bornPointOne", "TouristArea/bornPointTwo", "TouristArea/bornPointThree"})
    normalBornPoints.push_back(Lookup<eng::Transform>(n));
  normalEnters.clear();
  touristDestroyPoints.clear();
  for (int p = 1; p <= kGateCount; ++p) {
    normalEnters.push_back(Lookup<eng::Transform>("EnterArea/Enter" + std::to_string(p)));
    touristDestroyPoints.push_back(Lookup<eng::Transform>("DestroyArea/Destroy" + std::to_string(p)));
  }
  gameGainBornPoints.clear();
  for (int i = 1; i <= 3; ++i) gameGainBornPoints.push_back(Lookup<eng::Transform>("GameGainTouristEnters/Point" + std::to_string(i)));
  touristDestroyPoints2 = Lookup<eng::Transform>("Forward2");
  touristDestroyPoints3 = Lookup<eng::Transform>("Forward3");
  touristDestroyPoints4 = Lookup<eng::Transform>("Forward4");
}

void AMapObj::InitAdvertisingObjects() {
  for (int b = 1; b <= kFacilityCount; ++b)
    if (eng::Transform* t = Lookup<eng::Transform>(std::string("MapAdvertisingBoard/AdvertisingBoard") + kFourWords[b - 1] + "Position"))
      if (auto* o = FindFacility(MapFacilityHooks::advertising, t)) advertisingObjectDic[b] = o;
}

void AMapObj::InitHospitalityObjects() {
  for (int b = 1; b <= kFacilityCount; ++b)
    if (eng::Transform* t = Lookup<eng::Transform>(std::string("MapGreetGuests/MapGreetGuests") + kFourWords[b - 1]))
      if (auto* o = FindFacility(MapFacilityHooks::hospitality, t)) hospitalityObjectDic[b] = o;
}

void AMapObj::InitStallsObjects() {
  for (int b = 1; b <= kFacilityCount; ++b)
    if (eng::Transform* t = Lookup<eng::Transform>(std::string("MapStalls/Stalls") + kFourWords[b - 1]))
      if (auto* o = FindFacility(MapFacilityHooks::stall, t)) stallObjectDic[b] = o;
}

// ------------------------------------------------------------------ binding and leaving

void AMapObj::SetData(const std::shared_ptr<MapData>& mapData) {
  // Kept because ExitMap walks the same gate records to release what is bound here.
  currentMapData = mapData;
  // Lines and the exit check find queued and leaving tourists, whose colliders are triggers.
  eng::Physics2D::queriesHitTriggers = true;
  // A pooled instance measures its own frame rate from zero.
  frameCount = 0;
  // Cleared together with frameCount: the rate is their quotient, so a leftover in either would
  // distort the first reading.
  deltaTime = 0;
  // Nor does it keep the incident push it was left with.
  gameEventTwoMove = false;
  gameEventFourMove = false;
  gameEventTwoTourisObjs.clear();
  if (mapData) {
    const auto& gates = mapData->gateDatas;
    for (size_t i = 0; i < gates.size(); ++i) {
      const auto& gate = gates[i];
      if (!gate) continue;
      // The place comes from the record, not from its slot in the list: a gate in slot 0 with
      // positionIndex 5 is bound to MapGate5 and MapLineUpArea5.
      const int p = gate->positionIndex;
      auto g = gateDic.find(p);
      auto l = lineDic.find(p);
      // Server data: a gate without a place on this map is skipped rather than stopping the map.
      if (g == gateDic.end() || l == lineDic.end()) {
        eng::Log::Warning("map " + std::to_string(mapData->mapIndex) + " has no gate " + std::to_string(p) + ": skipped");
        continue;
      }
      // Employees are paired with gates by list slot, not by place. A shorter employee list leaves
      // the gate with a null employee.
      std::shared_ptr<EmployeeData> employee = i < mapData->employeeDatas.size() ? mapData->employeeDatas[i] : nullptr;
      // Gate and line are each initialised, then given their record, and only then drawn, because
      // the drawing depends on the record.
      g->second->OnInit();
      g->second->SetData(gate, employee);
      g->second->UpdateGateObejctShow();
      l->second->OnInit();
      l->second->SetData(this, gate);
      l->second->UpdateShow();
    }
    BindFacility(MapFacilityHooks::ambience, aAmbienceObject, mapData->ambienceDatas);
    // At most one record per place (an empty one binds nothing): a longer list from outside does
    // not stop the map.
    auto bindPlaces = [](const auto& calls, const auto& objects, const auto& records) {
      // Record i belongs to place i + 1: record 0 goes to place 1, and a fifth record looks for
      // place 5, finds none and is passed over.
      for (size_t i = 0; i < records.size(); ++i)
        if (auto it = objects.find(static_cast<int>(i) + 1); it != objects.end() && records[i])
          BindFacility(calls, it->second, records[i]);
    };
    bindPlaces(MapFacilityHooks::advertising, advertisingObjectDic, mapData->advertisingDatas);
    bindPlaces(MapFacilityHooks::hospitality, hospitalityObjectDic, mapData->hospitalityDatas);
    bindPlaces(MapFacilityHooks::stall, stallObjectDic, mapData->stallDatas);
  }
  // A fresh spawner replaces the one from the last visit, so no spawning state carries over.
  // Making it the current one below also puts aside an event spawner that was still in charge.
  if (normalTourisObjCreater) normalTourisObjCreater->Release();
  normalTourisObjCreater = std::make_shared<NormalTourisObjCreater>();
  normalTourisObjCreater->OnInit(this);
  canWork = true;
  currentTourisObjCreater = normalTourisObjCreater;
}

// Work is switched off and the passes are cleared before the lists are emptied, so that no pass is
// left with tourists that have gone back to their pool. The despawn of the map object itself comes
// last, after everything that still uses its members.
void AMapObj::ExitMap() {
  canWork = false;
  walkingPasses.Clear();
  leavingPasses.Clear();
  // ReturnPool takes each tourist out of its list; the loops only fix the order, last first.
  while (!tourisObjs.empty()) {
    // The reference is copied before its slot is removed, and the slot is removed before
    // ReturnPool, so an empty reference still shortens the list and the loop ends.
    eng::Ref<TourisObjBase> t = tourisObjs.back();
    tourisObjs.pop_back();
    if (t) t->ReturnPool();
  }
  while (!moveTourisObjList.empty()) {
    eng::Ref<TourisObjBase> t = moveTourisObjList.back();
    moveTourisObjList.pop_back();
    if (t) t->ReturnPool();
  }
  // Gates and lines are released by record, the same way SetData bound them; the facilities below
  // are released for every place found at start-up.
  if (currentMapData) {
    for (const auto& gate : currentMapData->gateDatas) {
      if (!gate) continue;
      if (auto g = gateDic.find(gate->positionIndex); g != gateDic.end()) g->second->OnExitMap();
      if (auto l = lineDic.find(gate->positionIndex); l != lineDic.end()) l->second->OnExitMap();
    }
  }
  for (auto& [b, o] : advertisingObjectDic) CallFacility(MapFacilityHooks::advertising.exit, o);
  for (auto& [b, o] : hospitalityObjectDic) CallFacility(MapFacilityHooks::hospitality.exit, o);
  for (auto& [b, o] : stallObjectDic) CallFacility(MapFacilityHooks::stall.exit, o);
  CallFacility(MapFacilityHooks::ambience.exit, aAmbienceObject);
  gainTouristDic.clear();
  MainManager::Instance().EndHeldGameEvent();
  PoolService::Instance().Despawn(gameObject());
}

// ------------------------------------------------------------------ physics step

void AMapObj::OnFixedUpdate() {
  // canWork is false before SetData and after ExitMap, so no push, pass or exit check touches a
  // map without bound records.
  if (!canWork) return;
  if (gameEventTwoMove) EventPush();
  if (gameEventFourMove) EventPush();
  // A pass over an empty list, or over walkers at a rate below 10, would end at once: none starts.
  const bool background = eng::Application::Get().runInBackground;
  if (!background && MainManager::Instance().fps >= kSteerMinFps && !tourisObjs.empty())
    walkingPasses.Start(tourisObjs);
  // Leaving tourists have no frame-rate condition: their pass may start at a rate where the
  // walkers' pass does not.
  if (!moveTourisObjList.empty()) leavingPasses.Start(moveTourisObjList);
  CheckTouristMovePos4();
  for (auto& [p, line] : lineDic) {
    line->OnUpdate();
    line->UpdateGateShow();
  }
}

// Pushes the tourists around the event point diagonally away from it, with a force per axis equal
// to the number of walking tourists. With 40 walkers, the point at (0, 0) and a tourist at (-0.2,
// 0.5), the force is (-40, 40). A tourist level with the point on an axis is pushed in the
// negative direction.
void AMapObj::EventPush() {
  if (!gameEventTwoPoint) return;
  const eng::Vec2 point = gameEventTwoPoint->position().xy();
  gameEventTwoHitCount =
      eng::Physics2D::OverlapCircleNonAlloc(point, kEventPushRadius, eventTwoRaycastHitTourist, TouristMask());
  const float n = static_cast<float>(tourisObjs.size());
  // Only the first gameEventTwoHitCount slots belong to this query; the slots after them may still
  // hold colliders from an earlier step.
  for (int i = 0; i < gameEventTwoHitCount; ++i) {
    TourisObjBase* t = TouristOf(eventTwoRaycastHitTourist[static_cast<size_t>(i)]);
    if (!t) continue;
    // Each caught tourist is kept once, however many steps the push lasts.
    if (!Holds(gameEventTwoTourisObjs, t)) gameEventTwoTourisObjs.emplace_back(t);
    // Stops the tourist's own walking while it is pushed. Nothing in this method sets it back;
    // gameEventTwoTourisObjs records who was stopped.
    t->canMove = false;
    const eng::Vec2 pos = t->transform()->position().xy();
    const float fx = pos.x <= point.x ? -n : n;
    const float fy = pos.y <= point.y ? -n : n;
    if (t->myRigidbody) t->myRigidbody->AddForce({fx, fy});
  }
}

// Returns leaving tourists that have reached the last forward point. The buffer has ten slots, so
// a larger crowd is cleared over several physics steps.
void AMapObj::CheckTouristMovePos4() {
  if (!touristDestroyPoints4) return;
  const int hits = eng::Physics2D::OverlapCircleNonAlloc(touristDestroyPoints4->position().xy(), kExitCheckRadius,
                                                         raycastHitTourist4, TouristMask());
  for (int i = 0; i < hits; ++i) {
    TourisObjBase* t = TouristOf(raycastHitTourist4[static_cast<size_t>(i)]);
    // A tourist can be hit through more than one collider, so one that is already in the pool is
    // passed over instead of being returned twice.
    if (!t || t->inPool()) continue;
    Erase(moveTourisObjList, t);
    t->ReturnPool();
  }
}

// ------------------------------------------------------------------ frame rate and spawning

void AMapObj::UpdateFps() {
  ++frameCount;
  // deltaTime is the time summed since the last reading, not one frame's length, and it is
  // unscaled so that a changed time scale does not alter the rate. Frames of 0.04 s reach 0.48 s
  // after 12 and 0.52 s after 13, past the 0.5 s interval, and 13 / 0.52 gives 25, just enough for
  // spawning.
  if (eng::Countdown::Reached(deltaTime, eng::Time::unscaledDeltaTime(), updateInterval, eng::Reach::Past)) {
    // Frame times in single precision are not exact (1/30 s is stored a little long), so the raw
    // quotient of a steady 30 frames a second reads 29.999998 and would fail every ">= 30" rule;
    // the rate is kept to a thousandth of a frame per second.
    fps = std::round(static_cast<float>(frameCount) / deltaTime * 1000.0f) / 1000.0f;
    MainManager::Instance().fps = fps;
    frameCount = 0;
    deltaTime = 0;
  }
}

void AMapObj::OnUpdate() {
  if (eng::Application::Get().runInBackground) return;
  // The steering passes go on one tourist per frame, also while the map is not working.
  walkingPasses.Advance(tourisObjs);
  leavingPasses.Advance(moveTourisObjList);
  for (auto& [p, line] : lineDic) line->AdvancePasses();
  if (!canWork) return;
  UpdateFps();
  MainManager& mm = MainManager::Instance();
  const float f = mm.fps;
  // Rates above 3 and below 25 go on to the watchdog. At 3 or less this branch is taken too, but
  // UpdateCreateTouris refuses to spawn below 25 and leaves the timers alone, so the watchdog
  // neither counts nor resets.
  if (f >= kSpawnMinFps || f <= kStallFps) {
    UpdateCreateTouris();
    UpdateLinesWelfareAni();
    return;
  }
  // While the flag is set, low frames do not count toward the clean-up or game over, and the rest
  // of the frame's work is left out as well.
  if (AdSystem::Instance().adFlag) return;
  const float dt = eng::Time::deltaTime();
  // Both timers live in MainManager, so they survive the re-entry of the map. With a steady low
  // rate the clean-up comes at about 8 s and resets only fpsTime. That timer is full again at
  // about 16 s, but fpsTime2 is then past 13, so no second clean-up follows, and at 18 s the
  // game-over panel is due.
  mm.fpsTime2 += dt;
  if (eng::Countdown::Reached(mm.fpsTime, dt, kCleanupAfter, eng::Reach::AtLeast) && mm.fpsTime2 < kCleanupUntil) {
    mm.fpsTime = 0;
    eng::Application::Get().CollectGarbage();
    eng::Application::Get().UnloadUnusedAssets();
    UISystem& ui = UISystem::Instance();
    // fpsFlag is set with the first mask and not cleared here, so later clean-ups run without
    // opening another while it stays set.
    if (!ui.CachedShown(PanelType::FPSMaskPopup) && !mm.fpsFlag) {
      mm.fpsFlag = true;
      maskPopupParameter = std::make_shared<MaskPopupParameter>();
      maskPopupParameter->needShowWaitImage = true;
      maskPopupParameter->showTime = 2;
      ui.OpenPanelDetached(PanelType::FPSMaskPopup, maskPopupParameter);
    }
    // Runs detached because the re-entry takes more than this call. It calls FinishLowFrame itself
    // when done, hence the return right after it.
    eng::FireAndForget(ReenterThenFinish(this), "watchdog map re-entry");
    return;
  }
  FinishLowFrame();
}

// Static and given a reference instead of using this, because the map object may be gone when the
// awaited entry completes. The reference is tested before the rest of the frame runs on it.
eng::Task<void> AMapObj::ReenterThenFinish(eng::Ref<AMapObj> self) {
  const auto& pd = DataManager::Instance().playerData;
  // The map number counts from 1 and the list from 0: map 2 is mapDatas[1]. A number of 0 gives
  // -1, which the range test turns into the error message.
  const int index = MainManager::Instance().currentMapIndex - 1;
  if (pd && index >= 0 && index < static_cast<int>(pd->mapDatas.size()) && pd->mapDatas[static_cast<size_t>(index)]) {
    eng::Task<void> entry = MapController::Instance().EnterMap(pd->mapDatas[static_cast<size_t>(index)]);
    co_await entry;
  } else {
    eng::Log::Error("frame-rate watchdog: no map " + std::to_string(index + 1) + " to enter again");
  }
  if (AMapObj* map = self.get()) map->FinishLowFrame();
}

void AMapObj::FinishLowFrame() {
  MainManager& mm = MainManager::Instance();
  // Holds on every further low frame once 18 s have passed, so the HasPanel test keeps a second
  // game-over panel from opening. The waiting mask is hidden first.
  if (mm.fpsTime2 >= kGameOverAfter) {
    UISystem& ui = UISystem::Instance();
    if (BasePanel* mask = ui.CachedShown(PanelType::FPSMaskPopup)) mask->HidePanel();
    if (!UISystem::HasPanel(PanelType::GameOverPopup))
      ui.OpenPanelDetached(PanelType::GameOverPopup, nullptr);
  }
  // Below the spawn rate this only does the one-time collection; if the rate has recovered during
  // a re-entry, it spawns and resets the timers.
  UpdateCreateTouris();
  UpdateLinesWelfareAni();
}

// Spawns only in the foreground and at 25 frames a second or more. The first refused frame
// collects garbage, and gcFlag keeps the following ones from doing so until a good frame clears
// it.
void AMapObj::UpdateCreateTouris() {
  MainManager& mm = MainManager::Instance();
  if (eng::Application::Get().runInBackground || mm.fps < kSpawnMinFps) {
    if (!gcFlag) {
      gcFlag = true;
      eng::Application::Get().CollectGarbage();
    }
    return;
  }
  gcFlag = false;
  // A single good frame resets both watchdog timers, so separate short spells of low rate do not
  // add up.
  mm.fpsTime = 0;
  mm.fpsTime2 = 0;
  if (currentTourisObjCreater) currentTourisObjCreater->UpdateCreateTouris();
}

void AMapObj::UpdateLinesWelfareAni() {
  // Read once so that all lines animate with the same answer in this frame.
  const bool boost = ALineObjectBase::WelfareBoost();
  for (auto& [p, line] : lineDic) line->UpdateWelfareAnimation(boost);
}

// ------------------------------------------------------------------ tourists and spawners

void AMapObj::RemoveTouris(TourisObjBase* tourist) { Erase(tourisObjs, tourist); }

// ReturnPool relies on this, so a loop that returns tourists must not hold an iterator into any of
// these lists; ExitMap takes from the back and the exit check walks its own hit buffer.
void AMapObj::ForgetTourist(TourisObjBase* tourist) {
  Erase(tourisObjs, tourist);
  Erase(moveTourisObjList, tourist);
  Erase(gameEventTwoTourisObjs, tourist);
  Erase(gameEventTourisObjs, tourist);
  Erase(round, tourist);
  for (auto& [key, wave] : gainTouristDic)
    if (wave) Erase(wave->gainTourists, tourist);
  for (auto& [p, line] : lineDic) line->ForgetTourist(tourist);
}

// Initialises the new spawner for this map but does not stop the one it replaces.
void AMapObj::SetTourisObjCreater(std::shared_ptr<ATourisObjCreater> creater) {
  currentTourisObjCreater = std::move(creater);
  if (currentTourisObjCreater) currentTourisObjCreater->OnInit(this);
}

// Stops the spawner in charge, but unlike SetTourisObjCreater it does not call OnInit on the new
// one. The normal spawner stays in normalTourisObjCreater for the way back.
void AMapObj::EnterGameGainEvent(std::shared_ptr<ATourisObjCreater> creater) {
  if (currentTourisObjCreater) currentTourisObjCreater->Stop();
  currentTourisObjCreater = std::move(creater);
}

// The normal spawner was only stopped during the event, so it is restarted rather than initialised
// again.
void AMapObj::SetToDefaultTourisObjCreater() {
  if (currentTourisObjCreater) currentTourisObjCreater->Stop();
  currentTourisObjCreater = normalTourisObjCreater;
  if (currentTourisObjCreater) currentTourisObjCreater->ReStart();
}

// Gives event tourists that are still walking the default speed and mass; clearing the mark makes
// them ordinary tourists, so a second call changes nothing.
void AMapObj::ExitGameGainEvent() {
  for (auto& t : tourisObjs) {
    if (!t || !t->isGameGainEventTouris) continue;
    t->SetMoveSpeed(TourisObjBase::kDefaultSpeed);
    t->SetMass(TourisObjBase::kDefaultMass);
    t->isGameGainEventTouris = false;
  }
}

// ------------------------------------------------------------------ incident queries

ALineObjectBase* AMapObj::GetGameEventOneLineObj() {
  GameEventLineLines.clear();
  gameEventTourisObjs.clear();
  for (auto& [p, line] : lineDic)
    if (line->currentGateData && line->currentGateData->level > 0 && line->GetTourisObjNum() >= 4)
      GameEventLineLines.push_back(line);
  if (GameEventLineLines.empty()) return nullptr;
  return GameEventLineLines[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(GameEventLineLines.size())))];
}

TourisObjBase* AMapObj::GetGameEventTwoTourisObj() {
  if (!gameEventTwoPoint) return nullptr;
  const int hits = eng::Physics2D::OverlapCircleNonAlloc(gameEventTwoPoint->position().xy(), gameEventTwoCheckRadius,
                                                         raycastHitTourist, TouristMask());
  // Only the first hit counts: if it belongs to no tourist the answer is null, even with a second
  // hit in the buffer.
  return hits >= 1 ? TouristOf(raycastHitTourist[0]) : nullptr;
}

// The result points at the member list, so the next call overwrites it and ForgetTourist can
// shorten it. The hit buffer has two slots, so at most two tourists come back whatever the crowd.
std::vector<eng::Ref<TourisObjBase>>* AMapObj::GetGameEventTwoAndFourRoundTourisObj() {
  round.clear();
  if (!gameEventTwoPoint) return nullptr;
  const int hits = eng::Physics2D::OverlapCircleNonAlloc(gameEventTwoPoint->position().xy(), kRoundRadius,
                                                         raycastHitTourist, TouristMask());
  if (hits <= 0) return nullptr;
  for (int i = 0; i < hits; ++i)
    if (TourisObjBase* t = TouristOf(raycastHitTourist[static_cast<size_t>(i)])) round.emplace_back(t);
  return &round;
}

std::vector<eng::Ref<TourisObjBase>>* AMapObj::GetGameEventFourTourisObjs() {
  gameEventTourisObjs.clear();
  if (!gameEventTwoPoint) return nullptr;
  const int hits = eng::Physics2D::OverlapCircleNonAlloc(gameEventTwoPoint->position().xy(), gameEventTwoCheckRadius,
                                                         raycastHitTourist, TouristMask());
  // Needs two hits, but the list can still be shorter than two when a hit belongs to no tourist,
  // so callers should check its size.
  if (hits < 2) return nullptr;
  for (int i = 0; i < 2; ++i)
    if (TourisObjBase* t = TouristOf(raycastHitTourist[static_cast<size_t>(i)])) gameEventTourisObjs.emplace_back(t);
  return &gameEventTourisObjs;
}

// Like the query for event one, but a line qualifies by its gate's level alone and may be empty.
ALineObjectBase* AMapObj::GetGameEventFiveLineObj() {
  GameEventLineLines.clear();
  for (auto& [p, line] : lineDic)
    if (line->currentGateData && line->currentGateData->level > 0) GameEventLineLines.push_back(line);
  if (GameEventLineLines.empty()) return nullptr;
  return GameEventLineLines[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(GameEventLineLines.size())))];
}

// An unknown gate gives the zero vector; use GetGateByIndex where the difference from a real
// position matters.
eng::Vec3 AMapObj::GetGatePostionByIndex(int index) {
  AGateObjectBase* g = GetGateByIndex(index);
  return g ? g->transform()->position() : eng::Vec3{};
}

AGateObjectBase* AMapObj::GetGateByIndex(int index) {
  auto it = gateDic.find(index);
  return it == gateDic.end() ? nullptr : it->second;
}

int AMapObj::WalkingCount() const { return static_cast<int>(tourisObjs.size()); }

int AMapObj::QueuedCount() const {
  int n = 0;
  for (const auto& [p, line] : lineDic) n += line->GetTourisObjNum();
  return n;
}

// ------------------------------------------------------------------ ExitArea

void ExitArea::OnTriggerEnter2D(eng::Collider2D* other) {
  TourisObjBase* t = TouristOf(other);
  if (!t || t->inPool()) return;
  // The map may already be gone, in which case the tourist still goes back to its pool.
  if (AMapObj* map = MapController::Instance().currentMapObj.get()) map->RemoveTouris(t);
  // Back to the pool through the tourist itself, so it also leaves the leaving list.
  t->ReturnPool();
}

}  // namespace game
