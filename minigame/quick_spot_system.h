#pragma once
// The mini-game's service: factories for the player's level records and the working state of the
// one open level (its props, their scene objects, the hints bought with ads).
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/progress_records.h"
#include "engine/asset.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class QuickSpotSystem : public Singleton<QuickSpotSystem> {
 public:
  static constexpr const char* kLevelLayer = "Level";  // the physics layer of the pictures
  static constexpr const char* kSelectDetailPath = "Assets/HotUpdate/Prefabs/Popup/LevelPopup/LevelSelectDetail.prefab";

  const config::QuickspotConfigData* quickspotConfigData = nullptr;          // the level row looked up last
  const config::QuickspotPropConfigData* quickspotPropConfigData = nullptr;  // the prop row looked up last
  std::vector<eng::Ref<eng::GameObject>> objects;                            // the open level's props, picture order
  std::vector<std::shared_ptr<QuickSpotPropData>> levelProps;                // entry i belongs to objects[i]
  std::vector<std::shared_ptr<QuickSpotPropData>> adsLevelProps;             // hinted props, hint order
  eng::Ref<eng::ScrollRect> scrollRect;                                      // the level screen's prop strip
  eng::Ref<eng::GameObject> magnifier;  // "Magnifier/Magnifier" of the last magnifier level
  bool FlyFlag = false;                 // an icon has landed and none is in flight
  int32_t count = 0;                    // props found in the open level, as the level screen counts them
  bool initialised = false;

  // Starts the loads of the level cards' art and the card template, without waiting.
  void InitSystem();
  void PreloadAssetsData();

  // One fresh record per level row, in table order (works before InitSystem).
  std::vector<std::shared_ptr<QuickSpotLevelData>> CreateAllLevelData();
  // The server's level records, checked, become the player's.
  void ApplyRecords(std::vector<std::shared_ptr<QuickSpotLevelData>> list);
  // A new player's level records become the player's.
  void ApplyDefaultRecords();
  std::shared_ptr<QuickSpotLevelData> CreateSigleLevelData(const std::string& levelID);
  std::shared_ptr<QuickSpotPropData> CreatePropData(const std::string& propID);
  // New records, not collected, for the level row's PropsIDs in order (empty for an unknown level).
  std::vector<std::shared_ptr<QuickSpotPropData>> GetSigleLevelData(const std::string& levelID);
  // The picture template of a level; null for an id without a picture (and nothing is loaded).
  static eng::Task<std::shared_ptr<eng::Template>> GetQuickSpotLevel(std::string levelID);
  static const char* LevelTemplatePath(const std::string& levelID);

  // The pointer lies over an element of the screen UI.
  static bool IsPointerOverGameObject();

  // Moves the magnifier's sprite to a sorting layer ("Level" while searching, "Default" under a popup).
  void SetMagnifierLayer(const char* layer);
};

}  // namespace game
