#pragma once
// The training screens: the map's employees at their top level (those not yet all S first), the
// training popup that draws new grades for diamonds or gives all S for an ad, and the entry tip
// that shows an entry's crossing-speed gain next to it.
#include <array>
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
#include "park/map_list_screen.h"
#include "park/scene_tab.h"

namespace game {

class EmployeePopupParameter : public PanelParameter {
 public:
  std::shared_ptr<EmployeeData> employeeData = std::make_shared<EmployeeData>();
};

// What the row and the popup share: the four entry slots, bound to the entry ids "1001" to "1004".
struct EntrySlots {
  static constexpr std::array<const char*, 4> kIds = {"1001", "1002", "1003", "1004"};
  std::array<eng::Text*, 4> texts{};
  std::array<eng::Button*, 4> buttons{};
  std::string message;  // the last entry tip

  // Every entry of the record in order writes its slot: the entry's name and grade label in the
  // grade's colour. Ids without a slot are skipped.
  void Fill(const EmployeeData& e);
  // The entry's gain text for the record's last entry of that id; the previous message when the
  // record has none. Shown through the entry tip 1 unit above the button.
  void OnEntryBtnBeClick(const EmployeeData* e, eng::Transform* button, const std::string& id);
  static std::string GainText(int32_t gain) { return "过闸速度+" + std::to_string(gain) + "%"; }
};

class CultivateDetail : public eng::Component {
 public:
  ENG_COMPONENT(CultivateDetail)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/CultivatePopup/CultivateDetail.prefab";

  eng::Image* icon = nullptr;           // "Icon"
  eng::Text* nameText = nullptr;        // "NameText"
  eng::Text* postText = nullptr;        // "PostText"
  eng::GameObject* entryArea = nullptr;  // "EntryArea" with "EntryText1" to "EntryText4"
  eng::Button* cultivateBtn = nullptr;  // "CultivateBtn"
  eng::GameObject* ssssImage = nullptr;  // "SSSSImage"
  EntrySlots entries;
  std::shared_ptr<EmployeeData> EmployeeDetailData;
  std::shared_ptr<EmployeePopupParameter> employeePopupParameter = std::make_shared<EmployeePopupParameter>();

  void Awake() override;
  // Fills the row; the texts follow the picture's load. Not awaited by its callers.
  void SetData(std::shared_ptr<EmployeeData> record);
  void OnCultivateBtnBeClick();
  void OnEntryBtnBeClick(eng::Transform* button, const std::string& id);
  // "3号通道": digits here, where the employee screen writes the numeral.
  static std::string PostText(int32_t passagewayIndex) { return std::to_string(passagewayIndex) + "号通道"; }

 private:
  static eng::Task<void> Fill(eng::Fresh<CultivateDetail> self, std::shared_ptr<EmployeeData> record);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops filling
};

class CultivatePopup : public MapListScreen {
 public:
  ENG_COMPONENT(CultivatePopup)
  CultivatePopup()
      : MapListScreen(SceneTabType::Cultivate, Opening::OnSceneParameter,
                      {"MapScrollView/Viewport/Content", "CultivateScrollView/Viewport/Content", "CloseBtn"}) {}

  eng::RectTransform* mapContent = nullptr;        // the tabs' content
  eng::RectTransform* cultivateContent = nullptr;  // the rows' content
  std::vector<std::shared_ptr<EmployeeData>> employees;  // the shown rows, in order
  int32_t selectMapIndex = 1;

  void OnInit() override;
  // Redraws the rows of that very record.
  void SetCultivateContentData(const std::shared_ptr<EmployeeData>& record);
  void CleanMapItems() { ClearLandTabItems(); }
  void CleanEmployeeItems() { ClearPageData(); }
  // Rebuilds the tabs alone: one for each of the player's first maps, as many as the map table
  // has rows, with the current map selected. The argument is not read; nothing calls it.
  eng::Task<void> SetMapData(int32_t mapIndex);

  // Hired employees at their top level, in ascending numeric id: those not all S, then those
  // all S. The others are not listed.
  static std::vector<std::shared_ptr<EmployeeData>> RowOrder(std::vector<std::shared_ptr<EmployeeData>> list);
  // The rows' sort, as on the employee screen.
  static int32_t compartID(const std::shared_ptr<EmployeeData>& a, const std::shared_ptr<EmployeeData>& b);
  std::vector<CultivateDetail*> Rows() const { return RowsOf<CultivateDetail>(); }

 protected:
  void ChooseMap(int32_t mapNumber) override { selectMapIndex = mapNumber; }
  eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) override;

 private:
  static eng::Task<void> BuildTabs(eng::Ref<CultivatePopup> self, eng::Current current);
};

class CultivateSubPopup : public BasePanel {
 public:
  ENG_COMPONENT(CultivateSubPopup)
  static constexpr const char* kAdFailed = "未看完广告";

  eng::Image* icon = nullptr;                   // "ItemBG/Icon"
  eng::Text* nameText = nullptr;                // "ItemBG/NameText"
  eng::GameObject* entryArea = nullptr;         // "EntryArea" with "BG1/EntryText1" to "BG4/EntryText4"
  eng::GameObject* cultivateBtnArea = nullptr;  // "CultivateBtnArea"
  eng::Button* cultivateBtn = nullptr;          // "CultivateBtnArea/CultivateBtn"
  eng::Text* needDiamondText = nullptr;         // "CultivateBtnArea/NeedDiamondText"
  eng::Button* cultivateFullLevelBtn = nullptr;  // "CultivateFullLevelBtn"
  eng::GameObject* ssssImage = nullptr;         // "SSSSImage"
  eng::GameObject* tip = nullptr;               // "Tip"
  eng::Button* closeBtn = nullptr;              // "CloseBtn"
  int32_t needDiamondNum = 0;
  EntrySlots entries;
  std::shared_ptr<EmployeeData> EmployeeDetailData;

  void OnInit() override;
  // Shows, then draws the parameter's employee.
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow(std::shared_ptr<EmployeeData> record);
  // Trains for needDiamondNum diamonds; too few opens the diamonds-for-ads popup.
  void OnCultivateBtnBeClick();
  // All S for the ad; a failed ad shows a tip and changes nothing.
  void OnCultivateFullLevelBtnBeClick();
  void AdFinish();
  void AdFailed();
  // Red when the diamonds are fewer than the price, else black.
  void SetTextColor(eng::Text* text) const;
  void OnEntryBtnBeClick(eng::Transform* button, const std::string& id);
  void OnCloseButtonBeClick();

 private:
  void Redraw();
  static eng::Task<void> SetIcon(eng::Fresh<CultivateSubPopup> self, std::string path);
  eng::Staleness redraws_;
};

class EntryTipPopup : public BasePanel {
 public:
  ENG_COMPONENT(EntryTipPopup)
  eng::Text* text = nullptr;   // "Bg/Text"
  eng::Button* closeBtn = nullptr;  // "CloseBtn"
  eng::Transform* bg = nullptr;  // "Bg", moved to the tip's position

  void OnInit() override;
  // Also on a shown tip: the text and the position follow the parameter.
  void ShowPanel(const PanelParameterPtr& param) override;
};

void RegisterCultivateScreens();

}  // namespace game
