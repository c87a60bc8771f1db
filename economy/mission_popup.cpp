/*
 * Shows the player's current mission and works out which screen a go-to click should open. Both
 * the redraw and the clicks fetch the record afresh through CurrentMission, so a replaced record
 * is picked up without reopening the popup. Redraws come from ShowPanel and from the
 * mission-change event, which OnInit subscribes to and OnDestroy releases. Texts and buttons
 * change at once, while the reward icon arrives later through a coroutine that must check it is
 * still wanted.
 */
#include "economy/mission_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "economy/sponsor_popup.h"
#include "engine/alive.h"

namespace game {

namespace {

// A map outside the player's list counts as locked.
bool MapUnlocked(int32_t mapIndex) {
  PlayerData* pd = Player();
  if (!pd) return false;
  auto map = FindMapData(mapIndex, pd->mapDatas);
  return map && map->isUnlock;
}

}  // namespace

// Hands out shared ownership, so a caller's record stays alive even if the player's mission is
// replaced meanwhile.
std::shared_ptr<MissionData> CurrentMission() {
  PlayerData* pd = Player();
  return pd ? pd->missionData : nullptr;
}

// For a finished mission both outputs stay untouched; for an unknown kind param is cleared but
// screen keeps the caller's value. Use them only when the result is true.
bool MissionGoToTarget(const MissionData& m, const std::shared_ptr<SceneParameter>& sceneParameter, PanelType& screen,
                       PanelParameterPtr& param) {
  if (m.isFinish) return false;
  param = nullptr;
  auto onTargetMap = [&](PanelType perMap) {
    // On a locked map param stays null and sceneParameter keeps its old map index.
    if (!MapUnlocked(m.targetMapIndex)) {
      screen = PanelType::MapPopup;
      return;
    }
    // The caller's own object is changed and handed on as param, not a copy, so a later call with
    // the same object changes the index seen through an earlier param.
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
    // Kind 6 depends on its target: targetIndex 10 opens the level selection, any other value the
    // tourist chart.
    case 6: screen = m.targetIndex == 10 ? PanelType::LevelSelectPopup : PanelType::TouristChartPopup; return true;
    case 7: onTargetMap(PanelType::AmbiencePopup); return true;
    case 8: screen = PanelType::TouristChartPopup; return true;
    default: return false;
  }
}

void MissionPopup::OnInit() {
  BasePanel::OnInit();
  missionData = CurrentMission();
  missionNameText = Lookup<eng::Text>("MissionNameFrame/MissionNameText");
  finishedNumText = Lookup<eng::Text>("MissionNumFrame/NumArea/FinishedNumText");
  targetNumText = Lookup<eng::Text>("MissionNumFrame/NumArea/TargetNumText");
  icon = Lookup<eng::Image>("VerticalFrame/Icon");
  rewardText = Lookup<eng::Text>("VerticalFrame/RewardText");
  goToBtn = Lookup<eng::Button>("GoToBtn");
  finishBtn = Lookup<eng::Button>("FinishButton");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (goToBtn) goToBtn->onClick.AddListener(eng::WhileAlive(this, &MissionPopup::OnGoToBtnBeClick));
  if (finishBtn) finishBtn->onClick.AddListener(eng::WhileAlive(this, &MissionPopup::OnFinishBtnBeClick));
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &MissionPopup::OnCloseBtnBeClick));
  missionListener_ = EventService::Instance().Subscribe(Events::onCurrentMissionChange, this, "UpdatePopupShow",
                                                        eng::WhileAlive(this, &MissionPopup::UpdatePopupShow));
}

void MissionPopup::OnDestroy() { missionListener_.Reset(); }

void MissionPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdatePopupShow();
}

void MissionPopup::UpdatePopupShow() {
  // The server may have stored a new record since the last redraw.
  missionData = CurrentMission();
  // With no mission, the texts, buttons and icon of the last redraw stay as they are.
  if (!missionData) return;
  const MissionData& m = *missionData;
  if (missionNameText) missionNameText->text = m.name;
  std::string sprite;
  if (const auto* items = ConfigService::Instance().itemConfig.get())
    if (const auto* row = items->GetDataByID(m.rewardID)) sprite = row->bigSprite;
  // Every banknote gain redraws a running kind-1 mission; the icon loads only when it changes.
  if (sprite != iconPath_) {
    // Stored before the load starts, so redraws arriving during it don't request the same sprite
    // again.
    iconPath_ = sprite;
    // Renewed even when the new path is empty, so an older load still under way can't put its icon
    // on this mission.
    eng::Fresh<MissionPopup> self = iconLoads_.Renew(this);
    if (!sprite.empty() && icon && AssetService::Instance().loader())
      eng::FireAndForget(LoadIcon(std::move(self), sprite), "MissionPopup icon");
  }
  if (rewardText) rewardText->text = "x" + std::to_string(m.rewardNum);
  eng::Activate(goToBtn, !m.isFinish);
  eng::Activate(finishBtn, m.isFinish);
  // Only the finished part is coloured: an unfinished mission with finishedStr "3" and targetStr
  // "10" gives a "3" in kOpenColor, then a plain "/10".
  if (finishedNumText) finishedNumText->text = (m.isFinish ? kDoneColor : kOpenColor) + m.finishedStr + "</color>";
  if (targetNumText) targetNumText->text = "/" + m.targetStr;
}

// The path is taken by value because the coroutine can outlive the redraw that started it.
eng::Task<void> MissionPopup::LoadIcon(eng::Fresh<MissionPopup> self, std::string spritePath) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(spritePath);
  // The popup may be gone or redrawn with another icon after the wait, so self is tested before
  // any member is touched.
  if (!self || !self->icon) co_return;
  self->icon->SetSprite(sprite);
  // Must follow SetSprite, since the native size is taken from the sprite now set.
  self->icon->SetNativeSize();
}

void MissionPopup::OnGoToBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  auto m = CurrentMission();
  // Just a starting value; it is never opened, because every true result sets screen.
  PanelType screen = PanelType::MainPanel;
  PanelParameterPtr param;
  if (m && MissionGoToTarget(*m, sceneParameter, screen, param))
    UISystem::Instance().OpenPanelDetached(screen, std::move(param));
}

void MissionPopup::OnFinishBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The popup closes on every click, even when the check below refuses the claim.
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
