/*
 * Draws the current mission as a strip and turns button taps into a claim, a jump to another
 * screen or the mission popup. OnInit finds the controls and ties UpdateShow to the mission-change
 * event, but does not call it. UpdateShow picks the finished or unfinished look and starts or
 * stops the frame animation to match. The claim and go-to handlers fetch the mission again instead
 * of using missionData, so they act on the record as it is at the tap.
 */
#include "ui/main_panel_mission_area.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/mission_popup.h"
#include "economy/progress_ui.h"
#include "engine/alive.h"
#include "park/map_system.h"

namespace game {


void MainPanelMissionArea::OnInit() {
  // A second run would add the click listeners again, and one tap would then call its handler
  // twice.
  if (inited_) return;
  inited_ = true;
  missionData = CurrentMission();
  finishedSkeletonGo = Lookup<eng::GameObject>("FinishedSkeleton");
  notFinishedSkeletonGo = Lookup<eng::GameObject>("NotFinishedSkeleton");
  missionFrameSkeleton = Lookup<eng::SkeletonGraphic>("MissionFrameSkeleton");
  missionNameText = Lookup<eng::Text>("MissionNameText");
  finishedNumText = Lookup<eng::Text>("NumArea/FinishedNumText");
  targetNumText = Lookup<eng::Text>("NumArea/TargetNumText");
  finishMissionBtn = Lookup<eng::Button>("FinishButton");
  unFinishButton = Lookup<eng::Button>("UnFinishButton");
  missionPopupBtn = Lookup<eng::Button>("MissionPopupBtn");
  if (eng::Transform* t = Lookup<eng::Transform>("CompleteText")) completeText = t;
  if (finishMissionBtn) finishMissionBtn->onClick.AddListener(
      eng::WhileAlive(this, &MainPanelMissionArea::MissionBtnBeClick));
  if (unFinishButton) unFinishButton->onClick.AddListener(
      eng::WhileAlive(this, &MainPanelMissionArea::UnMissionBtnBeClick));
  if (missionPopupBtn) missionPopupBtn->onClick.AddListener(
      eng::WhileAlive(this, &MainPanelMissionArea::OnMissionPopupBtnBeClick));
  missionListener_ = EventService::Instance().Subscribe(Events::onCurrentMissionChange, this, "UpdateShow",
                                                        eng::WhileAlive(this, &MainPanelMissionArea::UpdateShow));
}

void MainPanelMissionArea::OnDestroy() { missionListener_.Reset(); }

void MainPanelMissionArea::UpdateShow() {
  // The network layer may have stored a new record since the strip was created.
  missionData = CurrentMission();
  // Type 0 counts as no mission, just like a null record.
  if (!missionData || missionData->type == 0) {
    gameObject()->SetActive(false);
    return;
  }
  const MissionData& m = *missionData;
  eng::Activate(missionNameText, true);
  if (missionNameText) missionNameText->text = m.name;
  // This one flag splits the controls into two exclusive sets: when it is true the claim button
  // shows, and the go-to button and both number labels are hidden.
  const bool done = m.isFinish;
  eng::Activate(finishedSkeletonGo, done);
  eng::Activate(notFinishedSkeletonGo, !done);
  eng::Activate(finishMissionBtn, done);
  eng::Activate(unFinishButton, !done);
  if (completeText) completeText->gameObject()->SetActive(false);
  eng::Activate(missionPopupBtn, true);
  eng::Activate(finishedNumText, !done);
  eng::Activate(targetNumText, !done);
  if (done) {
    StartFrame();
    return;
  }
  if (finishedNumText) finishedNumText->text = m.finishedStr;
  // The slash is part of the target label: "3" and "10" are shown as "3" and "/10".
  if (targetNumText) targetNumText->text = "/" + m.targetStr;
  StopFrame();
}

void MainPanelMissionArea::StartFrame() {
  if (!missionFrameSkeleton) return;
  auto& state = missionFrameSkeleton->animationState();
  // Both the track and the pose are reset, so the loop starts from the setup pose and not from
  // wherever an earlier run left it. Each redraw of a finished mission therefore restarts the
  // loop.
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
  // The button may still show a finished mission after the record has moved on; this test then
  // drops the claim.
  if (m && m->isFinish && m->type != 0) MainManager::Instance().GetMissionRewardAndSetNextMission();
}

void MainPanelMissionArea::OnMissionPopupBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::MissionPopup, nullptr);
}

bool MainPanelMissionArea::GoToTarget(const MissionData& m, PanelType& screen, PanelParameterPtr& param) {
  // The strip lends its own sceneParameter to the shared lookup, so the same object serves every
  // tap.
  return MissionGoToTarget(m, sceneParameter, screen, param);
}

void MainPanelMissionArea::UnMissionBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  auto m = CurrentMission();
  if (!m) return;
  PanelType screen = PanelType::MainPanel;
  PanelParameterPtr param;
  // On false nothing opens, and the starting value of screen is never used.
  if (!GoToTarget(*m, screen, param)) return;
  UISystem::Instance().OpenPanelDetached(screen, std::move(param));
}

}  // namespace game
