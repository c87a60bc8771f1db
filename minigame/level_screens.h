#pragma once
// The screens around the level screen: the level selection with its cards, the hint list and the
// reward screen that ends the level and walks the won tourists into the park.
#include <memory>
#include <string>

#include "app/base_panel.h"
#include "config/tables.h"
#include "economy/map_records.h"
#include "economy/progress_records.h"
#include "engine/camera.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "minigame/level_popup.h"
#include "park/tourist_get_popup.h"

namespace game {

class LevelSelectPopup final : public BasePanel {
 public:
  ENG_COMPONENT(LevelSelectPopup)
  eng::Transform* content = nullptr;  // "ScrollView/Viewport/Content"
  eng::Button* closeBtn = nullptr;    // "CloseBtn"

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateInitialPosition();
  void SetData();
  void CleanItems();
  void OnCloseBtnBeClick();

 private:
  static eng::Task<void> Build(eng::Fresh<LevelSelectPopup> self);
  eng::Staleness builds_;
};

// One level card: locked below its score, open with the found count, or completed.
class LevelSelectDetail final : public eng::Component {
 public:
  ENG_COMPONENT(LevelSelectDetail)
  eng::Image* bg = nullptr;
  eng::Text* levelName = nullptr;
  eng::Transform* completed = nullptr;
  eng::Transform* challengeArea = nullptr;
  eng::Text* progressText = nullptr;
  eng::Button* challengeBtn = nullptr;
  eng::Transform* scoreFrame = nullptr;
  eng::Text* scoreText = nullptr;
  const config::QuickspotConfigData* configData = nullptr;
  std::shared_ptr<QuickSpotLevelData> levelData;  // the player's record, or none
  std::shared_ptr<LevelPanelParam> levelPanelParam = std::make_shared<LevelPanelParam>();

  void Awake() override;
  void SetData(const config::QuickspotConfigData* row);
  void OnChallengeBtnBeClick();

 private:
  static eng::Task<void> LoadBg(eng::Ref<LevelSelectDetail> self, std::string path);
  static eng::Task<void> Challenge(eng::Ref<LevelSelectDetail> self, std::shared_ptr<QuickSpotLevelData> levelData);
};

class LevelTipPopup final : public BasePanel {
 public:
  ENG_COMPONENT(LevelTipPopup)
  static constexpr const char* kRowPath = "Assets/HotUpdate/Prefabs/Popup/LevelPopup/LevelTipDetail.prefab";
  eng::Button* closeBtn = nullptr;    // "CloseBtn"
  eng::Transform* content = nullptr;  // "ScrollView/Viewport/Content"

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void CleanItems();
  void OnCloseBtnBeClick();

 private:
  static eng::Task<void> Build(eng::Fresh<LevelTipPopup> self);
  eng::Staleness builds_;
};

// One row of the hint list: red for a hint, green for a find.
class LevelTipDetail final : public eng::Component {
 public:
  ENG_COMPONENT(LevelTipDetail)
  eng::Text* tipText = nullptr;
  eng::GameObject* greenHook = nullptr;
  eng::GameObject* redHook = nullptr;
  void Awake() override;
  void SetData(const std::shared_ptr<QuickSpotPropData>& prop);
};

// The won tourist: invisible until its icon is in place; confirming ends the level, glides the park
// camera to the entrance and sends three to five tourists of the type in, one a second.
class LevelGetItemPopup final : public TouristGetPopup {
 public:
  ENG_COMPONENT(LevelGetItemPopup)
  eng::Ref<eng::VirtualCamera> virtualCamera;
  bool flag = false;  // the icon and the name are in place

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void Update() override;
  void OnConfirmBtnBeClick();
  void OnMoveComplete();

 private:
  static eng::Task<void> Show(eng::Ref<LevelGetItemPopup> self, PanelParameterPtr param);
  // Not bound to the hidden screen: the tourists still come after it is gone.
  static eng::Task<void> ExecuteEveryFiveSeconds(eng::Ref<LevelGetItemPopup> self, std::shared_ptr<TourisData> data,
                                                 int32_t count);
};

}  // namespace game
