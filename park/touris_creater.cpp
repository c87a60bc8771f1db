/*
 * Spawns tourists at a steady pace and sends each one walking to an entrance of its map.
 * UpdateCreateTouris runs the clock and draws an entrance, CreateTouris draws a tourist type, and
 * StartSpawn launches a background task that awaits the figure's template. After that wait the
 * task checks the map again, takes a figure from the pool, resets it and hands it to the map's
 * walking list. TakeMap has to run before the first spawn, because a spawn carries a copy of the
 * stamp set there.
 */
#include "park/touris_creater.h"

#include "app/pool_service.h"
#include "economy/data_manager.h"
#include "engine/countdown.h"
#include "engine/random.h"
#include "engine/time.h"
#include "park/map_obj.h"
#include "park/touris_system.h"

namespace game {

void NormalTourisObjCreater::OnInit(AMapObj* map) {
  TakeMap(map);
  createTourisObjInterval = 0.5f;
  createTourisObjIntervalCounter = 0.5f;
  canCreate = true;
  // These moods all lie above wait (2), so SetExpressionBubble shows a picture for them instead of
  // hiding the bubble.
  bubbleExpressionType = {TourisExpressionType::cry, TourisExpressionType::angry, TourisExpressionType::amazed};
  openWaitAddTourisEnters.reserve(AMapObj::kGateCount);
  closeWaitAddTourisEnters.reserve(AMapObj::kGateCount);
}

void NormalTourisObjCreater::ReStart() {
  createTourisObjInterval = 0.5f;
  createTourisObjIntervalCounter = 0.5f;
  canCreate = true;
}

void NormalTourisObjCreater::UpdateCreateTouris() {
  if (!canCreate) return;
  if (!eng::Countdown::Lapsed(createTourisObjIntervalCounter, eng::Time::deltaTime())) return;
  openWaitAddTourisEnters.clear();
  closeWaitAddTourisEnters.clear();
  // Refilled before the entrances are checked, so a draw that finds them all full waits a whole
  // interval, and one long frame starts at most one spawn.
  createTourisObjIntervalCounter = createTourisObjInterval;
  AMapObj* map = currentMapObj.get();
  if (!map) return;
  const auto* gates = map->currentMapData ? &map->currentMapData->gateDatas : nullptr;
  for (size_t i = 0; i < map->normalEnters.size(); ++i) {
    eng::Transform* enter = map->normalEnters[i];
    // The count takes in every live tourist headed here: walking, queued and leaving.
    if (!enter || enter->childCount() >= kMaxPerEntrance) continue;
    // Entrance i belongs to gate i; without map data or without its gate, the entrance counts as
    // closed.
    const bool open = gates && i < gates->size() && (*gates)[i] && (*gates)[i]->status == 1;
    (open ? openWaitAddTourisEnters : closeWaitAddTourisEnters).push_back(enter);
  }
  // Closed entrances serve only when no open one has room: with 20 tourists at the one open
  // entrance and 7 at a closed one, the closed one is taken.
  const auto& from = !openWaitAddTourisEnters.empty() ? openWaitAddTourisEnters : closeWaitAddTourisEnters;
  if (from.empty()) return;
  CreateTouris(from[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(from.size())))]);
}

void NormalTourisObjCreater::CreateTouris(eng::Transform* enter) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || pd->tourisDatas.empty() || !enter) return;
  auto type = pd->tourisDatas[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(pd->tourisDatas.size())))];
  if (!type) return;
  StartSpawn(enter, std::move(type), SpawnRules{}, "tourist spawn");
}

eng::Vec3 NormalTourisObjCreater::GetBornPoint() {
  AMapObj* map = currentMapObj.get();
  return map ? RandomPosition(map->normalBornPoints) : eng::Vec3{};
}

eng::Vec3 ATourisObjCreater::RandomPosition(const std::vector<eng::Transform*>& points) {
  if (points.empty()) return {};
  eng::Transform* p = points[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(points.size())))];
  return p ? p->position() : eng::Vec3{};
}

