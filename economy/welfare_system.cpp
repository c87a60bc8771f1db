/*
 * Counts both welfare boosts down on the player's record and tells the UI when something visible
 * changed. OnUpdate runs each boost through Tick with its own accumulator and flag, so neither
 * affects the other's timing. After a tick it refreshes the popup if that is shown, then raises
 * the red dot and expiry events from the value the tick left behind. RedDotShown answers from the
 * stored state and needs no tick.
 */
#include "economy/data_manager.h"
#include "economy/welfare_system.h"

#include "app/event_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/progress_ui.h"
#include "economy/welfare_popup.h"
#include "engine/countdown.h"
#include "engine/time.h"

namespace game {

namespace {

WelfarePopup* ShownPopup() {
  if (!UISystem::Exists()) return nullptr;
  // dynamic_cast passes null through and turns a panel of another type into null, so callers have
  // one result to test.
  return dynamic_cast<WelfarePopup*>(UISystem::Instance().CachedShown(PanelType::WelfarePopup));
}

}  // namespace

// ------------------------------------------------------------------ WelfareSystem

void WelfareSystem::InitSystem() {
  welfareConfig = ConfigService::Instance().welfareConfig.get();
  incomeTime = gateTime = 0;
  incomeFlag = gateFlag = false;
  initialised = true;
}

WelfarePopupData* WelfareSystem::Record() {
  PlayerData* pd = Player();
  return pd ? pd->welfarePopupData.get() : nullptr;
}

const config::WelfareConfigData* WelfareSystem::FirstRow() const {
  // Falls back to the service's table when InitSystem has not cached one yet.
  const auto* t = welfareConfig ? welfareConfig : ConfigService::Instance().welfareConfig.get();
  return t && !t->GetDataList().empty() ? &t->GetDataList().front() : nullptr;
}

bool WelfareSystem::Tick(int32_t& seconds, float& accumulator, bool& flag, float dt) {
  if (seconds <= 0) return false;
  if (!eng::Countdown::Every(accumulator, dt, 1.0f, eng::Reach::Past)) return false;
  // Notes that the boost stood at 3000 or more before this second comes off; OnUpdate compares
  // that with the value afterwards. Going from 3000 to 2999 refreshes the red dot, 3001 to 3000
  // sets and clears the flag without an event, and 2999 to 2998 leaves it unset.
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
      if (r->incomeDoubleSecond < kAdOfferBelow) EventService::Instance().CallEvent(Events::CallWelfareRedDotUpdate);
    }
    if (r->incomeDoubleSecond <= 0) EventService::Instance().CallEvent(Events::onWelfareInfoChange);
  }
  if (Tick(r->gateAccelerateSecond, gateTime, gateFlag, dt)) {
    if (WelfarePopup* p = ShownPopup()) p->UpdateGateAccelerateTextAndBtn();
    if (gateFlag) {
      gateFlag = false;
      if (r->gateAccelerateSecond < kAdOfferBelow) EventService::Instance().CallEvent(Events::CallWelfareRedDotUpdate);
    }
    if (r->gateAccelerateSecond <= 0) EventService::Instance().CallEvent(Events::onWelfareInfoChange);
  }
}

bool WelfareSystem::RedDotShown() const {
  const WelfarePopupData* r = Record();
  if (!r) return false;
  // Either boost below the limit lights the dot alone, so the config row and the milestones matter
  // only when both stand at 3000 or more.
  if (r->incomeDoubleSecond < kAdOfferBelow || r->gateAccelerateSecond < kAdOfferBelow) return true;
  const auto* row = FirstRow();
  if (!row) return false;
  for (int i = 0; i < 3; ++i)
    if (progress::MilestoneStatus(*r, i) == 0 && r->adsRewardCount >= progress::MilestoneThreshold(*row, i)) return true;
  return false;
}

}  // namespace game
