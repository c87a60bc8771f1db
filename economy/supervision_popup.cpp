/*
 * Offers acceleration time in return for an ad. A finished ad adds the time, restarts the
 * cool-down and announces the change; the close button restarts the cool-down without adding time,
 * and a failed ad only shows a tip. The record is fetched again in each handler, because it may
 * have been replaced while the ad ran.
 */
#include "economy/supervision_popup.h"

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "economy/ad_system.h"
#include "economy/progress_ui.h"
#include "economy/reward_records.h"
#include "economy/supervision_system.h"
#include "engine/alive.h"

namespace game {

void SupervisionPopup::OnInit() {
  BasePanel::OnInit();
  openBtn = Lookup<eng::Button>("OpenBtn");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (openBtn) openBtn->onClick.AddListener(eng::WhileAlive(this, &SupervisionPopup::OnOpenBtnBeClick));
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &SupervisionPopup::OnCloseBtnBeClick));
}

void SupervisionPopup::OnOpenBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  AdSystem::Instance().PlayAdFor(AdType::SupervisionPopup, this,
                                 &SupervisionPopup::Finish, &SupervisionPopup::Failed);
}

void SupervisionPopup::Finish() {
  SupervisionPopupData* r = SupervisionSystem::Record();
  const auto* row = SupervisionSystem::Instance().FirstRow();
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  // The row's time is multiplied by 60 and added to what is left: 30 s left and a row value of 5
  // give 330. Widening first keeps the product from overflowing, and a missing row adds 0.
  r->accelerationSecond = progress::SaturatingAdd(r->accelerationSecond, static_cast<int64_t>(row ? row->accelerateTime : 0) * 60);
  r->coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
  // Raised once both fields are set, so listeners see the new time and start together.
  EventService::Instance().CallEvent(Events::onSuperviseInfoChange);
  HidePanel();
}

void SupervisionPopup::Failed() {
  CommonManager::Instance().ShowTips("请先看完广告", progress::WorldOf(openBtn, this, {0, 2, 0}));
}

void SupervisionPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (SupervisionPopupData* r = SupervisionSystem::Record()) {
    r->coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
    EventService::Instance().CallEvent(Events::onSuperviseInfoChange);
  }
  // Outside the test, so the popup closes even when there is no record to update.
  HidePanel();
}

}  // namespace game
