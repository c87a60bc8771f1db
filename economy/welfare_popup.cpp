/*
 * Drives the panel where two boosts are extended by watching ads and three rewards are claimed for
 * the number of ads taken. OnInit binds widgets and clicks, and ShowPanel fills them from the
 * player's record. A boost click goes through Ad, whose result arrives in Granted or AdFailed with
 * the same income flag; Granted writes the record, redraws the row and raises the events. Handlers
 * fetch the record afresh instead of keeping a copy, so what they test is the stored state.
 */
#include "economy/welfare_popup.h"

#include <cstring>

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "economy/player_data.h"
#include "economy/welfare_system.h"
#include "engine/alive.h"

namespace game {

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
  // The index is copied into the callback here, so each button keeps its own milestone after the
  // loop ends.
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

void WelfarePopup::WelfareGuideShow() { GuideHooks::Tell(GuideCue::WelfareShown); }

// This grant bypasses Ad and its 3000 s limit, yet it raises adsRewardCount, so it counts toward
// the milestones like a watched ad. No row is redrawn because the panel hides; the next ShowPanel
// runs UpdateShow.
void WelfarePopup::GateAccelerateGudie() {
  WelfarePopupData* r = WelfareSystem::Record();
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  GuideHooks::Tell(GuideCue::WelfareBoostTaken);
  r->adsRewardCount = progress::SaturatingAdd(r->adsRewardCount, 1);
  r->gateAccelerateSecond = progress::SaturatingAdd(r->gateAccelerateSecond, WelfareSystem::kSecondsPerAd);
  HidePanel();
  EventService::Instance().CallEvent(Events::onWelfareInfoChange);
  GuideHooks::Tell(GuideCue::WelfareBoostGranted);
}

void WelfarePopup::UpdateShow() {
  UpdateIncomeDoubleTextAndBtn();
  UpdateGateAccelerateTextAndBtn();
  UpdateMilestones();
  // The reward labels depend on the config row alone, so they are set on this full refresh and not
  // in UpdateMilestones, which also runs after each granted ad.
  if (const auto* row = WelfareSystem::Instance().FirstRow())
    for (int i = 0; i < 3; ++i)
      if (eng::Text* t = milestones[static_cast<size_t>(i)].rewardText)
        t->text = "x" + std::to_string(progress::MilestoneReward(*row, i));
}

// Three cases: at 0 only the ad button shows; from 1 to 2999 s both show, so a running boost can
// be extended; from 3000 s only the time shows.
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
    // Assigned only on a change, so refreshing the same second again leaves the text object
    // untouched.
    if (text->text != buf) text->text.assign(buf, std::strlen(buf));
  }
  eng::Activate(adBtn, seconds < WelfareSystem::kAdOfferBelow);
}

void WelfarePopup::UpdateIncomeDoubleTextAndBtn() {
  if (const WelfarePopupData* r = WelfareSystem::Record()) UpdateBoostRow(r->incomeDoubleSecond, doubleRemainingTimeText, incomeDoubleAdsBtn);
}

void WelfarePopup::UpdateGateAccelerateTextAndBtn() {
  if (const WelfarePopupData* r = WelfareSystem::Record())
    UpdateBoostRow(r->gateAccelerateSecond, accelerateRemainingTimeText, gateAccelerateAdsBtn);
}

void WelfarePopup::RefreshMilestone(int i) {
  const WelfarePopupData* r = WelfareSystem::Record();
  const auto* row = WelfareSystem::Instance().FirstRow();
  // Without a record or a config row the milestone stays as it was last drawn.
  if (!r || !row) return;
  milestones[static_cast<size_t>(i)].Refresh(r->adsRewardCount, progress::MilestoneThreshold(*row, i),
                                             progress::MilestoneStatus(*r, i));
}

void WelfarePopup::UpdateMilestones() {
  for (int i = 0; i < 3; ++i) RefreshMilestone(i);
}

