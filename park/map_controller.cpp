#include "park/map_controller.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "app/event_service.h"
#include "app/pool_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "park/gate_system.h"
#include "park/map_system.h"

namespace game {

namespace {

// A place in the switch queue, left however the switch ends: finished, failed or dropped.
class SwitchTurn {
 public:
  explicit SwitchTurn(std::shared_ptr<detail::MapSwitchQueue> queue) : queue_(std::move(queue)), id_(queue_->next++) {
    queue_->order.push_back(id_);
  }
  ~SwitchTurn() {
    auto& order = queue_->order;
    order.erase(std::remove(order.begin(), order.end(), id_), order.end());
  }
  SwitchTurn(const SwitchTurn&) = delete;
  SwitchTurn& operator=(const SwitchTurn&) = delete;
  uint64_t id() const { return id_; }

 private:
  std::shared_ptr<detail::MapSwitchQueue> queue_;
  uint64_t id_;
};

// Runs a call whose result may be a task: a task goes on by itself.
template <class F>
void CallDetached(F&& call, const char* where) {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>)
    call();
  else
    eng::FireAndForget(call(), where);
}

}  // namespace

MapController::MapController() : switches_(std::make_shared<detail::MapSwitchQueue>()) {}

MapController::~MapController() { switches_->alive = false; }

void MapController::OnInit() {
  eng::GameObject* root = eng::GameObject::FindAny("SceneArea");
  // The start scene has no map area of its own: make one at the origin.
  if (!root) root = eng::GameObject::Create("SceneArea");
  mapRoot = root;
  cameraControl = &CameraControl::Instance();
}

eng::Task<void> MapController::EnterMap(std::shared_ptr<MapData> mapData) {
  if (!mapData) {
    eng::Log::Warning("EnterMap without a map record: nothing entered");
    co_return;
  }
  // A copy: the queue outlives the controller, so a switch in flight can tell it is gone.
  const std::shared_ptr<detail::MapSwitchQueue> queue = switches_;
  SwitchTurn turn(queue);
  auto myTurn = eng::WaitUntil([queue, id = turn.id()] { return !queue->alive || queue->order.front() == id; });
  co_await myTurn;
  if (!queue->alive) co_return;
  if (!mapRoot) OnInit();

  const std::shared_ptr<MapData> previous = currentMapData;
  bool spawned = false;
  try {
    // 1. A map left over from an earlier failure is exited first: never two maps left behind.
    if (ExitMapObj) ExitMap2();
    if (AMapObj* front = currentMapObj.get()) {
      ExitMapObj = front;
      currentMapObj = nullptr;
    }
    // 2 to 4.
    RunMapHandlers(mapData);
    MarkCurrent(mapData->mapIndex, true);
    currentMapData = mapData;
    // 5.
    std::shared_ptr<eng::Template> prefab = co_await MapSystem::GetMapObj(mapData->mapIndex);
    if (!queue->alive) co_return;
    if (!prefab) throw std::runtime_error("map " + std::to_string(mapData->mapIndex) + " has no scene template");
    // 6.
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, mapRoot ? mapRoot->transform() : nullptr);
    AMapObj* map = go ? go->GetComponent<AMapObj>() : nullptr;
    if (!map) {
      PoolService::Instance().Despawn(go);
      throw std::runtime_error("the template of map " + std::to_string(mapData->mapIndex) + " has no map object");
    }
    currentMapObj = map;
    spawned = true;
    // 7.
    co_await map->OnInitAsync();
    if (!queue->alive) co_return;
    map = currentMapObj.get();
    if (!map) throw std::runtime_error("map " + std::to_string(mapData->mapIndex) + " was destroyed while starting");
    // 8 to 11.
    if (ExitMapObj) ExitMap2();
    map->SetData(mapData);
    if (cameraControl) cameraControl->SetCameraBorder(MapBorderOf(*map));
    ResumeRunningWave();
  } catch (...) {
    Recover(spawned, previous);
    throw;
  }
  // 12.
  EventService::Instance().CallEvent(Events::CallMapIconRedDotUpdate);
  EventService::Instance().CallEvent(Events::onCurrentMapChange);
  EventService::Instance().CallEvent(Events::CallDeviceRedDotUpdate);
}

