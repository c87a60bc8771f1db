#pragma once
// The tourist collection: one card per tourist type (the next one to unlock, then the owned types
// that can still be upgraded, then the types at their highest level); unlocking is free once the
// score allows it, upgrading costs diamonds and shortens the type's crossing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/map_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "park/tourist_get_popup.h"

namespace game {

class TouristDetail : public eng::Component {
 public:
  ENG_COMPONENT(TouristDetail)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/TouristChartPopup/TouristDetail.prefab";
  static constexpr const char* kLevelArt = "Assets/HotUpdate/Arts/Popup/TouristChartPopup/Level.png";
  static constexpr const char* kLevelFullArt = "Assets/HotUpdate/Arts/Popup/TouristChartPopup/LevelFull.png";
  // Below these scores the grey unlock button leads to map 1, 2 and 3's devices; else map 4's.
  static constexpr int32_t kMapTwoScore = 315, kMapThreeScore = 635, kMapFourScore = 955;

  eng::Image* icon = nullptr;               // "Icon"
  eng::SkeletonGraphic* effect = nullptr;   // "Icon/Effect", hidden until an upgrade
  eng::Text* nameText = nullptr;            // "NameText"
  eng::Image* levelIcon = nullptr;          // "LevelIcon"
  eng::Text* levelText = nullptr;           // "LevelIcon/LevelText"
  eng::RectTransform* gateTollContent = nullptr;  // "GateTollContent"
  eng::Text* gateTollText = nullptr;        // "GateTollContent/GateTollText"
  eng::Text* gateTimeText = nullptr;        // "GateTimeText"
  eng::GameObject* unlockArea = nullptr;    // "UnlockArea"
  eng::Text* needScoreText = nullptr;       // "UnlockArea/NeedScoreText"
  eng::Button* unlockGreyBtn = nullptr;     // "UnlockArea/UnlockGreyBtn"
  eng::Button* unlockBtn = nullptr;         // "UnlockArea/UnlockBtn"
  eng::GameObject* upgradeArea = nullptr;   // "UpgradeArea"
  eng::Text* reduceTimeText = nullptr;      // "UpgradeArea/ReduceTimeText"
  eng::RectTransform* upgradeContent = nullptr;  // "UpgradeArea/UpgradeContent"
  eng::Text* needDiamondText = nullptr;     // "UpgradeArea/UpgradeContent/NeedDiamondText"
  eng::Button* upgradeBtn = nullptr;        // "UpgradeArea/UpgradeBtn"

  std::shared_ptr<TourisData> tourisDetailData;
  bool isUnlock = false;  // an owned type's card
  std::shared_ptr<TouristGetPanelParameter> touristGetPanelParameter = std::make_shared<TouristGetPanelParameter>();
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

  void Awake() override;
  // Fills the card; the texts follow the portrait's load. Not awaited.
  void SetData(std::shared_ptr<TourisData> data, bool owned);
  void UpdateNeedDiamondTextColor();

  // Unlocks the card's type once: a type the player owns already (a second tap, or the tutorial
  // and a tap) adds nothing.
  void OnUnlockBtnBeClick();
  void OnUpgradeBtnBeClick();
  void OnUnlockGreyBtnBeClick();

  // ---- the card's texts
  static std::string DiamondPriceText(const std::string& id, int32_t level, int32_t price, int32_t diamonds);
  static std::string SavingText(int32_t now, int32_t next) { return "过闸-" + std::to_string(now - next) + "秒"; }
  static std::string NeedScoreText(int32_t score) { return "需" + std::to_string(score) + "评分"; }
  static std::string TimeText(int32_t seconds) { return std::to_string(seconds) + "秒"; }
  // The map whose devices raise the score next: 1 below 315, 2 below 635, 3 below 955, else 4.
  static int32_t MapForScore(int32_t score);

 private:
  static eng::Task<void> Fill(eng::Fresh<TouristDetail> self, std::shared_ptr<TourisData> data, bool owned);
  static eng::Task<void> Unlock(eng::Ref<TouristDetail> self);
  static eng::Task<void> OpenDevices(eng::Ref<TouristDetail> self);
  static eng::Task<void> SetBadge(eng::Fresh<TouristDetail> self, std::string path);
  eng::Staleness redraws_;
};

class TouristChartPopup : public BasePanel {
 public:
  ENG_COMPONENT(TouristChartPopup)

  eng::RectTransform* content = nullptr;  // "MainArea/ScrollView/Viewport/Content"
  eng::Button* closeButton = nullptr;     // "MainArea/CloseBtn"
  std::vector<std::shared_ptr<TourisData>> tourisDatas;  // the owned list as last shown
  std::shared_ptr<TourisData> tourisData;                // the record of the unlock card

  void OnInit() override;
  void OnDestroy() override;
  // Sorts the owned list by id, rebuilds the cards, goes to the top, shows, then the tutorial.
  void ShowPanel(const PanelParameterPtr& param) override;
  // A build started later supersedes this one at its next wait.
  eng::Task<void> SetData();
  void UpdateItemColor();
  void OnCloseButtonBeClick();
  void CleanItems();
  void UpdateInitialPosition();
  void FirstGuideShow();
  // The order of the owned list: ascending numeric id. An id that is not a number sorts after
  // every numeric one, by text, instead of stopping the chart.
  static bool IdLess(const std::shared_ptr<TourisData>& a, const std::shared_ptr<TourisData>& b);

  std::vector<TouristDetail*> Cards() const;

 private:
  static eng::Task<void> ShowSequence(eng::Ref<TouristChartPopup> self, PanelParameterPtr param);
  static eng::Task<void> Build(eng::Fresh<TouristChartPopup> self);
  // A card from the pool at the end of the list; none when a later build took over meanwhile.
  static eng::Task<TouristDetail*> AddCard(eng::Fresh<TouristChartPopup> self);
  eng::Staleness builds_;
  eng::Subscription diamondListener_;
};

// What the main screen's tourist button does: the click, then the chart.
void OpenTouristChartFromMain();

}  // namespace game
