/*
 * Shows how many ads the player has watched today and pays diamonds for one more. The count, its
 * limit and the payout live in the player's DiamondGainPopupData; the popup itself keeps just the
 * day it last saw. A tap on the receive button checks the limit and starts an ad. Success comes
 * back to Finish, the one place that pays and counts, and failure comes back to Failed, which
 * shows a tip.
 */
#include "economy/ad_popup.h"

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/game_setting.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"

namespace game {

namespace {
DiamondGainPopupData* Record() {
  auto& pd = DataManager::Instance().playerData;
  return pd ? pd->diamondGainPopupData.get() : nullptr;
}
}  // namespace

void DiamondGainPopup::OnInit() {
  BasePanel::OnInit();
  numberText = Lookup<eng::Text>("LongFrame/NumberText");
  getText = Lookup<eng::Text>("VerticalFrame/GetText");
  receiveBtn = Lookup<eng::Button>("ReceiveBtn");
  received = Lookup<eng::GameObject>("Received");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (receiveBtn) receiveBtn->onClick.AddListener([this] { OnReceiveBtnBeClick(); });
  if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseBtnBeClick(); });
}

void DiamondGainPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
}

// The first call merely notes the date, so a count already in the record survives it. With 5 ads
// counted on one day and the popup still open after midnight, the next call finds a different date
// and sets the count to 0.
void DiamondGainPopup::RollOverDay() {
  DiamondGainPopupData* d = Record();
  if (!d || GameSetting::loginType != LoginType::local) return;
  eng::DateTime today = eng::Clock::LocalNow();
  // With the time of day cleared, two moments of one day compare equal.
  today.hour = today.minute = today.second = today.millisecond = 0;
  if (countDay_ && !(*countDay_ == today)) d->currentNum = 0;
  countDay_ = today;
}

void DiamondGainPopup::UpdateShow() {
  RollOverDay();
  DiamondGainPopupData* d = Record();
  if (!d) return;
  if (numberText) numberText->text = "今日观看" + std::to_string(d->currentNum) + "/" + std::to_string(d->maxNum);
  if (getText) getText->text = "x" + std::to_string(d->GetNum);
  const bool more = d->currentNum < d->maxNum;
  if (receiveBtn) receiveBtn->gameObject()->SetActive(more);
  if (received) received->SetActive(!more);
}

eng::Vec3 DiamondGainPopup::TipPosition() const {
  const eng::Vec3 at = receiveBtn ? receiveBtn->transform()->position() : transform()->position();
  return at + eng::Vec3{0, 2, 0};
}

void DiamondGainPopup::OnReceiveBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The popup may have stayed open past midnight since UpdateShow last ran.
  RollOverDay();
  DiamondGainPopupData* d = Record();
  if (!d) return;
  if (d->currentNum < d->maxNum) {
    AdSystem::Instance().PlayAdFor(AdType::DiamondGainPopup, this,
                                   &DiamondGainPopup::Finish, &DiamondGainPopup::Failed);
  } else {
    CommonManager::Instance().ShowTips(kNoMoreToday, TipPosition());
  }
}

void DiamondGainPopup::Finish() {
  // Fetched again rather than carried over from the tap, because the record may be gone by the
  // time an ad ends.
  DiamondGainPopupData* d = Record();
  if (!d) return;
  MainManager::Instance().AddItem("1001", d->GetNum);
  d->currentNum += 1;
  UpdateShow();
  EventService::Instance().CallEvent(Events::CallDiamondAdvInfoUpdate);
  if (receiveBtn) PropItemSystem::Instance().PlayFlyAnimation(receiveBtn->transform(), PropItemType::Diamond, 6);
  HidePanel();
}

void DiamondGainPopup::Failed() { CommonManager::Instance().ShowTips(kWatchToTheEnd, TipPosition()); }

void DiamondGainPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
