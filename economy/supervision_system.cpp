#include "economy/supervision_system.h"

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/progress_ui.h"
#include "engine/countdown.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/time.h"

namespace game {

namespace {
SupervisionPopupData* Record() {
  PlayerData* pd = Player();
  return pd ? pd->supervisionPopupData.get() : nullptr;
}
}  // namespace

void SupervisionSystem::InitSystem() {
  supervisionConfig = ConfigService::Instance().supervisionConfig.get();
  time = 0;
  initialised = true;
}

const config::SupervisionConfigData* SupervisionSystem::FirstRow() const {
  const auto* t = supervisionConfig ? supervisionConfig : ConfigService::Instance().supervisionConfig.get();
  return t && !t->GetDataList().empty() ? &t->GetDataList().front() : nullptr;
}

eng::DateTime SupervisionSystem::ConvertStringToDateTime(std::string_view text) { return eng::Clock::ParseLenient(text); }

void SupervisionSystem::OnUpdate() {
  SupervisionPopupData* r = Record();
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
  const int64_t end =
      eng::Clock::ToUtcMs(ConvertStringToDateTime(r->coolingStartTime)) + static_cast<int64_t>(row->coolingTime) * 60000LL;
  return end < eng::Clock::UtcNowMs() && r->accelerationSecond <= 0;
}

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
  SupervisionPopupData* r = Record();
  const auto* row = SupervisionSystem::Instance().FirstRow();
  if (!r) return;
  AudioService::Instance().PlayDetached("BUFF");
  r->accelerationSecond = progress::SaturatingAdd(r->accelerationSecond, static_cast<int64_t>(row ? row->accelerateTime : 0) * 60);
  r->coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
  EventService::Instance().CallEvent(Events::onSuperviseInfoChange);
  HidePanel();
}

void SupervisionPopup::Failed() {
  CommonManager::Instance().ShowTips("请先看完广告", progress::WorldOf(openBtn, this, {0, 2, 0}));
}

void SupervisionPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (SupervisionPopupData* r = Record()) {
    r->coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
    EventService::Instance().CallEvent(Events::onSuperviseInfoChange);
  }
  HidePanel();
}

}  // namespace game
