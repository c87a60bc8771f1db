#include "park/touris_creater.h"

#include "app/pool_service.h"
#include "economy/data_manager.h"
#include "engine/random.h"
#include "engine/time.h"
#include "park/map_obj.h"
#include "park/touris_system.h"

namespace game {

void NormalTourisObjCreater::OnInit(AMapObj* map) {
  currentMapObj = map;
  createTourisObjInterval = 0.5f;
  createTourisObjIntervalCounter = 0.5f;
  canCreate = true;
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
  if (createTourisObjIntervalCounter > 0) {
    createTourisObjIntervalCounter -= eng::Time::deltaTime();
    return;
  }
  openWaitAddTourisEnters.clear();
  closeWaitAddTourisEnters.clear();
  createTourisObjIntervalCounter = createTourisObjInterval;
  AMapObj* map = currentMapObj.get();
  if (!map) return;
  const auto* gates = map->currentMapData ? &map->currentMapData->gateDatas : nullptr;
  for (size_t i = 0; i < map->normalEnters.size(); ++i) {
    eng::Transform* enter = map->normalEnters[i];
    // The count takes in every live tourist headed here: walking, queued and leaving.
    if (!enter || enter->childCount() >= kMaxPerEntrance) continue;
    const bool open = gates && i < gates->size() && (*gates)[i] && (*gates)[i]->status == 1;
    (open ? openWaitAddTourisEnters : closeWaitAddTourisEnters).push_back(enter);
  }
  const auto& from = !openWaitAddTourisEnters.empty() ? openWaitAddTourisEnters : closeWaitAddTourisEnters;
  if (from.empty()) return;
  CreateTouris(from[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(from.size())))]);
}

void NormalTourisObjCreater::CreateTouris(eng::Transform* enter) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || pd->tourisDatas.empty() || !enter) return;
  auto type = pd->tourisDatas[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(pd->tourisDatas.size())))];
  if (!type) return;
  ++spawnsStarted;
  ++pendingSpawns;
  eng::FireAndForget(Spawn(shared_from_this(), currentMapObj, enter->gameObject(), std::move(type)), "tourist spawn");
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

eng::Task<void> NormalTourisObjCreater::Spawn(std::shared_ptr<NormalTourisObjCreater> self, eng::Ref<AMapObj> mapRef,
                                              eng::Ref<eng::GameObject> enter, std::shared_ptr<TourisData> type) {
  struct Pending {
    NormalTourisObjCreater* s;
    ~Pending() { --s->pendingSpawns; }
  } pending{self.get()};
  const bool special = type->typeIndex != 1;
  auto prefab = co_await TourisSystem::GetTouristGoByType(
      static_cast<int32_t>(special ? TourisObjCreaterType::specialTouris : TourisObjCreaterType::normalTouris));
  // The template may arrive after the map was left (or bound anew): then nothing spawns.
  AMapObj* map = mapRef.get();
  if (!prefab || !map || !map->canWork || map->normalTourisObjCreater.get() != self.get() || !enter) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, map->touristArea);
  if (!go) co_return;
  TourisObjBase* tourist = go->GetComponent<TourisObjBase>();
  if (!tourist) {
    PoolService::Instance().Despawn(go);
    co_return;
  }
  tourist->OnInit();
  tourist->SetData(type, map);
  tourist->SetExpression(TourisExpressionType::normal);
  if (!tourist->isSpecialTouris) {
    tourist->SetChangeTime(20);
    if (eng::Random::RangeInclusive(0, 100) <= tourist->crowdBubbleChangeNum) {
      const auto& kinds = self->bubbleExpressionType;
      if (!kinds.empty()) {
        tourist->SetExpressionBubble(kinds[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(kinds.size())))]);
        tourist->SetChangeBubbleTime(10);
      }
    }
  }
  self->SendToEntrance(tourist, enter.get(), map);
}

void ATourisObjCreater::SendToEntrance(TourisObjBase* tourist, eng::GameObject* enter, AMapObj* map) {
  tourist->transform()->SetParent(enter->transform(), false);
  const eng::Vec3 born = GetBornPoint();
  tourist->transform()->SetPosition(born);
  if (tourist->myRigidbody) tourist->myRigidbody->SetPosition(born.xy());
  const eng::Vec3 target = enter->transform()->position();
  tourist->SetMoveTarget(target.x, target.y);
  map->tourisObjs.emplace_back(tourist);
}

}  // namespace game
