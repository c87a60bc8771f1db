#pragma once
// The map selection screen: the four park maps, which are unlocked, which the score allows, the
// score each still needs, the current map; a tap enters an allowed map.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/base_panel.h"
#include "economy/map_records.h"
#include "engine/skeleton.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class MapPopup : public BasePanel {
 public:
  ENG_COMPONENT(MapPopup)
  static constexpr int kMaps = 4;
  static constexpr const char* kScoreShort = "评分不足";
  static constexpr const char* kNeedMap1 = "请先解锁大门地图";
  static constexpr const char* kNeedMap2 = "请先解锁鬼屋地图";
  static constexpr const char* kNeedMap3 = "请先解锁过山车地图";
  static constexpr const char* kGuidePath = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/MapGuide/MapGuide2.prefab";

  // One map's elements ("SceneNN/..."); map 1 has only the button, "Comment" and "Position".
  struct Scene {
    eng::Button* button = nullptr;            // "SceneButton"
    eng::Image* buttonImage = nullptr;
    eng::GameObject* skeletonEnabled = nullptr;   // "SceneButton/SkeletonEnabled"
    eng::GameObject* skeletonDisabled = nullptr;  // "SceneButton/SkeletonDisabled"
    eng::GameObject* unlockScore = nullptr;       // "UnlockScore"
    eng::Text* unlockScoreText = nullptr;         // "UnlockScore/Text"
    eng::GameObject* comment = nullptr;           // "Comment"
    eng::GameObject* position = nullptr;          // "Position"
  };

  eng::Button* closeButton = nullptr;  // "CloseButton"
  std::array<Scene, kMaps> scenes;     // maps 1 to 4
  std::array<std::shared_ptr<MapData>, kMaps> mapData;  // map1Data .. map4Data, taken at each show

  void OnInit() override;
  // Redraws, then shows, then the map tutorial's receiver. A player without all four maps gets
  // an error in the log and no screen.
  void ShowPanel(const PanelParameterPtr& param) override;
  // False (nothing drawn) when a map of 1 to 4 is missing from the player's list.
  eng::Task<bool> SetData();
  void UpdateCommentData();
  eng::Task<void> UpdateScoreData();
  void UpdatePositionData();
  void MapGuideShow();

  void OnCloseButtonBeClick();
  void OnScene01ButtonBeClick() { OnSceneButtonBeClick(1); }
  void OnScene02ButtonBeClick() { OnSceneButtonBeClick(2); }
  void OnScene03ButtonBeClick() { OnSceneButtonBeClick(3); }
  void OnScene04ButtonBeClick() { OnSceneButtonBeClick(4); }
  // The refusal chain: the score first, then every earlier map unlocked; an empty text allows.
  std::string RefusalFor(int map) const;
  void OnSceneButtonBeClick(int map);

  // "<color=#484848>需</color><color=#A02E2E>N</color><color=#484848>评分</color>"
  static std::string BadgeText(int32_t score);
  // "Assets/HotUpdate/Arts/Popup/MapPopup/SceneNNEnabled.png" / "...Disabled.png"
  static std::string ArtPath(int map, bool enabled);

 private:
  static eng::Task<void> ShowSequence(eng::Ref<MapPopup> self, PanelParameterPtr param);
  eng::Task<void> SetArt(int map, bool enabled);
  int32_t Score() const;
};

// What the main screen's map button does: the click, then the map screen.
void OpenMapPopupFromMain();

}  // namespace game
