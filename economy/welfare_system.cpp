#include "economy/welfare_system.h"

#include <cstring>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/countdown.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/time.h"
#include "tutorial/guide_system.h"

namespace game {

namespace {

WelfarePopupData* Record() {
  PlayerData* pd = Player();
  return pd ? pd->welfarePopupData.get() : nullptr;
}

WelfarePopup* ShownPopup() {
  if (!UISystem::Exists()) return nullptr;
  return dynamic_cast<WelfarePopup*>(UISystem::Instance().CachedShown(PanelType::WelfarePopup));
}

void Raise(const char* name) { EventService::Instance().CallEvent(name); }

}  // namespace

// ------------------------------------------------------------------ WelfareSystem

void WelfareSystem::InitSystem() {
  welfareConfig = ConfigService::Instance().welfareConfig.get();
  incomeTime = gateTime = 0;
  incomeFlag = gateFlag = false;
  initialised = true;
}

const config::WelfareConfigData* WelfareSystem::FirstRow() const {
  const auto* t = welfareConfig ? welfareConfig : ConfigService::Instance().welfareConfig.get();
  return t && !t->GetDataList().empty() ? &t->GetDataList().front() : nullptr;
}

bool WelfareSystem::Tick(int32_t& seconds, float& accumulator, bool& flag, float dt) {
  if (seconds <= 0) return false;
  if (!eng::Countdown::Every(accumulator, dt, 1.0f, eng::Reach::Past)) return false;
  if (seconds >= kAdOfferBelow) flag = true;
  seconds -= 1;
  return true;
}

void WelfareSystem::OnUpdate() {
  WelfarePopupData* r = Record();
  if (!r) return;
  const float dt = eng::Time::deltaTime();
  // Everything after the count itself happens on a tick only, so an idle boost raises nothing
  // (an upload per frame in server mode otherwise).
  if (Tick(r->incomeDoubleSecond, incomeTime, incomeFlag, dt)) {
    if (WelfarePopup* p = ShownPopup()) p->UpdateIncomeDoubleTextAndBtn();
    if (incomeFlag) {
      incomeFlag = false;
      if (r->incomeDoubleSecond < kAdOfferBelow) Raise(Events::CallWelfareRedDotUpdate);
    }
    if (r->incomeDoubleSecond <= 0) Raise(Events::onWelfareInfoChange);
  }
  if (Tick(r->gateAccelerateSecond, gateTime, gateFlag, dt)) {
    if (WelfarePopup* p = ShownPopup()) p->UpdateGateAccelerateTextAndBtn();
    if (gateFlag) {
      gateFlag = false;
      if (r->gateAccelerateSecond < kAdOfferBelow) Raise(Events::CallWelfareRedDotUpdate);
    }
    if (r->gateAccelerateSecond <= 0) Raise(Events::onWelfareInfoChange);
  }
}

bool WelfareSystem::RedDotShown() const {
  const WelfarePopupData* r = Record();
  if (!r) return false;
  if (r->incomeDoubleSecond < kAdOfferBelow || r->gateAccelerateSecond < kAdOfferBelow) return true;
  const auto* row = FirstRow();
  if (!row) return false;
  for (int i = 0; i < 3; ++i)
    if (progress::MilestoneStatus(*r, i) == 0 && r->adsRewardCount >= progress::MilestoneThreshold(*row, i)) return true;
  return false;
}

// ------------------------------------------------------------------ WelfarePopup

void WelfarePopup::OnInit() {
  BasePanel::OnInit();
  doubleRemainingTimeText = Lookup<eng::Text>("IncomeDoubleBg/DoubleRemainingTimeText");
  incomeDoubleAdsBtn = Lookup<eng::Button>("IncomeDoubleBg/IncomeDoubleAdsBtn");
  accelerateRemainingTimeText = Lookup<eng::Text>("GateAccelerateBg/AccelerateRemainingTimeText");
  gateAccelerateAdsBtn = Lookup<eng::Button>("GateAccelerateBg/GateAccelerateAdsBtn");
  for (int i = 0; i < 3; ++i) milestones[static_cast<size_t>(i)].Find(this, progress::kMilestoneOrdinals[i]);
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (incomeDoubleAdsBtn) incomeDoubleAdsBtn->onClick.AddListener(
      eng::WhileAlive(this, &WelfarePopup::OnIncomeDoubleAdsBtnBeClick));
  if (gateAccelerateAdsBtn) gateAccelerateAdsBtn->onClick.AddListener(
      eng::WhileAlive(this, &WelfarePopup::OnGateAccelerateAdsBtnBeClick));
  for (int i = 0; i < 3; ++i)
    if (eng::Button* b = milestones[static_cast<size_t>(i)].receiveBtn) b->onClick.AddListener(
        eng::WhileAlive(this, &WelfarePopup::TakeMilestone, i));
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &WelfarePopup::OnCloseBtnBeClick));
}

void WelfarePopup::ShowPanel(const PanelParameterPtr& param) {
  UpdateShow();
  BasePanel::ShowPanel(param);
  WelfareGuideShow();
}

bool WelfarePopup::TutorialPending(bool handOffFlag) {
  PlayerData* pd = Player();
  return handOffFlag && pd && pd->guideData && pd->guideData->welfareSystemGuide == 2;
}

void WelfarePopup::WelfareGuideShow() {
  ReceiveGuideStep(&GuideData::welfareSystemGuide, {{&GuideSystem::Instance().welfareGuide2Flag, kGuide2Prefab}}, true,
                   false, "WelfarePopup.WelfareGuideShow");
}

