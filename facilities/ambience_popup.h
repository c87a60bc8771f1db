#pragma once
// The environment screens: map tabs, then one row per offered or unlocked item of the chosen map
// with its level, gains and a locked notice, an unlock button or an upgrade price; and the popup
// that presents a newly unlocked item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/player_data.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "facilities/ambience_system.h"
#include "ui/scene_tab.h"

namespace game {

class AmbienceUnlockPopupParameter : public PanelParameter {
 public:
  AmbienceUnlockData unlockData;
};

class AmbienceItem : public eng::Component {
 public:
  ENG_COMPONENT(AmbienceItem)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/AmbiencePopup/AmbienceItem.prefab";
  static constexpr const char* kLevelArt = "Assets/HotUpdate/Arts/Popup/AmbiencePopup/Level.png";
  static constexpr const char* kLevel5Art = "Assets/HotUpdate/Arts/Popup/AmbiencePopup/Level5.png";

  eng::Image* levelImage = nullptr;  // "LevelImage"
  eng::Text* levelText = nullptr;    // "LevelImage/LevelText"
  eng::Image* itemImage = nullptr;   // "ItemImage"
  eng::SkeletonGraphic* skeletonGraphic = nullptr;  // "ItemImage/SkeletonGraphic"
  eng::Text* itemName = nullptr;     // "ItemName"
  eng::Text* itemDesc = nullptr;     // "ItemDesc"
  eng::Text* percent01 = nullptr;    // "Percent01"
  eng::Text* itemTips = nullptr;     // "ItemTips"
  eng::Text* percent02 = nullptr;    // "Percent02"
  eng::GameObject* lockPanel = nullptr;    // "LockPanel"
  eng::Text* lockText = nullptr;           // "LockPanel/Text"
  eng::Button* lockButton = nullptr;       // "LockPanel/Button"
  eng::GameObject* unlockPanel = nullptr;  // "UnlockPanel"
  eng::Button* unlockButton = nullptr;     // "UnlockPanel/Button"
  eng::GameObject* upgradePanel = nullptr;  // "UpgradePanel"
  eng::RectTransform* upgradePanelContent = nullptr;  // "UpgradePanel/Content"
  eng::Text* upgradeText = nullptr;        // "UpgradePanel/Content/Text"
  eng::Button* upgradeButton = nullptr;    // "UpgradePanel/Button"
  std::shared_ptr<AmbienceUnlockPopupParameter> parameter = std::make_shared<AmbienceUnlockPopupParameter>();
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();
  std::optional<AmbienceItemData> itemData;
  std::shared_ptr<AmbienceData> ambienceData;

  void Awake() override;
  void OnDisable() override { ++version_; }
  // Draws the record; the texts follow the picture's and the level badge's loads. Not awaited.
  void SetData(std::shared_ptr<AmbienceData> record);
  void OnLockButtonBeClick();
  void OnUnlockButtonBeClick();
  void OnUpgradeButtonBeClick();
  void UpdateConsumeTextColor();
  void SetConsumeTextColor(const AmbienceItemData& v);
  static bool CanUpgrade(int32_t banknotes);
  AmbienceUnlockData ConvertUnlockData() const;
  static std::string PriceText(int32_t price, bool affordable);

 private:
  static eng::Task<void> Fill(eng::Ref<AmbienceItem> self, std::shared_ptr<AmbienceData> record, int version);
  int version_ = 0;
};

class AmbiencePopup : public BasePanel, public MapTabScreen {
 public:
  ENG_COMPONENT(AmbiencePopup)

  eng::Transform* sceneTabContent = nullptr;  // "SceneTabScrollView/Viewport/Content"
  eng::Transform* dataContent = nullptr;      // "DataScrollView/Viewport/Content"
  eng::Button* closeButton = nullptr;         // "CloseButton"
  std::vector<std::shared_ptr<MapData>> sceneTabDataList;
  // The map number of the parameter; after a build, the shown map's 0-based place.
  int32_t mapIndex = 0;

  void OnInit() override;
  // Without a parameter nothing happens. Builds the parameter's map (another kind of parameter:
  // the map shown last), shows, then the tutorial's receiver.
  void ShowPanel(const PanelParameterPtr& param) override;
  // Rebuilds tabs and rows for map n (1-based); a later build supersedes this one at its next
  // wait, so rebuilds that overlap (the unlock's and the confirmation's) leave one set of rows.
  eng::Task<void> SetData(int32_t n);
  void SwitchToMap(int32_t mapNumber) override;
  void OnCloseButtonBeClick();
  void UpdateItemColor();
  void ClearLandTabItems();
  void ClearPageData();
  void AmbienceGuideShow();

  std::vector<AmbienceItem*> Rows() const;

 private:
  static eng::Task<void> ShowSequence(eng::Ref<AmbiencePopup> self, PanelParameterPtr param);
  static eng::Task<void> Build(eng::Ref<AmbiencePopup> self, int32_t n, int generation);
  int generation_ = 0;
  int32_t shownMap_ = 1;  // the number of the map built last
  eng::Subscription colorListener_;  // recolours the prices for the panel's life
};

class AmbienceUnlockPopup : public BasePanel {
 public:
  ENG_COMPONENT(AmbienceUnlockPopup)
  AmbienceUnlockData unlockData;
  eng::Image* itemImage = nullptr;      // "BgAnimation/ItemImage"
  eng::Text* itemName = nullptr;        // "ItemName"
  eng::Button* confirmButton = nullptr;  // "ConfirmButton"

  void OnInit() override;
  // Without a parameter nothing happens.
  void ShowPanel(const PanelParameterPtr& param) override;
  eng::Task<void> SetData();
  // Rebuilds the environment screen on the item's map, then hides.
  void OnConfirmButtonBeClick();
  void AmbienceGuideShow();

 private:
  static eng::Task<void> ShowSequence(eng::Ref<AmbienceUnlockPopup> self, PanelParameterPtr param);
  static eng::Task<void> Confirm(eng::Ref<AmbienceUnlockPopup> self);
};

void RegisterAmbienceScreens();

}  // namespace game