void ATourisObjCreater::TakeMap(AMapObj* map) {
  currentMapObj = map;
  // A map hidden and shown again is still the same object, so currentMapObj alone can't reveal it;
  // the stamp can.
  mapTaken_ = eng::Fresh<AMapObj>::UntilHidden(map);
}

void ATourisObjCreater::StartSpawn(eng::Transform* enter, std::shared_ptr<TourisData> type, const SpawnRules& rules,
                                   const char* what) {
  ++spawnsStarted;
  ++pendingSpawns;
  // The task shares ownership of the spawner, so the counters outlive the wait; the spawner itself
  // must therefore be held by a shared_ptr.
  eng::FireAndForget(Spawn(shared_from_this(), mapTaken_, enter->gameObject(), std::move(type), rules),
                     what);
}

eng::Task<void> ATourisObjCreater::Spawn(std::shared_ptr<ATourisObjCreater> self, eng::Fresh<AMapObj> mapTaken,
                                         eng::Ref<eng::GameObject> enter, std::shared_ptr<TourisData> type,
                                         SpawnRules rules) {
  struct Pending {
    ATourisObjCreater* s;
    // Runs on every way out of the task, by co_return or by exception.
    ~Pending() { --s->pendingSpawns; }
  } pending{self.get()};
  // The kind of this tourist (a spawner's own field belongs to its latest draw).
  const TourisObjCreaterType kind =
      type->typeIndex == 1 ? TourisObjCreaterType::normalTouris : TourisObjCreaterType::specialTouris;
  auto prefab = co_await TourisSystem::GetTouristGoByType(static_cast<int32_t>(kind));
  AMapObj* map = mapTaken.get();
  if (!prefab || !map || !map->canWork || !enter || map != self->currentMapObj.get()) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, map->touristArea);
  if (!go) co_return;
  TourisObjBase* tourist = go->GetComponent<TourisObjBase>();
  if (!tourist) {
    PoolService::Instance().Despawn(go);
    co_return;
  }
  self->Enlist(*tourist);
  tourist->OnInit();
  // SetData clears the wave mark and resets speed and mass, so the wave's own values have to
  // follow it.
  tourist->SetData(type, map);
  if (rules.waveTourist) tourist->isGameGainEventTouris = true;
  tourist->SetExpression(TourisExpressionType::normal);
  if (rules.bubbleByDrawnKind ? kind == TourisObjCreaterType::normalTouris : !tourist->isSpecialTouris) {
    tourist->SetChangeTime(20);
    // With crowdBubbleChangeNum at 90, 91 of the 101 possible draws give a bubble.
    if (tourist->crowdBubbleChangeNum >= eng::Random::RangeInclusive(0, 100) && !self->bubbleExpressionType.empty()) {
      const auto& kinds = self->bubbleExpressionType;
      self->ebubbleType = kinds[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(kinds.size())))];
      tourist->SetExpressionBubble(self->ebubbleType);
      tourist->SetChangeBubbleTime(10);
    }
  }
  if (rules.waveTourist) {
    tourist->SetMoveSpeed(rules.moveSpeed);
    tourist->SetMass(rules.mass);
  }
  self->SendToEntrance(tourist, enter.get(), map);
}

void ATourisObjCreater::SendToEntrance(TourisObjBase* tourist, eng::GameObject* enter, AMapObj* map) {
  tourist->transform()->SetParent(enter->transform(), false);
  const eng::Vec3 born = GetBornPoint();
  // The parent comes first, since attaching with the local values kept would shift a world
  // position set earlier.
  tourist->transform()->SetPosition(born);
  if (tourist->myRigidbody) tourist->myRigidbody->SetPosition(born.xy());
  const eng::Vec3 target = enter->transform()->position();
  tourist->SetMoveTarget(target.x, target.y);
  map->tourisObjs.emplace_back(tourist);
}

}  // namespace game
