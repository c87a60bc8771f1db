#pragma once
// The main screen's strip of the current mission: its name and progress, a claim button with a
// looping frame once it is done, a go-to button to the screen where it is advanced, and a button
// to the mission screen.
#include <memory>

#include "economy/progress_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/subscription.h"
#include "engine/ui.h"

namespace game {

class MainPanelMissionArea : public eng::Component {
 public:
  ENG_COMPONENT(MainPanelMissionArea)
  static constexpr const char* kFrameAnimation = "animation";

  eng::GameObject* finishedSkeletonGo = nullptr;        // "FinishedSkeleton"
  eng::GameObject* notFinishedSkeletonGo = nullptr;     // "NotFinishedSkeleton"
  eng::SkeletonGraphic* missionFrameSkeleton = nullptr;  // "MissionFrameSkeleton"
  eng::Text* missionNameText = nullptr;                 // "MissionNameText"
  eng::Text* finishedNumText = nullptr;                 // "NumArea/FinishedNumText"
  eng::Text* targetNumText = nullptr;                   // "NumArea/TargetNumText"
  std::shared_ptr<MissionData> missionData;             // the record drawn last
  eng::Button* finishMissionBtn = nullptr;              // "FinishButton" (claim)
  eng::Button* unFinishButton = nullptr;                // "UnFinishButton" (go-to)
  eng::Button* missionPopupBtn = nullptr;               // "MissionPopupBtn"
  eng::Transform* completeText = nullptr;               // "CompleteText"
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();

  // Called by the main screen when it is created: the record, the controls, the three buttons,
  // then the redraw on every mission change.
  void OnInit();
  void OnDestroy() override;
  // Hidden as a whole once every mission is done; otherwise the finished or the unfinished look.
  void UpdateShow();
  // Claim: only a finished mission of a real kind is claimed; anything else only clicks.
  void MissionBtnBeClick();
  // Go-to: the screen where an unfinished mission is advanced.
  void UnMissionBtnBeClick();
  void OnMissionPopupBtnBeClick();

  // The screen the go-to of a mission opens and its parameter (null for none). False for a
  // finished mission and for kinds that open nothing.
  bool GoToTarget(const MissionData& m, PanelType& screen, PanelParameterPtr& param);

 private:
  void StartFrame();
  void StopFrame();
  bool inited_ = false;
  eng::Subscription missionListener_;
};

}  // namespace game
