/*
 * Builds the player's level records and the prop records of a level from the config tables, starts
 * art loads ahead of use and maps a level id to its prefab. Level records reach the player through
 * ApplyRecords or ApplyDefaultRecords, and both replace the whole list. GetSigleLevelData follows
 * a level row's PropsIDs into the prop table through CreatePropData. The two row pointers are
 * shared state: a lookup that finds its row overwrites the matching one.
 */
#include "minigame/quick_spot_system.h"

#include "app/asset_service.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/sprite.h"
#include "engine/ui_events.h"
#include "minigame/level_screens.h"

namespace game {

void QuickSpotSystem::InitSystem() {
  initialised = true;
  // The pictures lie in the park's world while it keeps running: their colliders meet only each
  // other, never the tourists or the park's triggers.
  const int level = eng::Layers::NameToLayer(kLevelLayer);
  // A negative layer number skips the loop, so it never reaches IgnoreLayerCollision. With level
  // 8, for example, the pairs 8-0 to 8-31 are switched off except 8-8.
  if (level >= 0)
    for (int other = 0; other < 32; ++other)
      if (other != level) eng::Physics2D::IgnoreLayerCollision(level, other);
  PreloadAssetsData();
}

void QuickSpotSystem::PreloadAssetsData() {
  const auto& table = ConfigService::Instance().quickspotConfig;
  // Without the level table only the card art is skipped; the two template loads below still
  // start.
  if (table)
    for (const auto& row : table->GetDataList())
      eng::FireAndForget(AssetService::Instance().GetAsset<eng::Sprite>(row.sprite), "QuickSpotSystem preload");
  eng::FireAndForget(AssetService::Instance().GetAsset<eng::Template>(kSelectDetailPath), "QuickSpotSystem preload");
  // The hint list's rows come in the frame the list opens, not a load later.
  eng::FireAndForget(AssetService::Instance().GetAsset<eng::Template>(LevelTipPopup::kRowPath), "QuickSpotSystem preload");
}

std::vector<std::shared_ptr<QuickSpotLevelData>> QuickSpotSystem::CreateAllLevelData() {
  std::vector<std::shared_ptr<QuickSpotLevelData>> list;
  // Each id is looked up again in CreateSigleLevelData, which leaves quickspotConfigData on the
  // last row found.
  for (const auto& row : RequireTable(ConfigService::Instance().quickspotConfig, "QuickspotConfig").GetDataList())
    list.push_back(CreateSigleLevelData(row.id));
  return list;
}

void QuickSpotSystem::ApplyRecords(std::vector<std::shared_ptr<QuickSpotLevelData>> list) {
  Player()->quickSpotLevelDatas = std::move(list);
}

void QuickSpotSystem::ApplyDefaultRecords() {
  Player()->quickSpotLevelDatas = CreateAllLevelData();
}

std::shared_ptr<QuickSpotLevelData> QuickSpotSystem::CreateSigleLevelData(const std::string& levelID) {
  auto d = std::make_shared<QuickSpotLevelData>();
  d->id = levelID;
  const auto& table = ConfigService::Instance().quickspotConfig;
  // An unknown id or a missing table still gives a record with just its id set, and
  // quickspotConfigData keeps the earlier row.
  if (const auto* row = table ? table->GetDataByID(levelID) : nullptr) {
    quickspotConfigData = row;
    d->name = row->LevelsName;
  }
  return d;
}

std::shared_ptr<QuickSpotPropData> QuickSpotSystem::CreatePropData(const std::string& propID) {
  auto d = std::make_shared<QuickSpotPropData>();
  d->id = propID;
  const auto& table = ConfigService::Instance().quickspotPropConfig;
  // A prop id without a row also yields a record, so GetSigleLevelData returns one entry for each
  // id in PropsIDs and the positions stay aligned.
  if (const auto* row = table ? table->GetDataByID(propID) : nullptr) {
    quickspotPropConfigData = row;
    d->propName = row->propName;
    d->imagePath = row->imagePath;
    d->propTip = row->propTip;
  }
  return d;
}

std::vector<std::shared_ptr<QuickSpotPropData>> QuickSpotSystem::GetSigleLevelData(const std::string& levelID) {
  std::vector<std::shared_ptr<QuickSpotPropData>> list;
  const auto& table = ConfigService::Instance().quickspotConfig;
  const auto* row = table ? table->GetDataByID(levelID) : nullptr;
  if (!row) return list;
  quickspotConfigData = row;
  for (const auto& id : row->PropsIDs) list.push_back(CreatePropData(id));
  return list;
}

// Level ids are bound to prefabs here, not in the config table: a new row 1005 would get null
// until a branch is added for it.
const char* QuickSpotSystem::LevelTemplatePath(const std::string& levelID) {
  if (levelID == "1001") return "Assets/HotUpdate/Prefabs/QuickSpotLevel/LevelOne.prefab";
  if (levelID == "1002") return "Assets/HotUpdate/Prefabs/QuickSpotLevel/LevelTwo.prefab";
  if (levelID == "1003") return "Assets/HotUpdate/Prefabs/QuickSpotLevel/LevelThree.prefab";
  if (levelID == "1004") return "Assets/HotUpdate/Prefabs/QuickSpotLevel/LevelFour.prefab";
  return nullptr;
}

// The id is taken by value so that the coroutine owns its copy, even if the caller's string is
// gone before the body runs.
eng::Task<std::shared_ptr<eng::Template>> QuickSpotSystem::GetQuickSpotLevel(std::string levelID) {
  const char* path = LevelTemplatePath(levelID);
  if (!path) co_return nullptr;
  const std::string assetPath = path;
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(assetPath);
  co_return prefab;
}

// At this frame's pointer position: the UI's own copy of it may still be the last frame's.
bool QuickSpotSystem::IsPointerOverGameObject() { return eng::EventSystem::IsPointerOverUI(eng::Input::pointerPosition()); }

void QuickSpotSystem::SetMagnifierLayer(const char* layer) {
  // Without a magnifier, or without a sprite renderer on it, the call changes nothing.
  if (!magnifier) return;
  if (auto* r = magnifier->GetComponent<eng::SpriteRenderer>()) r->sortingLayerName = layer;
}

}  // namespace game
