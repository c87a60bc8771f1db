/*
 * Runs the clock of the timed prize and answers whether its red dot is on. While currentStatus is
 * 0, OnUpdate works out from the record's startTime and the current rung's countDown when that
 * rung is due, and at that moment sets the status to 1, redraws the popup and raises the events.
 * Taking a rung, in AwardDetail, advances receiveCount and sets the status back to 0 while rungs
 * remain, which starts the next wait.
 */
#include "economy/award_system.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/award_popup.h"
#include "economy/data_manager.h"
#include "economy/player_data.h"
#include "economy/progress_ui.h"
#include "engine/log.h"

namespace game {

// ------------------------------------------------------------------ AwardSystem

AwardPopupData* AwardSystem::Record() {
  PlayerData* pd = Player();
  return pd ? pd->awardPopupData.get() : nullptr;
}

const config::AwardConfigData* AwardSystem::FirstRow() const {
  const auto* t = Table();
  return t && !t->GetDataList().empty() ? &t->GetDataList().front() : nullptr;
}

void AwardSystem::InitSystem() {
  awardConfig = ConfigService::Instance().awardConfig.get();
  if (!awardConfig) eng::Log::Error("AwardConfig is not loaded: the timed prize has no rungs");
  PreloadAssetsData();
  initialised = true;
}

void AwardSystem::PreloadAssetsData() {
  auto& assets = AssetService::Instance();
  if (!assets.loader()) return;
  eng::FireAndForget(assets.GetAsset<eng::Sprite>(kReceiveSprite), "AwardSystem preload");
  eng::FireAndForget(assets.GetAsset<eng::Sprite>(kAdsReceiveSprite), "AwardSystem preload");
  eng::FireAndForget(assets.GetAsset<eng::Template>(kDetailPrefab), "AwardSystem preload");
}

// Falls back to the config service when InitSystem has not run or found no table.
const config::AwardConfig* AwardSystem::Table() const {
  return awardConfig ? awardConfig : ConfigService::Instance().awardConfig.get();
}

int32_t AwardSystem::RowCount() const {
  const auto* t = Table();
  return t ? static_cast<int32_t>(t->GetDataList().size()) : 0;
}

eng::DateTime AwardSystem::ConvertStringToDateTime(std::string_view text) { return eng::Clock::ParseLenient(text); }

void AwardSystem::OnUpdate() {
  AwardPopupData* r = Record();
  if (!r || r->currentStatus != 0) return;
  const auto* table = Table();
  // A record from outside may point past the ladder; there is no rung to wait for.
  if (!table || r->receiveCount < 0 || r->receiveCount >= static_cast<int32_t>(table->GetDataList().size())) {
    if (!warnedPastTable_) eng::Log::Warning("timed prize: rung " + std::to_string(r->receiveCount) + " is not in the table");
    warnedPastTable_ = true;
    return;
  }
  warnedPastTable_ = false;
  startTime = ConvertStringToDateTime(r->startTime);
  // Minutes are widened to 64 bits before becoming milliseconds. A rung with countDown 5 whose
  // wait began at 12:00 is due 300000 ms later; at 12:03 OnCountDownTime is 120000.
  const int64_t due =
      eng::Clock::ToUtcMs(startTime) + static_cast<int64_t>(table->GetDataList()[static_cast<size_t>(r->receiveCount)].countDown) * 60000LL;
  fuctureTime = eng::Clock::FromUtcMs(due);
  const int64_t now = eng::Clock::UtcNowMs();
  if (due > now) {
    OnCountDownTime = due - now;
    return;
  }
  // Leaving 0 makes the next frames return early, so the change is announced once per wait. It is
  // set before the redraw, which reads it.
  r->currentStatus = 1;
  if (AwardPopup* popup = AwardPopup::Created()) popup->UpdateAll();
  EventService::Instance().CallEvent(Events::onReceivePrizeInfoChange);
  EventService::Instance().CallEvent(Events::CallAwardRedDotUpdate);
}

bool AwardSystem::RedDotShown() const {
  const AwardPopupData* r = Record();
  if (!r) return false;
  if (r->receiveCount == 0) return true;
  // The status stays 1 after the last rung is taken, so the count has to be checked too.
  if (r->currentStatus == 1 && r->receiveCount < RowCount()) return true;
  const auto* row = FirstRow();
  if (!row) return false;
  for (int i = 0; i < 3; ++i)
    if (progress::MilestoneStatus(*r, i) == 0 &&
        r->receiveCount >= progress::MilestoneThreshold(*row, i))
      return true;
  return false;
}

}  // namespace game
