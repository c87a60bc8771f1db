/*
 * Shows a banknote payout worked out from the score, plays an ad and credits the amount when the
 * ad succeeds. UpdateShow stores the amount in addNum and AddBankNoteNum pays that stored value,
 * so the player gets the figure on the screen even if the score has changed since. A payout or the
 * close button restarts the cool-down when isCoolingTime is set; the ad's other outcome only hides
 * the panel.
 */
#include "economy/data_manager.h"
#include "economy/sponsor_popup.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "economy/prop_item_system.h"
#include "economy/sponsor_system.h"
#include "engine/alive.h"

namespace game {

void SponsorPopup::OnInit() {
  BasePanel::OnInit();
  numText = Lookup<eng::Text>("NumText");
  getButton = Lookup<eng::Button>("GetButton");
  closeButton = Lookup<eng::Button>("CloseButton");
  if (getButton) getButton->onClick.AddListener(eng::WhileAlive(this, &SponsorPopup::GetButtonBeClick));
  if (closeButton) closeButton->onClick.AddListener(eng::WhileAlive(this, &SponsorPopup::CloseButtonBeClick));
}

void SponsorPopup::ShowPanel(const PanelParameterPtr& param) {
  if (!param) return;
  if (auto* p = dynamic_cast<const SponsorPopupParameter*>(param.get())) isCoolingTime = p->isCoolingTime;
  BasePanel::ShowPanel(param);
  UpdateShow();
}

void SponsorPopup::UpdateShow() {
  PlayerData* pd = Player();
  // Missing player or resource data counts as score 0, so an amount is still looked up.
  const int32_t score = pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  addNum = SponsorSystem::GetAddNum(score);
  if (numText) numText->text = "+" + std::to_string(addNum);
}

void SponsorPopup::GetButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  AdSystem::Instance().PlayAdFor(AdType::Sponsor, this, &SponsorPopup::AddBankNoteNum, &SponsorPopup::TipFinishAD);
}

void SponsorPopup::AddBankNoteNum() {
  // The icons start from the button before the credit's events run.
  if (getButton) PropItemSystem::Instance().PlayFlyAnimation(getButton->transform(), PropItemType::Paper, 6);
  MainManager::Instance().AddBankNoteNum(addNum);
  UpdateCoolingTime();
  HidePanel();
}

void SponsorPopup::TipFinishAD() { HidePanel(); }

void SponsorPopup::CloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UpdateCoolingTime();
  HidePanel();
}

void SponsorPopup::UpdateCoolingTime() {
  if (!isCoolingTime) return;
  PlayerData* pd = Player();
  if (!pd || !pd->sponsorData) return;
  // Stored as decimal milliseconds, the form SponsorSystem::HandleData parses.
  pd->sponsorData->coolingStartTime = std::to_string(SponsorSystem::GetTimestamp());
  pd->sponsorData->status = 0;
  // Raised after both fields are written, so listeners read the new state.
  EventService::Instance().CallEvent(Events::onSponsorInfoChange);
}

}  // namespace game
