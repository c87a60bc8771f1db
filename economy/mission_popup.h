#pragma once
#include <memory>
#include <string>

#include "app/base_panel.h"
#include "economy/progress_records.h"
#include "economy/scene_parameter.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

// The player's current mission record, or null.
std::shared_ptr<MissionData> CurrentMission();

// Where an unfinished mission's go-to leads: the screen of its kind and the parameter to open it
// with (sceneParameter is set to the map shown). Per-map kinds on a map that is locked, or that the
// player does not have, lead to the map selection. False for a finished mission or an unknown kind.
bool MissionGoToTarget(const MissionData& m, const std::shared_ptr<SceneParameter>& sceneParameter, PanelType& screen,
                       PanelParameterPtr& param);

// The current main-line mission: its name, progress and reward, a button to the screen where it
// is done and one that claims it. It always shows the player's current mission record, even
// after the record has been replaced.
class MissionPopup : public BasePanel {
 public:
  ENG_COMPONENT(MissionPopup)
  static constexpr const char* kDoneColor = "<color=#63AD3A>";
  static constexpr const char* kOpenColor = "<color=#C85D5D>";

  // Finds the children and redraws on every mission change, shown or not.
  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  // Texts and buttons at once; the reward icon when its sprite has loaded.
  void UpdatePopupShow();
  void OnGoToBtnBeClick();
  // Claims only a finished mission of a real kind, as the record stands at the click.
  void OnFinishBtnBeClick();
  void OnCloseBtnBeClick();
  void OnDestroy() override;

  eng::Text* missionNameText = nullptr;  // "MissionNameFrame/MissionNameText"
  eng::Text* finishedNumText = nullptr;  // "MissionNumFrame/NumArea/FinishedNumText"
  eng::Text* targetNumText = nullptr;    // "MissionNumFrame/NumArea/TargetNumText"
  eng::Image* icon = nullptr;            // "VerticalFrame/Icon"
  eng::Text* rewardText = nullptr;       // "VerticalFrame/RewardText"
  eng::Button* goToBtn = nullptr;        // "GoToBtn"
  eng::Button* finishBtn = nullptr;      // "FinishButton"
  eng::Button* closeBtn = nullptr;       // "CloseBtn"
  std::shared_ptr<MissionData> missionData;  // the record drawn last
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

 private:
  static eng::Task<void> LoadIcon(eng::Fresh<MissionPopup> self, std::string spritePath);
  eng::Staleness iconLoads_;  // an icon arriving after a newer redraw is dropped
  std::string iconPath_;  // the icon asked for last
  eng::Subscription missionListener_;
};

}  // namespace game
