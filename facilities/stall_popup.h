#pragma once
// The stall screen: map tabs, then one row per shown stall of the chosen map with its picture by
// level, income per bubble and, by its state, the score it needs, the set-up button, the upgrade
// button with its diamond price or the ad button for the last level. Every change closes it.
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
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "facilities/stall_system.h"
#include "park/map_list_screen.h"
#include "park/scene_tab.h"

namespace game {

class StallItem : public eng::Component {
 public:
  ENG_COMPONENT(StallItem)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/StallPopup/StallItem.prefab";

  eng::Image* itemImage = nullptr;           // "ItemImage"
  eng::Text* itemName = nullptr;             // "ItemName"
  eng::RectTransform* itemContent = nullptr;  // "ItemContent"
  eng::Text* incomeText = nullptr;           // "ItemContent/IncomeText"
  eng::Button* scoreButton = nullptr;        // "ScoreButton", a label
  eng::Text* scoreText = nullptr;            // "ScoreButton/Text"
  eng::Button* setupButton = nullptr;        // "SetupButton"
  eng::Button* upgradeButton = nullptr;      // "UpgradeButton"
  eng::Text* diamondText = nullptr;          // "UpgradeButton/Text"
  eng::Button* adButton = nullptr;           // "AdButton"
  std::optional<StallItemData> itemData;
  std::shared_ptr<StallData> stallData;
  bool canSetup = false;

  void Awake() override;
  // Fills the row; the texts and buttons follow the picture's load. Not awaited.
  void SetData(std::shared_ptr<StallData> stall);
  void UpdateConsumeTextColor();
  void SetConsumeTextColor(const StallItemData& v);
  static bool CanUpgrade(int32_t price);
  void Verify();
  void OnSetupButtonBeClick();
  void OnUpgradeButtonBeClick();
  void OnAdButtonBeClick();
  void AdFinish();
  void AdFailed() {}

  // ---- the row's texts
  // "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map0<map>/Item0<1|2|3>.png" by level; empty
  // for a level outside 1 to 6.
  static std::string PicturePath(int32_t mapIndex, int32_t level);
  static std::string ScoreText(int32_t score);
  static std::string PriceText(int32_t price, bool affordable);

 private:
  static eng::Task<void> Fill(eng::Fresh<StallItem> self, std::shared_ptr<StallData> stall);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops filling
};

class StallPopup : public MapListScreen {
 public:
  ENG_COMPONENT(StallPopup)
  StallPopup() : MapListScreen(SceneTabType::Stall, Opening::AnyParameter) {}

  // The controls, and the prices recoloured on every diamond change for the panel's life.
  void OnInit() override;
  void StallGuideShow();
  void UpdateItemColor();

  std::vector<StallItem*> Rows() const { return RowsOf<StallItem>(); }

 protected:
  // The shown stalls (status not 0) in list order.
  eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) override;
  void AfterShow() override { StallGuideShow(); }

 private:
  eng::Subscription colorListener_;
};

void RegisterStallScreens();

}  // namespace game
