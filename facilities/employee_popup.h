#pragma once
// The employee screen: map tabs on top, then one row per employee of the chosen map (the next one
// to hire, then those that can still be upgraded, then the fully upgraded ones), and the hire
// confirmation that shows the employee large and glides the park camera to its gate.
#include <cstdint>
#include <memory>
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
#include "park/map_list_screen.h"
#include "park/scene_tab.h"

namespace game {

class EmployeePanelParameter : public PanelParameter {
 public:
  std::string id;
  int32_t mapIndex = 0;
  int32_t employeeIndex = 0;  // the employee's passagewayIndex
  int32_t selectMapIndex = 0;
};

class EmployeeDetail : public eng::Component {
 public:
  ENG_COMPONENT(EmployeeDetail)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/EmployeePopup/EmployeeDetail.prefab";
  static constexpr const char* kLevelArt = "Assets/HotUpdate/Arts/Popup/TouristChartPopup/Level.png";
  static constexpr const char* kLevelFullArt = "Assets/HotUpdate/Arts/Popup/TouristChartPopup/LevelFull.png";

  eng::Image* icon = nullptr;                     // "Icon"
  eng::SkeletonGraphic* skeletonGraphic = nullptr;  // "Icon/SkeletonGraphic", hidden until an upgrade
  eng::Text* nameText = nullptr;                  // "NameText"
  eng::Image* levelIcon = nullptr;                // "LevelIcon"
  eng::Text* levelText = nullptr;                 // "LevelIcon/LevelText"
  eng::Text* postText = nullptr;                  // "PostText"
  eng::Text* gateSpeedText = nullptr;             // "GateSpeedText"
  eng::GameObject* unlockArea = nullptr;          // "UnlockArea"
  eng::Text* needScoreText = nullptr;             // "UnlockArea/NeedScoreText"
  eng::Button* unlockGreyImage = nullptr;         // "UnlockArea/UnlockGreyImage"
  eng::Button* unlockBtn = nullptr;               // "UnlockArea/UnlockBtn"
  eng::GameObject* upgradeArea = nullptr;         // "UpgradeArea"
  eng::Text* needDiamondText = nullptr;           // "UpgradeArea/NeedDiamondText"
  eng::Button* upgradeBtn = nullptr;              // "UpgradeArea/UpgradeBtn"

  std::shared_ptr<EmployeeData> EmployeeDetailData;
  int32_t selectMapIndex = 0;
  std::shared_ptr<EmployeePanelParameter> employeePanelParameter = std::make_shared<EmployeePanelParameter>();
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

  void Awake() override;
  // Fills the row; the texts follow the picture's load. A later call supersedes an earlier one.
  eng::Task<void> SetData(std::shared_ptr<EmployeeData> record, int32_t selectedMapIndex);
  // Redraws the upgrade price of a hired employee below its top level; nothing otherwise.
  void UpdateNeedDiamondTextColor();

  void OnUnlockBtnBeClick();
  void OnUpgradeBtnBeClick();
  void OnUnlockGreyImage();

  // ---- the row's texts
  // "一" to "九" for 1 to 9, "null" for any other number.
  static std::string ConvertNumbersToChinese(int32_t n);
  static std::string PostText(int32_t passagewayIndex) { return ConvertNumbersToChinese(passagewayIndex) + "号通道"; }
  static std::string NeedScoreText(int32_t score) { return "需" + std::to_string(score) + "评分"; }
  static std::string PriceText(int32_t price, int32_t diamonds);

 private:
  static eng::Task<void> Fill(eng::Fresh<EmployeeDetail> self, std::shared_ptr<EmployeeData> record);
  static eng::Task<void> OpenHire(eng::Ref<EmployeeDetail> self);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops filling
};

class EmployeePopup : public MapListScreen {
 public:
  ENG_COMPONENT(EmployeePopup)
  EmployeePopup()
      : MapListScreen(SceneTabType::Employee, Opening::OnSceneParameter,
                      {"MainArea/MapScrollView/Viewport/Content", "MainArea/EmployeeScrollView/Viewport/Content",
                       "MainArea/CloseBtn"}) {}