void WelfarePopup::GateAccelerateGudie() {
  WelfarePopupData* r = Record();
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  GuideSystem::Instance().welfareGuideFlag = false;
  r->adsRewardCount = progress::SaturatingAdd(r->adsRewardCount, 1);
  r->gateAccelerateSecond = progress::SaturatingAdd(r->gateAccelerateSecond, WelfareSystem::kSecondsPerAd);
  HidePanel();
  Raise(Events::onWelfareInfoChange);
  eng::FireAndForget(SpawnGuideStep(kGuide3Prefab, true), "WelfarePopup.GateAccelerateGudie");
}

void WelfarePopup::UpdateShow() {
  UpdateIncomeDoubleTextAndBtn();
  UpdateGateAccelerateTextAndBtn();
  UpdateMilestones();
  if (const auto* row = WelfareSystem::Instance().FirstRow())
    for (int i = 0; i < 3; ++i)
      if (eng::Text* t = milestones[static_cast<size_t>(i)].rewardText)
        t->text = "x" + std::to_string(progress::MilestoneReward(*row, i));
}

void WelfarePopup::UpdateBoostRow(int32_t seconds, eng::Text* text, eng::Button* adBtn) {
  if (seconds <= 0) {
    eng::Activate(text, false);
    eng::Activate(adBtn, true);
    return;
  }
  eng::Activate(text, true);
  // What is left is exactly the stored seconds: the span to now + seconds.
  const int64_t leftMs = static_cast<int64_t>(seconds) * 1000;
  if (text) {
    char buf[16];
    progress::FormatMinutesSeconds(leftMs, buf);
    if (text->text != buf) text->text.assign(buf, std::strlen(buf));
  }
  eng::Activate(adBtn, seconds < WelfareSystem::kAdOfferBelow);
}

void WelfarePopup::UpdateIncomeDoubleTextAndBtn() {
  if (const WelfarePopupData* r = Record()) UpdateBoostRow(r->incomeDoubleSecond, doubleRemainingTimeText, incomeDoubleAdsBtn);
}

void WelfarePopup::UpdateGateAccelerateTextAndBtn() {
  if (const WelfarePopupData* r = Record())
    UpdateBoostRow(r->gateAccelerateSecond, accelerateRemainingTimeText, gateAccelerateAdsBtn);
}

void WelfarePopup::RefreshMilestone(int i) {
  const WelfarePopupData* r = Record();
  const auto* row = WelfareSystem::Instance().FirstRow();
  if (!r || !row) return;
  milestones[static_cast<size_t>(i)].Refresh(r->adsRewardCount, progress::MilestoneThreshold(*row, i),
                                             progress::MilestoneStatus(*r, i));
}

void WelfarePopup::UpdateMilestones() {
  for (int i = 0; i < 3; ++i) RefreshMilestone(i);
}

void WelfarePopup::OnIncomeDoubleAdsBtnBeClick() { Ad(true); }
void WelfarePopup::OnGateAccelerateAdsBtnBeClick() {
  if (TutorialPending(GuideSystem::Instance().welfareGuideFlag)) {
    AudioService::Instance().PlayDetached("UIButtonClick");
    GateAccelerateGudie();
    return;
  }
  Ad(false);
}

void WelfarePopup::Ad(bool income) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  const WelfarePopupData* r = Record();
  if (!r) return;
  // The button hides from 50 minutes up; a click then buys nothing.
  if ((income ? r->incomeDoubleSecond : r->gateAccelerateSecond) >= WelfareSystem::kAdOfferBelow) return;
  AdSystem::Instance().PlayAdFor(AdType::WelfarePopup, this, &WelfarePopup::Granted, &WelfarePopup::AdFailed, income);
}

void WelfarePopup::Granted(bool income) {
  WelfarePopupData* r = Record();
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  r->adsRewardCount = progress::SaturatingAdd(r->adsRewardCount, 1);
  int32_t& seconds = income ? r->incomeDoubleSecond : r->gateAccelerateSecond;
  seconds = progress::SaturatingAdd(seconds, WelfareSystem::kSecondsPerAd);
  if (income)
    UpdateIncomeDoubleTextAndBtn();
  else
    UpdateGateAccelerateTextAndBtn();
  UpdateMilestones();
  Raise(Events::onWelfareInfoChange);
  eng::Text* left = income ? doubleRemainingTimeText : accelerateRemainingTimeText;
  eng::Button* btn = income ? incomeDoubleAdsBtn : gateAccelerateAdsBtn;
  CommonManager::Instance().ShowBgTips(std::string(income ? kIncomeTip : kGateTip) + (left ? left->text : std::string()),
                                       progress::WorldOf(btn, this, {-3.1f, 2, 0}));
  Raise(Events::CallWelfareRedDotUpdate);
}

void WelfarePopup::AdFailed(bool income) {
  eng::Button* btn = income ? incomeDoubleAdsBtn : gateAccelerateAdsBtn;
  CommonManager::Instance().ShowTips(kAdFailedTip, progress::WorldOf(btn, this, {0, 200, 0}));
}

void WelfarePopup::TakeMilestone(int i) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  WelfarePopupData* r = Record();
  const auto* row = WelfareSystem::Instance().FirstRow();
  if (!r || !row) return;
  int32_t& status = progress::MilestoneStatus(*r, i);
  if (status != 0 || r->adsRewardCount < progress::MilestoneThreshold(*row, i)) return;
  status = 1;
  RefreshMilestone(i);
  MainManager::Instance().AddItem("1001", progress::MilestoneReward(*row, i));
  Raise(Events::onWelfareInfoChange);
  Raise(Events::CallWelfareRedDotUpdate);
  HidePanel();
  progress::FlyFromMainPanel(PropItemType::Diamond, {0, -3, 0});
}

void WelfarePopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
