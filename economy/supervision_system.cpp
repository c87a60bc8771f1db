/*
 * Counts a running boost down on the player's record and decides when the next one may be offered.
 * InitSystem caches the config table and zeroes the accumulator; OnUpdate and IsOfferDue fetch the
 * record on each call and do nothing without one. The two meet in accelerationSecond: no offer is
 * due while it is above 0.
 */
#include "economy/data_manager.h"
#include "economy/supervision_system.h"

#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/progress_ui.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/time.h"

namespace game {

void SupervisionSystem::InitSystem() {
  supervisionConfig = ConfigService::Instance().supervisionConfig.get();
  time = 0;
  initialised = true;
}

SupervisionPopupData* SupervisionSystem::Record() {
  PlayerData* pd = Player();
  return pd ? pd->supervisionPopupData.get() : nullptr;
}

const config::SupervisionConfigData* SupervisionSystem::FirstRow() const {
  const auto* t = supervisionConfig ? supervisionConfig : ConfigService::Instance().supervisionConfig.get();
  return t && !t->GetDataList().empty() ? &t->GetDataList().front() : nullptr;
}

eng::DateTime SupervisionSystem::ConvertStringToDateTime(std::string_view text) { return eng::Clock::ParseLenient(text); }

void SupervisionSystem::OnUpdate() {
  SupervisionPopupData* r = Record();
  // Leaving at 0 keeps the log line and the event below to the one frame that takes off the last
  // second.
  if (!r || r->accelerationSecond <= 0) return;
  if (eng::Countdown::Every(time, eng::Time::deltaTime(), 1.0f, eng::Reach::AtLeast)) r->accelerationSecond -= 1;
  if (r->accelerationSecond <= 0) {
    eng::Log::Info("停止加速");
    EventService::Instance().CallEvent(Events::onSuperviseInfoChange);
  }
}

bool SupervisionSystem::IsOfferDue() const {
  const SupervisionPopupData* r = Record();
  const auto* row = FirstRow();
  if (!r || !row) return false;
  // A start of 10:00 and a coolingTime of 30 give 10:30, and at exactly 10:30 the offer is not yet
  // due.
  const int64_t end =
      eng::Clock::ToUtcMs(ConvertStringToDateTime(r->coolingStartTime)) + static_cast<int64_t>(row->coolingTime) * 60000LL;
  return end < eng::Clock::UtcNowMs() && r->accelerationSecond <= 0;
}

}  // namespace game