void MapController::RunMapHandlers(const std::shared_ptr<MapData>& mapData) {
  GateSystem::Instance().HandleMapGateData(*mapData);
  for (MapHandler handler : mapHandlers) handler(*mapData);
}

void MapController::MarkCurrent(int32_t mapIndex, bool raise) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) return;
  for (const auto& m : pd->mapDatas) {
    if (!m) continue;
    m->isCurrentMap = m->mapIndex == mapIndex;
    if (m->isCurrentMap) m->isUnlock = true;
    if (raise) EventService::Instance().CallEvent(Events::onGateChangeToNet, m->mapIndex);
  }
}

void MapController::ResumeRunningWave() {
  // An unlocked wave whose timer is paused, with its record and logic object, begins again here.
  [](auto& manager) {
    if constexpr (requires {
                    manager.haveUnlockGameGainEvent;
                    manager.canCountGameGainEvent;
                    manager.currentGameGainEvent;
                    manager.currentGameGainEventData;
                  }) {
      if (!manager.haveUnlockGameGainEvent || manager.canCountGameGainEvent || !manager.currentGameGainEvent ||
          !manager.currentGameGainEventData)
        return;
      auto& wave = *manager.currentGameGainEvent;
      const std::string id = manager.currentGameGainEventData->id;
      if constexpr (requires { wave.OnGameGainEventBegin(id); })
        CallDetached([&] { return wave.OnGameGainEventBegin(id); }, "MapController wave on the entered map");
      else if constexpr (requires { wave.OnGameGainEventBegin(id, std::string()); })
        CallDetached([&] { return wave.OnGameGainEventBegin(id, std::string()); },
                     "MapController wave on the entered map");
    }
  }(MainManager::Instance());
}

eng::Collider2D* MapController::MapBorderOf(AMapObj& map) {
  if (eng::Collider2D* border = map.GetMapBorder()) return border;
  eng::Transform* t = map.transform()->Find("CameraBorder");
  return t ? t->gameObject()->GetComponent<eng::Collider2D>() : nullptr;
}

void MapController::Recover(bool spawned, const std::shared_ptr<MapData>& previous) noexcept {
  try {
    if (!spawned) {
      // Nothing new came up: the map being left was never exited, so it goes back in front.
      if (AMapObj* old = ExitMapObj.get(); old && !currentMapObj) {
        currentMapObj = old;
        ExitMapObj = nullptr;
        currentMapData = previous;
        if (previous) MarkCurrent(previous->mapIndex, false);
      }
    } else if (ExitMapObj) {
      ExitMap2();
    }
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("MapController: clean-up after a failed map switch failed: ") + e.what());
  } catch (...) {
    eng::Log::Error("MapController: clean-up after a failed map switch failed");
  }
}

namespace {
// Exits a map object and makes sure it is back in the pool (the map object returns itself; a
// map object that does not, or a failed exit, must still not leave a second map live).
void ExitAndReturn(AMapObj* map) {
  eng::Ref<eng::GameObject> go = map->gameObject();
  try {
    map->ExitMap();
  } catch (...) {
    if (go) PoolService::Instance().Despawn(go.get());
    throw;
  }
  if (go) PoolService::Instance().Despawn(go.get());
}
}  // namespace

void MapController::ExitMap2() {
  if (cameraControl) cameraControl->ClearCameraBorder();
  AMapObj* old = ExitMapObj.get();
  ExitMapObj = nullptr;
  if (old) ExitAndReturn(old);
}

void MapController::ExitMap() {
  if (cameraControl) cameraControl->ClearCameraBorder();
  AMapObj* front = currentMapObj.get();
  currentMapObj = nullptr;
  if (front) ExitAndReturn(front);
}

void MapController::OnUpdate() {
  if (AMapObj* map = currentMapObj.get()) map->OnUpdate();
}

void MapController::OnFixedUpdate() {
  if (AMapObj* map = currentMapObj.get()) map->OnFixedUpdate();
}

}  // namespace game