void WelfarePopup::OnIncomeDoubleAdsBtnBeClick() { Ad(true); }
void WelfarePopup::OnGateAccelerateAdsBtnBeClick() {
  if (GuideHooks::Ask(GuideCue::WelfareBoostWaits)) {
    AudioService::Instance().PlayDetached("UIButtonClick");
    GateAccelerateGudie();
    return;
  }
  Ad(false);
}

// The limit is tested on the time left before the ad, not on the sum: at 2999 s a click is
// accepted and the grant gives 3599 s, while at 3000 s the click only makes its sound.
void WelfarePopup::Ad(bool income) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  const WelfarePopupData* r = WelfareSystem::Record();
  if (!r) return;
  // The button hides from 50 minutes up; a click then buys nothing.
  if ((income ? r->incomeDoubleSecond : r->gateAccelerateSecond) >= WelfareSystem::kAdOfferBelow) return;
  // The income flag travels with the request and comes back as the argument of either handler,
  // which is how one pair of handlers serves both boosts.
  AdSystem::Instance().PlayAdFor(AdType::WelfarePopup, this, &WelfarePopup::Granted, &WelfarePopup::AdFailed, income);
}

void WelfarePopup::Granted(bool income) {
  WelfarePopupData* r = WelfareSystem::Record();
  // Apart from the flag nothing is carried over from the check in Ad, so the record is looked up
  // and tested again.
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  r->adsRewardCount = progress::SaturatingAdd(r->adsRewardCount, 1);
  // A reference into the record: the assignment below is what stores the new time.
  int32_t& seconds = income ? r->incomeDoubleSecond : r->gateAccelerateSecond;
  seconds = progress::SaturatingAdd(seconds, WelfareSystem::kSecondsPerAd);
  if (income)
    UpdateIncomeDoubleTextAndBtn();
  else
    UpdateGateAccelerateTextAndBtn();
  // The ad count went up too, so a milestone may have become claimable.
  UpdateMilestones();
  EventService::Instance().CallEvent(Events::onWelfareInfoChange);
  // Read after the row was redrawn, so the tip ends with the new total and not the time before the
  // ad.
  eng::Text* left = income ? doubleRemainingTimeText : accelerateRemainingTimeText;
  eng::Button* btn = income ? incomeDoubleAdsBtn : gateAccelerateAdsBtn;
  CommonManager::Instance().ShowBgTips(std::string(income ? kIncomeTip : kGateTip) + (left ? left->text : std::string()),
                                       progress::WorldOf(btn, this, {-3.1f, 2, 0}));
  EventService::Instance().CallEvent(Events::CallWelfareRedDotUpdate);
}

void WelfarePopup::AdFailed(bool income) {
  eng::Button* btn = income ? incomeDoubleAdsBtn : gateAccelerateAdsBtn;
  CommonManager::Instance().ShowTips(kAdFailedTip, progress::WorldOf(btn, this, {0, 200, 0}));
}

// A one-time claim: status 0 is unclaimed, 1 is claimed. With a threshold of 5, a count of 4
// returns here and a count of 5 pays.
void WelfarePopup::TakeMilestone(int i) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  WelfarePopupData* r = WelfareSystem::Record();
  const auto* row = WelfareSystem::Instance().FirstRow();
  if (!r || !row) return;
  int32_t& status = progress::MilestoneStatus(*r, i);
  if (status != 0 || r->adsRewardCount < progress::MilestoneThreshold(*row, i)) return;
  // Marked before AddItem and the events, so a repeated call, even one made from inside them,
  // stops at the status test and does not pay twice.
  status = 1;
  RefreshMilestone(i);
  MainManager::Instance().AddItem("1001", progress::MilestoneReward(*row, i));
  EventService::Instance().CallEvent(Events::onWelfareInfoChange);
  EventService::Instance().CallEvent(Events::CallWelfareRedDotUpdate);
  HidePanel();
  progress::FlyFromMainPanel(PropItemType::Diamond, {0, -3, 0});
}

void WelfarePopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
