#pragma once
// The advertising screens: the board screen (14) with its rows and the running contract, the
// unlock confirmation (15), and the contract offer screen (16) with its three offer rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "park/scene_tab.h"

namespace game {

class AdvertisingUnlockPopupParameter : public PanelParameter {
 public:
  std::shared_ptr<AdvertisingData> advertisingData;
};

// One board row of the advertising screen.
class AdvertisingItem : public eng::Component {
 public:
  ENG_COMPONENT(AdvertisingItem)

  eng::Text* scoreText = nullptr;       // "ScoreText"
  eng::Image* bgImage = nullptr;        // "Background"
  eng::Image* itemImage = nullptr;      // "ItemImage": the contract picture
  eng::Button* unlockButton = nullptr;  // "UnlockButton"
  AdvertisingItemData itemData;
  std::shared_ptr<AdvertisingData> data;
  std::shared_ptr<AdvertisingUnlockPopupParameter> unlockPopupParameter = std::make_shared<AdvertisingUnlockPopupParameter>();
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

  void Awake() override;
  void SetData(std::shared_ptr<AdvertisingData> board);
  void ConvertData(const AdvertisingData& board);
  void Verify(const AdvertisingData& board);
  // Too little score sends the player to the gate devices of a map by score band; else the
  // unlock confirmation.
  void OnUnlockButtonBeClick();
  // The gate-device screen's map for a score short of a board: 1 below 315, 2 below 635, 3 below 955, else 4.
  static int32_t DeviceMapForScore(int32_t score);

 private:
  static eng::Task<void> LoadImages(eng::Fresh<AdvertisingItem> self, std::string bg, std::string picture);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops loading
};

class AdvertisingPopup : public BasePanel, public MapTabScreen {
 public:
  ENG_COMPONENT(AdvertisingPopup)

  eng::Transform* sceneTabContent = nullptr;  // "SceneTabScrollView/Viewport/Content"
  eng::Transform* dataContent = nullptr;      // "DataScrollView/Viewport/Content"
  eng::Button* closeButton = nullptr;         // "CloseButton"
  eng::Button* viewButton = nullptr;          // "ViewButton"
  eng::GameObject* advertisingObj = nullptr;  // "AdvertisingObj": the running contract
  eng::Text* adName = nullptr;                // "AdvertisingObj/AdName"
  eng::Text* countDownText = nullptr;         // "AdvertisingObj/CountdownText"
  eng::RectTransform* incomeContent = nullptr;  // "AdvertisingObj/IncomeContent"
  eng::Text* incomeText = nullptr;            // "AdvertisingObj/IncomeContent/IncomeText"
  std::vector<std::shared_ptr<MapData>> sceneTabDataList;
  int32_t mapIndex = 0;  // the shown map's 0-based list index once built
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  // Rebuilds tabs, rows and the running contract for map m (1-based). A later build supersedes
  // an earlier one at its next wait, so rows are never doubled.
  eng::Task<void> SetData(int32_t m);
  void SwitchToMap(int32_t mapNumber) override;
  // The running contract's countdown, every frame while the screen is active.
  void Update() override;
  void OnViewButtonBeClick();
  void OnCloseButtonBeClick();
  void AdvertisingGuideShow();

  // "{mm:ss}" of a duration in seconds, whole hours dropped.
  static std::string CountdownText(int32_t seconds);

 private:
  static eng::Task<void> Build(eng::Fresh<AdvertisingPopup> self, int32_t m);
  static eng::Task<void> Show(eng::Ref<AdvertisingPopup> self, PanelParameterPtr param, int32_t m);
  void ShowRunningContract(int32_t m);
  eng::Staleness builds_;
  int32_t shownSeconds_ = -1;
};

class AdvertisingUnlockPopup : public BasePanel {
 public:
  ENG_COMPONENT(AdvertisingUnlockPopup)
  eng::Button* confirmButton = nullptr;  // "ConfirmButton"
  std::shared_ptr<AdvertisingData> advertisingData;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void OnConfirmButtonBeClick();
  void AdvertisingGuideShow();
};

// One offer row of the offer screen.
class AdvertisingInvestmentItem : public eng::Component {
 public:
  ENG_COMPONENT(AdvertisingInvestmentItem)
  eng::Image* itemImage = nullptr;            // "ItemImage"
  eng::Text* itemName = nullptr;              // "ItemName"
  eng::Text* contractValue = nullptr;         // "ContractValue": the term
  eng::RectTransform* itemContent = nullptr;  // "ItemContent"
  eng::Text* incomeValue = nullptr;           // "ItemContent/IncomeValue"
  eng::Button* button = nullptr;              // "ContractButton"
  std::optional<AdvertisingInvestmentData> investmentData;

  void Awake() override;
  void SetData(const AdvertisingInvestmentData& offer);
  void OnContractButtonBeClick();

 private:
  static eng::Task<void> LoadImage(eng::Fresh<AdvertisingInvestmentItem> self, std::string path);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops loading
};

class AdvertisingInvestmentPopup : public BasePanel {
 public:
  ENG_COMPONENT(AdvertisingInvestmentPopup)
  eng::Transform* content = nullptr;  // "ScrollView/Viewport/Content"
  eng::Text* tipsText = nullptr;      // "TipView/Text"
  eng::Button* adButton = nullptr;    // "AdButton"
  eng::Button* closeButton = nullptr;  // "CloseButton"
  int32_t mapIndex = 0;        // 0-based list index of the map
  int32_t availableCount = 1;  // the map's unlocked boards, at least 1

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  eng::Task<void> SetData();
  void ClearData();
  void OnAdButtonBeClick();
  void AdFinish();
  void AdFailed() {}
  eng::Task<void> GuideFinish();
  void OnCloseButtonBeClick();
  void AdvertisingGuideShow();

 private:
  static eng::Task<void> Fill(eng::Fresh<AdvertisingInvestmentPopup> self);
  static eng::Task<void> Show(eng::Ref<AdvertisingInvestmentPopup> self, PanelParameterPtr param);
  // The advertising tutorial waits for this screen's next offer.
  bool TutorialAt() const;
  eng::Staleness builds_;
};

// Rebuilds the advertising screen for the map (1-based) when the screen has been created.
void RebuildAdvertisingPopupIfCreated(int32_t mapNumber);
void RegisterAdvertisingComponents();

}  // namespace game