  eng::RectTransform* mapContent = nullptr;       // the tabs' content
  eng::RectTransform* employeeContent = nullptr;  // the rows' content
  // The shown map's employees in row order (ascending numeric id); the player's list keeps its
  // order, which the hire rule addresses by gate.
  std::vector<std::shared_ptr<EmployeeData>> employees;
  int32_t selectMapIndex = 1;

  // Finds the controls and recolours the prices on every diamond change for the panel's life.
  void OnInit() override;
  void CleanMapItems() { ClearLandTabItems(); }
  void CleanEmployeeItems() { ClearPageData(); }
  void UpdateItemColor();
  void EmploeyyGuideShow();

  // The rows' order: the one employee to hire next (the first not hired), then the hired ones
  // below their top level from the highest id down, then those at their top level from the
  // lowest id up. The list is ordered by compartID first.
  static std::vector<std::shared_ptr<EmployeeData>> RowOrder(std::vector<std::shared_ptr<EmployeeData>> list);
  // Negative, zero or positive as a's numeric id is below, equal to or above b's (no difference
  // is taken, so large ids cannot overflow); an id that is not a number sorts after every
  // numeric one, and a missing record last.
  static int32_t compartID(const std::shared_ptr<EmployeeData>& a, const std::shared_ptr<EmployeeData>& b);
  static bool IdLess(const std::shared_ptr<EmployeeData>& a, const std::shared_ptr<EmployeeData>& b) {
    return compartID(a, b) < 0;
  }

  std::vector<EmployeeDetail*> Rows() const { return RowsOf<EmployeeDetail>(); }

 protected:
  void ChooseMap(int32_t mapNumber) override { selectMapIndex = mapNumber; }
  // One row per employee in row order, each drawn before the next is spawned.
  eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) override;
  void AfterShow() override { EmploeyyGuideShow(); }

 private:
  eng::Subscription colorListener_;
};

class EmployeeGetPopup : public BasePanel {
 public:
  ENG_COMPONENT(EmployeeGetPopup)
  static constexpr float kCameraTime = 0.5f;

  eng::Text* nameText = nullptr;     // "NameText"
  eng::Image* icon = nullptr;        // "Icon"
  eng::Button* confirmBtn = nullptr;  // "ConfirmBtn"
  eng::GameObject* virtualCamera = nullptr;  // the scene object "VirtualCamera"
  std::string employeeId;
  int32_t mapIndex = 0;
  int32_t employeeIndex = 0;
  int32_t selectMapIndex = 0;

  void OnInit() override;
  // With an EmployeePanelParameter: the employee's name and large picture, then "GetItemPopup";
  // then shows, then the tutorial's receiver.
  void ShowPanel(const PanelParameterPtr& param) override;
  eng::Task<void> UpdateShow(std::string id);
  // Hides both screens and hires. The camera glides to the hired employee's gate only when that
  // gate's map is the one shown; a refused hire (a second tap, a score that no longer reaches)
  // changes nothing more.
  void OnConfirmBtnBeClick();
  void PlayAnimation();
  void EmploeyyGuideShow();

 private:
  static eng::Task<void> ShowSequence(eng::Ref<EmployeeGetPopup> self, PanelParameterPtr param);
};

// A map's name as a row with a button; no screen creates it.
class EmployeeLand : public eng::Component {
 public:
  ENG_COMPONENT(EmployeeLand)
  int32_t index = 0;
  eng::Button* landButton = nullptr;  // "Button"
  eng::Text* landName = nullptr;      // "LandText"

  void Awake() override;
  // The map table's SceneName of the row whose id is the map index; empty for no such row.
  void SetData(int32_t mapIndex);
  void OnLandButtonBeClick() {}
};

// The components of the employee screens, by their template names.
void RegisterEmployeeScreens();

}  // namespace game
