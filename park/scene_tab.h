#pragma once
// The map tabs of the per-map feature screens: one pooled tab per map of the player's list, with
// the map's name, an art for the shown, the other unlocked and the locked maps, the feature's red
// dot for that map, and a tap that switches the owning screen to the tab's map.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/panel_type.h"
#include "economy/map_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

enum class SceneTabType : int32_t {
  Null = 0,
  Device = 1,
  Employee = 2,
  Advertising = 3,
  Ambience = 4,
  Stall = 5,
  Hospitality = 6,
  Cultivate = 7,
};

// The screen a tab type belongs to; Null has none (MainPanel is returned, and nothing is switched).
PanelType PanelOfTab(SceneTabType type);

// A per-map feature screen as its tabs see it.
class MapTabScreen {
 public:
  virtual ~MapTabScreen() = default;
  // Shows map mapIndex (1-based): the screen takes it as its map, then rebuilds (tabs included).
  // The employee and training screens also set selectMapIndex and go back to their list's start
  // before they rebuild.
  virtual void SwitchToMap(int32_t mapIndex) = 0;
};

class SceneTab : public eng::Component {
 public:
  ENG_COMPONENT(SceneTab)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/CommonPopup/SceneTab.prefab";
  static constexpr const char* kSelectedArt = "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneSelected.png";
  static constexpr const char* kUnselectedArt = "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneUnselected.png";
  static constexpr const char* kUnavailableArt = "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneUnavailable.png";

  int32_t mapIndex = 0;
  eng::Button* button = nullptr;   // "Button"
  eng::Image* buttonImage = nullptr;
  eng::Text* name = nullptr;       // "Button/Text"
  eng::GameObject* redDot = nullptr;  // "RedDot"
  SceneTabType type = SceneTabType::Null;
  bool isUnlock = false;  // the map's state when the tab was bound
  std::shared_ptr<MapData> currentMapData;

  // Finds the controls, binds the button and listens to CallCommonMapRedDotUpdate.
  void Awake() override;
  void OnDestroy() override;

  // Binds the tab (nothing without a map); the art arrives after its load, then the dot is drawn.
  void SetData(SceneTabType tabType, std::shared_ptr<MapData> map, int32_t selectedMapIndex);
  void RedDotShow();
  void OnButtonBeClick();

  // The device rule: an unlocked map with an opened gate that has a device not bought whose price
  // the banknotes cover.
  static bool DeviceRedDot(const MapData& map, bool unlocked);

  // One pooled tab per map under content, named SceneTab<map number>, bound to type with map
  // `selected` chosen; a null map gets none. Gives false as soon as `current` stops holding after
  // the template's load (a newer build began or the screen is gone): the caller stops there too.
  static eng::Task<bool> SpawnTabs(eng::Transform* content, std::vector<std::shared_ptr<MapData>> maps,
                                   SceneTabType type, int32_t selected, eng::Current current);

 private:
  static eng::Task<void> ApplyArt(eng::Fresh<SceneTab> self, std::string path);
  eng::Staleness redraws_;  // an art arriving after a newer binding is dropped
  eng::Subscription redDotListener_;  // for the object's whole life
};

}  // namespace game
