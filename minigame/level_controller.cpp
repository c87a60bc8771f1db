/*
 * Opens and closes a level picture on top of the running park. Entering switches the shared mode
 * flag, announces the change and takes over the virtual camera, then waits for the picture's
 * template and spawns it under the level root. The picture then sets itself up and, from its own
 * update, drives the per-frame method here. Leaving undoes these steps, and a failed load leaves
 * the same way. A staleness mark taken before the wait tells a resumed entry whether it still
 * counts.
 */
#include "minigame/level_controller.h"

#include "app/event_service.h"
#include "app/pool_service.h"
#include "economy/main_manager.h"
#include "engine/log.h"
#include "minigame/level_objs.h"
#include "minigame/quick_spot_system.h"

namespace game {

void LevelController::OnInit() {
  levelRoot = eng::GameObject::Find("LevelScene");
  if (!levelRoot) levelRoot = eng::GameObject::Create("LevelScene");
}

eng::Task<void> LevelController::EnterLevel(std::shared_ptr<QuickSpotLevelData> levelData) {
  if (levelFlag || currentLevelObj) ExitLevel();
  intervalTime = 1;
  auto& mm = MainManager::Instance();
  mm.canCountGameEvent = false;
  levelFlag = true;
  EventService::Instance().CallEvent(Events::onLevelChange);
  mm.followFlagCount += 1;
  if (eng::GameObject* go = eng::GameObject::Find("VirtualCamera")) virtualCamera = go->GetComponent<eng::VirtualCamera>();
  if (virtualCamera) {
    virtualCameraPosition = virtualCamera->transform()->position();
    size = virtualCamera->orthographicSize;
    virtualCamera->orthographicSize = kLevelSize;
    virtualCamera->transform()->SetPosition(kLevelCamera);
  }
  currentLevelData = levelData;
  // Starts above 1, so the first press needs no wait; OnLevelUpdate adds time just while the value
  // is below 1.
  countTime = 2;
  const eng::Staleness::Mark entry = entries_.Next();
  const std::string id = levelData ? levelData->id : std::string();
  auto prefab = co_await QuickSpotSystem::GetQuickSpotLevel(id);
  // Left (or entered again) while the picture loaded: that entry is over.
  if (!entries_.Holds(entry)) co_return;
  if (!levelRoot) OnInit();
  eng::GameObject* go = prefab ? PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, levelRoot->transform()) : nullptr;
  ALevelObj* level = go ? go->GetComponent<ALevelObj>() : nullptr;
  if (!level) {
    // No picture for this id: mini-game mode must not stay on with nothing to leave it by.
    eng::Log::Warning("EnterLevel: no picture for level '" + id + "'");
    if (go) PoolService::Instance().Despawn(go);
    ExitLevel();
    co_return;
  }
  currentLevelObj = level;
  level->OnInitAsync();
}

void LevelController::ExitLevel() {
  // This guard keeps followFlagCount balanced: each entry adds 1 after setting levelFlag, and a
  // second exit must not subtract again.
  if (!levelFlag) return;
  entries_.Bump();
  if (ALevelObj* level = currentLevelObj.get()) level->ExitLevel();
  currentLevelObj = nullptr;
  if (virtualCamera) {
    virtualCamera->transform()->SetPosition(virtualCameraPosition);
    virtualCamera->orthographicSize = size;
  }
  auto& mm = MainManager::Instance();
  mm.followFlagCount -= 1;
  mm.canCountGameEvent = true;
  // Cleared before the event, so listeners that read the flag already see the park's mode.
  levelFlag = false;
  EventService::Instance().CallEvent(Events::onLevelChange);
  QuickSpotSystem::Instance().adsLevelProps.clear();
}

void LevelController::OnLevelUpdate(float dt) {
  if (!currentLevelObj) return;
  // Counting stops at the first value of 1 or more: 0.99 plus a frame of 0.02 ends at 1.01 and
  // stays there.
  if (intervalTime > 0 && countTime < 1) countTime += dt;
  if (virtualCamera) {
    eng::Transform* t = virtualCamera->transform();
    const eng::Vec3 p = t->position();
    if (p.x != kLevelCamera.x || p.y != kLevelCamera.y || p.z != kLevelCamera.z) t->SetPosition(kLevelCamera);
  }
}

}  // namespace game
