#include "economy/mission_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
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

bool MapUnlocked(int32_t mapIndex) {
  PlayerData* pd = progress::Player();
  if (!pd) return false;
  auto map = MapSystem::GetMapData(mapIndex, pd->mapDatas);
  return map && map->isUnlock;
}

}  // namespace

void MissionPopup::OnInit() {
  BasePanel::OnInit();
  missionData = CurrentMission();
  missionNameText = progress::ChildComponent<eng::Text>(this, "MissionNameFrame/MissionNameText");
  finishedNumText = progress::ChildComponent<eng::Text>(this, "MissionNumFrame/NumArea/FinishedNumText");
  targetNumText = progress::ChildComponent<eng::Text>(this, "MissionNumFrame/NumArea/TargetNumText");
  icon = progress::ChildComponent<eng::Image>(this, "VerticalFrame/Icon");
  rewardText = progress::ChildComponent<eng::Text>(this, "VerticalFrame/RewardText");
  goToBtn = progress::ChildComponent<eng::Button>(this, "GoToBtn");
  finishBtn = progress::ChildComponent<eng::Button>(this, "FinishButton");
  closeBtn = progress::ChildComponent<eng::Button>(this, "CloseBtn");
  eng::Ref<MissionPopup> self(this);
  if (goToBtn) goToBtn->onClick.AddListener([self] {
    if (self) self->OnGoToBtnBeClick();
  });
  if (finishBtn) finishBtn->onClick.AddListener([self] {
    if (self) self->OnFinishBtnBeClick();
  });
  if (closeBtn) closeBtn->onClick.AddListener([self] {
    if (self) self->OnCloseBtnBeClick();
  });
  EventService::Instance().Listen(Events::onCurrentMissionChange, this, "UpdatePopupShow", [self] {
    if (self) self->UpdatePopupShow();
  });
}

void MissionPopup::OnDestroy() {
  if (EventService::Exists()) EventService::Instance().RemoveEvent<>(Events::onCurrentMissionChange, this, "UpdatePopupShow");
}

void MissionPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdatePopupShow();
}

void MissionPopup::UpdatePopupShow() {
  // The server may have stored a new record since the last redraw.
  missionData = CurrentMission();
  if (!missionData) return;
  const MissionData& m = *missionData;
  if (missionNameText) missionNameText->text = m.name;
  std::string sprite;
  if (const auto* items = ConfigService::Instance().itemConfig.get())
    if (const auto* row = items->GetDataByID(m.rewardID)) sprite = row->bigSprite;
  // Every banknote gain redraws a running kind-1 mission; the icon loads only when it changes.
  if (sprite != iconPath_) {
    iconPath_ = sprite;
    ++iconVersion_;
    if (!sprite.empty() && icon && AssetService::Instance().loader())
      eng::FireAndForget(LoadIcon(eng::Ref<MissionPopup>(this), sprite, iconVersion_), "MissionPopup icon");
  }
  if (rewardText) rewardText->text = "x" + std::to_string(m.rewardNum);
  progress::SetShown(goToBtn, !m.isFinish);
  progress::SetShown(finishBtn, m.isFinish);
  if (finishedNumText) finishedNumText->text = (m.isFinish ? kDoneColor : kOpenColor) + m.finishedStr + "</color>";
  if (targetNumText) targetNumText->text = "/" + m.targetStr;
}

eng::Task<void> MissionPopup::LoadIcon(eng::Ref<MissionPopup> self, std::string spritePath, int version) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(spritePath);
  if (!self || self->iconVersion_ != version || !self->icon) co_return;
  self->icon->SetSprite(sprite);
  self->icon->SetNativeSize();
}

void MissionPopup::OnGoToBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  auto m = CurrentMission();
  if (!m || m->isFinish) return;
  eng::FireAndForget(GoTo(eng::Ref<MissionPopup>(this), m), "MissionPopup go-to");
}

eng::Task<void> MissionPopup::GoTo(eng::Ref<MissionPopup> self, std::shared_ptr<MissionData> m) {
  auto& ui = UISystem::Instance();
  auto perMap = [&](PanelType screen) -> std::pair<PanelType, PanelParameterPtr> {
    if (!MapUnlocked(m->targetMapIndex)) return {PanelType::MapPopup, nullptr};
    self->sceneParameter->mapIndex = m->targetMapIndex;
    return {screen, self->sceneParameter};
  };
  auto onCurrentMap = [&](PanelType screen) -> std::pair<PanelType, PanelParameterPtr> {
    self->sceneParameter->mapIndex = MainManager::Instance().currentMapIndex;
    return {screen, self->sceneParameter};
  };
  std::pair<PanelType, PanelParameterPtr> target;
  switch (m->type) {
    case 1: {
      auto p = std::make_shared<SponsorPopupParameter>();
      p->isCoolingTime = false;
      target = {PanelType::SponsorPopup, p};
      break;
    }
    case 2:
      target = perMap(PanelType::DevicePopup);
      break;
    case 3:
      target = onCurrentMap(PanelType::AdvertisingPopup);
      break;
    case 4:
      target = perMap(PanelType::EmployeePopup);
      break;
    case 5:
      target = onCurrentMap(PanelType::CultivatePopup);
      break;
    case 6:
      target = {m->targetIndex == 10 ? PanelType::LevelSelectPopup : PanelType::TouristChartPopup, nullptr};
      break;
    case 7:
      target = perMap(PanelType::AmbiencePopup);
      break;
    case 8:
      target = {PanelType::TouristChartPopup, nullptr};
      break;
    default:
      co_return;
  }
  co_await ui.OpenPanel(target.first, target.second);
}

void MissionPopup::OnFinishBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  // The record at the click, not the one drawn when the popup opened.
  auto m = CurrentMission();
  if (m && m->isFinish && m->type != 0) MainManager::Instance().GetMissionRewardAndSetNextMission();
}

void MissionPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
