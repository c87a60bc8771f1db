// The incidents' shared staging helpers.
#include "facilities/game_event_staging.h"

#include <string>

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "engine/log.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/touris_obj.h"

namespace game {

void ReturnEffect(eng::Ref<eng::GameObject>& effect) {
  if (eng::GameObject* go = effect.get()) PoolService::Instance().Despawn(go);
  // Without this a second call could despawn an instance the pool has meanwhile handed to somebody
  // else; with it the second call does nothing.
  effect = nullptr;
}

namespace incident {

AMapObj* FrontMap() { return MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr; }

// Depth is dropped, so the marker lies at z 0: a point (2, 3, 5) gives (2, 4.5, 0).
eng::Vec3 Above(eng::Vec3 p) { return {p.x, p.y + kMarkerLift, 0}; }
// Tourists at (1, 2) and (3, 4) give (2, 4.5, 0): the middle is (2, 3), and the lift is added
// once, after halving.
eng::Vec3 AboveMidpoint(const TourisObjBase& a, const TourisObjBase& b) {
  const eng::Vec3 pa = a.transform()->position(), pb = b.transform()->position();
  return {(pa.x + pb.x) / 2, (pa.y + pb.y) / 2 + kMarkerLift, 0};
}

eng::GameObject* SpawnEffectUnder(const std::shared_ptr<eng::Template>& prefab, eng::Transform* parent) {
  if (!prefab || !parent) return nullptr;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, nullptr);
  if (!go) return nullptr;
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition({0, 0, 0});
  return go;
}
eng::GameObject* SpawnEffectAt(const std::shared_ptr<eng::Template>& prefab, eng::Vec3 position) {
  return prefab ? PoolService::Instance().Spawn(prefab, position, 0, nullptr) : nullptr;
}
eng::Task<std::shared_ptr<eng::Template>> LoadTemplate(const char* path) {
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(path);
  // The null is passed on: both spawn helpers accept it and return null, so the incident goes on
  // without its effect.
  if (!prefab) eng::Log::Error(std::string("incident effect template missing: ") + path);
  co_return prefab;
}

void GatherOnlookers(std::vector<Held<TourisObjBase>>& held, AMapObj& map, TourisExpressionType look,
                     const TourisObjBase* target, const TourisObjBase* other) {
  // This drops the holds without giving expressions back, so a list still in use must go through
  // ReleaseOnlookers first. A map without onlookers leaves the list empty.
  held.clear();
  if (auto* round = map.GetGameEventTwoAndFourRoundTourisObj())
    for (const auto& r : *round) {
      TourisObjBase* t = r.get();
      if (!t || t == target || t == other) continue;
      held.emplace_back().Set(t);
      t->SetExpression(look);
    }
}

void ReleaseOnlookers(std::vector<Held<TourisObjBase>>& held, const TourisObjBase* target, const TourisObjBase* other) {
  // An onlooker that has left the scene reads as null and is passed over.
  for (const auto& b : held)
    if (TourisObjBase* t = b.get(); t && t != target && t != other) t->RevertExpression();
  held.clear();
}

}  // namespace incident
}  // namespace game
