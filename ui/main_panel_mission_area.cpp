#include "ui/main_panel_mission_area.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "economy/sponsor_system.h"
#include "park/map_system.h"

namespace game {

namespace {

std::shared_ptr<MissionData> CurrentMission() {
  PlayerData* pd = progress::Player();
  return pd ? pd->missionData : nullptr;
}

// A map outside the player's list counts as locked: the go-to then opens the map selection.
bool MapUnlocked(int32_t mapIndex) {
  PlayerData* pd = progress::Player();
  if (!pd) return false;
  auto map = MapSystem::GetMapData(mapIndex, pd->mapDatas);
  return map && map->isUnlock;
}

}  // namespace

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
  if (m.isFinish) return false;
  param = nullptr;
  auto onTargetMap = [&](PanelType perMap) {
    if (!MapUnlocked(m.targetMapIndex)) {
      screen = PanelType::MapPopup;
      return;
    }
    sceneParameter->mapIndex = m.targetMapIndex;
    screen = perMap;
    param = sceneParameter;
  };
  auto onCurrentMap = [&](PanelType perMap) {
    sceneParameter->mapIndex = MainManager::Instance().currentMapIndex;
    screen = perMap;
    param = sceneParameter;
  };
  switch (m.type) {
    case 1: {
      // Earning banknotes: the payout is offered without starting its cool-down.
      auto p = std::make_shared<SponsorPopupParameter>();
      p->isCoolingTime = false;
      screen = PanelType::SponsorPopup;
      param = p;
      return true;
    }
    case 2: onTargetMap(PanelType::DevicePopup); return true;
    case 3: onCurrentMap(PanelType::AdvertisingPopup); return true;
    case 4: onTargetMap(PanelType::EmployeePopup); return true;
    case 5: onCurrentMap(PanelType::CultivatePopup); return true;
    case 6: screen = m.targetIndex == 10 ? PanelType::LevelSelectPopup : PanelType::TouristChartPopup; return true;
    case 7: onTargetMap(PanelType::AmbiencePopup); return true;
    case 8: screen = PanelType::TouristChartPopup; return true;
    default: return false;
  }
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
