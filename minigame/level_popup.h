#pragma once
// The level screen over an open picture: the tip picture, the found counter, the prop strip that
// fills as props are found, exit, the hint list and the hint bought with a rewarded ad. Every find
// of the picture comes here: it is counted, recorded, flown into the strip and, with the last
// prop, completes the level and wins its special tourist.
#include <memory>
#include <string>

#include "app/base_panel.h"
#include "economy/progress_records.h"
#include "engine/math.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "park/tourist_get_popup.h"

namespace game {

// Carries the player's own level record from a level card to the level screen.
class LevelPanelParam : public PanelParameter {
 public:
  std::shared_ptr<QuickSpotLevelData> levelData = std::make_shared<QuickSpotLevelData>();
};

class LevelPopup final : public BasePanel {
 public:
  ENG_COMPONENT(LevelPopup)
  static constexpr const char* kItemPath = "Assets/HotUpdate/Prefabs/Popup/LevelPopup/QuickSpotItem.prefab";
  static constexpr const char* kFlyItemPath = "Assets/HotUpdate/Prefabs/QuickSpotLevel/FlyItem.prefab";
  static constexpr float kFlyTime = 0.5f;
  static constexpr int32_t kScrollFrom = 5;  // finds before this never move the strip
  static constexpr const char* kAdFailed = "请先看完广告";

  eng::Button* exitBtn = nullptr;     // "ExitBtn"
  eng::Button* tipPopupBtn = nullptr;  // "TipPopupBtn"
  eng::Button* adsTipBtn = nullptr;   // "AdsTipBtn"
  eng::Text* tipText = nullptr;       // "ObtainedBg/ObtainedText"
  eng::Transform* content = nullptr;  // "ScrollView/Viewport/Content"
  std::shared_ptr<LevelPanelParam> levelPanelParam;
  eng::Image* tip = nullptr;  // "TipFrame/Tip"
  eng::ScrollRect* scrollRect = nullptr;  // "ScrollView"
  std::shared_ptr<TouristGetPanelParameter> touristGetPanelParameter = std::make_shared<TouristGetPanelParameter>();

  // The screen object, once it has been opened (null before).
  static LevelPopup* Cached();

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  // Rebuilds the strip from the record (fire and forget).
  void UpdateShow(std::shared_ptr<QuickSpotLevelData> levelData);
  void UpdateText();
  // A find of the picture, with the world position of its green mark.
  void UpdateOnClick(std::shared_ptr<QuickSpotPropData> prop, eng::Vec3 position);
  void CleanItems();
  void SetRectPos(float value, bool isvertical);
  void OnExitBtnBeClick();
  void OnTipPopupBtnBeClick();
  void OnAdsTipBtnBeClick();
  void Finish();
  void Faild();

 private:
  static eng::Task<void> Rebuild(eng::Fresh<LevelPopup> self, std::shared_ptr<QuickSpotLevelData> levelData);
  static eng::Task<void> Find(eng::Ref<LevelPopup> self, std::shared_ptr<QuickSpotPropData> prop, eng::Vec3 position);
  static eng::Task<void> Complete(eng::Ref<LevelPopup> self, std::shared_ptr<QuickSpotLevelData> levelData);
  eng::Staleness builds_;
};

// One slot of the strip.
class QuickSpotItem final : public eng::Component {
 public:
  ENG_COMPONENT(QuickSpotItem)
  eng::Image* icon = nullptr;     // "Icon"
  eng::Text* itemText = nullptr;  // "ItemText"
  std::shared_ptr<QuickSpotPropData> propData;

  void Awake() override;
  void SetData(std::shared_ptr<QuickSpotPropData> prop);
  void UpdateShow();

 private:
  static eng::Task<void> LoadIcon(eng::Ref<QuickSpotItem> self, std::shared_ptr<QuickSpotPropData> prop);
};

// A found prop's icon on its way into the strip.
class FlyItem final : public eng::Component {
 public:
  ENG_COMPONENT(FlyItem)
  eng::Image* image = nullptr;
  std::shared_ptr<QuickSpotPropData> quickSpotPropDataFly;
  eng::Transform* contentStart = nullptr;
  int32_t count = 0;  // the found count when the flight started: it fills row count - 1

  void SetData(std::shared_ptr<QuickSpotPropData> prop, eng::Transform* content);
  void FlyTo(eng::Vec3 target, float seconds);
  void MoveFinish();

 private:
  static eng::Task<void> LoadIcon(eng::Ref<FlyItem> self, std::string path);
};

}  // namespace game
