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
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "facilities/ambience_system.h"
#include "park/map_list_screen.h"
#include "park/scene_tab.h"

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
  static eng::Task<void> Fill(eng::Fresh<AmbienceItem> self);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops filling
};

class AmbiencePopup : public MapListScreen {
 public:
  ENG_COMPONENT(AmbiencePopup)
  AmbiencePopup() : MapListScreen(SceneTabType::Ambience, Opening::NeedsParameter) {}

  // The controls, and the prices recoloured on every banknote change for the panel's life.
  void OnInit() override;
  void UpdateItemColor();
  void AmbienceGuideShow();

  std::vector<AmbienceItem*> Rows() const { return RowsOf<AmbienceItem>(); }

 protected:
  // The offered and unlocked items in their sorted order.
  eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) override;
  // The tutorial's receiver that waits for the rows.
  void AfterBuild() override;
  void AfterShow() override { AmbienceGuideShow(); }

 private:
  eng::Subscription colorListener_;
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
