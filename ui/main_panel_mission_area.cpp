#include "ui/main_panel_mission_area.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/mission_popup.h"
#include "economy/progress_ui.h"
#include "economy/sponsor_system.h"
#include "park/map_system.h"

namespace game {


void MainPanelMissionArea::OnInit() {
  if (inited_) return;
  inited_ = true;
  missionData = CurrentMission();
  finishedSkeletonGo = progress::Child(this, "FinishedSkeleton");
  notFinishedSkeletonGo = progress::Child(this, "NotFinishedSkeleton");
  missionFrameSkeleton = progress::ChildComponent<eng::SkeletonGraphic>(this, "MissionFrameSkeleton");
  missionNameText = progress::ChildComponent<eng::Text>(this, "MissionNameText");
  finishedNumText = progress::ChildComponent<eng::Text>(this, "NumArea/FinishedNumText");
  targetNumText = progress::ChildComponent<eng::Text>(this, "NumArea/TargetNumText");
  finishMissionBtn = progress::ChildComponent<eng::Button>(this, "FinishButton");
  unFinishButton = progress::ChildComponent<eng::Button>(this, "UnFinishButton");
  missionPopupBtn = progress::ChildComponent<eng::Button>(this, "MissionPopupBtn");
  if (eng::Transform* t = transform()->Find("CompleteText")) completeText = t;
  eng::Ref<MainPanelMissionArea> self(this);
  if (finishMissionBtn) finishMissionBtn->onClick.AddListener([self] {
    if (self) self->MissionBtnBeClick();
  });
  if (unFinishButton) unFinishButton->onClick.AddListener([self] {
    if (self) self->UnMissionBtnBeClick();
  });
  if (missionPopupBtn) missionPopupBtn->onClick.AddListener([self] {
    if (self) self->OnMissionPopupBtnBeClick();
  });
  EventService::Instance().Listen(Events::onCurrentMissionChange, this, "UpdateShow", [self] {
    if (self) self->UpdateShow();
  });
}

void MainPanelMissionArea::OnDestroy() {
  if (inited_ && EventService::Exists())
    EventService::Instance().RemoveEvent<>(Events::onCurrentMissionChange, this, "UpdateShow");
}

void MainPanelMissionArea::UpdateShow() {
  // The network layer may have stored a new record since the strip was created.
  missionData = CurrentMission();
  if (!missionData || missionData->type == 0) {
    gameObject()->SetActive(false);
    return;
  }
  const MissionData& m = *missionData;
  progress::SetShown(missionNameText, true);
  if (missionNameText) missionNameText->text = m.name;
  const bool done = m.isFinish;
  progress::SetShown(finishedSkeletonGo, done);
  progress::SetShown(notFinishedSkeletonGo, !done);
  progress::SetShown(finishMissionBtn, done);
  progress::SetShown(unFinishButton, !done);
  if (completeText) completeText->gameObject()->SetActive(false);
  progress::SetShown(missionPopupBtn, true);
  progress::SetShown(finishedNumText, !done);
  progress::SetShown(targetNumText, !done);
  if (done) {
    StartFrame();
    return;
  }
  if (finishedNumText) finishedNumText->text = m.finishedStr;
  if (targetNumText) targetNumText->text = "/" + m.targetStr;
  StopFrame();
}

void MainPanelMissionArea::StartFrame() {
  if (!missionFrameSkeleton) return;
  auto& state = missionFrameSkeleton->animationState();
  state.ClearTrack(0);
  missionFrameSkeleton->skeleton().SetToSetupPose();
  state.Update(0);
  state.SetAnimation(0, kFrameAnimation, true);
}

void MainPanelMissionArea::StopFrame() {
  if (!missionFrameSkeleton) return;
  auto& state = missionFrameSkeleton->animationState();
  state.SetEmptyAnimation(0, 0.1f);
  state.ClearTrack(0);
  missionFrameSkeleton->skeleton().SetToSetupPose();
  state.Update(0);
}

void MainPanelMissionArea::MissionBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The record at the tap, not the one drawn last.
  auto m = CurrentMission();
  if (m && m->isFinish && m->type != 0) MainManager::Instance().GetMissionRewardAndSetNextMission();
}

void MainPanelMissionArea::OnMissionPopupBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::MissionPopup, nullptr);
}

bool MainPanelMissionArea::GoToTarget(const MissionData& m, PanelType& screen, PanelParameterPtr& param) {
  return MissionGoToTarget(m, sceneParameter, screen, param);
}

void MainPanelMissionArea::UnMissionBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  auto m = CurrentMission();
  if (!m) return;
  PanelType screen = PanelType::MainPanel;
  PanelParameterPtr param;
  if (!GoToTarget(*m, screen, param)) return;
  UISystem::Instance().OpenPanelDetached(screen, std::move(param));
}

}  // namespace game
