/*
 * Offers banknotes for the time between the stored offline start and the login, and credits them
 * at most once per showing. ShowPanel has UpdateShow compute the offer and leave it in num. The
 * receive button and a finished ad both end in Pay, which credits the amount, moves the offline
 * start and announces the change, while the close button only hides the panel.
 */
#include "economy/data_manager.h"
#include "economy/offline_revenue_popup.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/game_hooks.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/award_system.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "engine/alive.h"
#include "engine/clock.h"
#include "engine/log.h"

namespace game {

namespace {
// 3000000000 becomes 2147483647 instead of wrapping to a negative number.
int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

// ------------------------------------------------------------------ OfflineRevenuePopup

void OfflineRevenuePopup::OnInit() {
  BasePanel::OnInit();
  limitTimeText = Lookup<eng::Text>("LimitTimeText");
  offlineTimeText = Lookup<eng::Text>("LongFrame/OfflineTimeText");
  offlineRevenueText = Lookup<eng::Text>("HorizontalBar/OfflineRevenueText");
  receiveBtn = Lookup<eng::Button>("ReceiveBtn");
  doubleReceiveBtn = Lookup<eng::Button>("DoubleReceiveBtn");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (receiveBtn) receiveBtn->onClick.AddListener(eng::WhileAlive(this, &OfflineRevenuePopup::OnReceiveBtnBeClick));
  if (doubleReceiveBtn) doubleReceiveBtn->onClick.AddListener(
      eng::WhileAlive(this, &OfflineRevenuePopup::OnDoubleReceiveBtn));
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &OfflineRevenuePopup::OnCloseBtnBeClick));
}

void OfflineRevenuePopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
}

// 2.5 gives 2 and 3.5 gives 4 in the default rounding mode. NaN fails the r > 0 test and so pays
// 0.
int32_t OfflineRevenuePopup::RoundAmount(float raw) {
  const double r = std::nearbyint(static_cast<double>(raw));  // halves to even
  // Converting a float beyond the int32 range is undefined; a negative span pays nothing.
  if (!(r > 0)) return 0;
  // Compared as double, which holds 2147483647 exactly; a float would round it to 2147483648.
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

std::string OfflineRevenuePopup::FormatAmount(int32_t n) {
  // 99999 shows as "+99999", 100000 as "+10万" and 123456 as "+12.3456万", since %g drops trailing
  // zeros.
  if (n <= 99999) return "+" + std::to_string(n);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(static_cast<float>(n) / 10000.0f));
  return std::string("+") + buf + "万";
}

void OfflineRevenuePopup::UpdateShow() {
  // Reset before the player check, so each showing can pay again and a showing without a player
  // offers 0.
  paid_ = false;
  num = time = timeSecond = 0;
  PlayerData* pd = Player();
  if (!pd) return;
  const int32_t cap = pd->offlineMaxTime;
  if (limitTimeText) limitTimeText->text = "上限" + std::to_string(cap) + "分钟";
  const eng::DateTime* kept = GameHooks::LoginTime();
  const eng::DateTime login = kept ? *kept : eng::Clock::LocalNow();
  const int64_t spanMs = eng::Clock::SpanMs(AwardSystem::ConvertStringToDateTime(pd->offlineStartTime), login);
  // Both divisions drop the remainder: 90500 ms is 1 minute and 90 seconds.
  time = ClampToInt32(spanMs / 60000);
  timeSecond = ClampToInt32(spanMs / 1000);
  const int32_t score = pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  // Stays 0 when the table or the row is missing, and the offer is then "+0".
  float rate = 0;
  if (const auto* table = ConfigService::Instance().offlineRevenueConfig.get()) {
    if (const auto* row = table->GetDataByID(std::to_string(score)))
      rate = row->addNum;
    else
      eng::Log::Error("OfflineRevenueConfig has no row for score " + std::to_string(score) + ": nothing is offered");
  }
  float raw;
  // Below the cap the seconds are paid, from the cap on only the cap. With a cap of 120 minutes
  // and a rate of 2, 119 min 59 s gives 2 * 7199 = 14398, and 120 minutes or more give 14400.
  if (time < cap) {
    if (offlineTimeText) offlineTimeText->text = "已离线时长" + std::to_string(time) + "分钟";
    raw = rate * static_cast<float>(timeSecond);
  } else {
    if (offlineTimeText) offlineTimeText->text = "已离线时长" + std::to_string(cap) + "分钟";
    raw = (rate * 60.0f) * static_cast<float>(cap);
  }
  num = RoundAmount(raw);
  if (offlineRevenueText) offlineRevenueText->text = FormatAmount(num);
}

void OfflineRevenuePopup::Pay(int64_t amount) {
  // Catches a second click, and an ad that finishes after the plain amount was taken.
  if (paid_) return;
  // Set before crediting, so a call that re-enters during AddItem returns at the test above.
  paid_ = true;
  MainManager::Instance().AddItem("1000", ClampToInt32(amount));
  if (PlayerData* pd = Player()) {
    pd->offlineStartTime = eng::Clock::Format(eng::Clock::LocalNow());
    // The offline start travels with the achievement upload.
    EventService::Instance().CallEvent(Events::onAchieveInfoChange);
  }
  HidePanel();
  progress::FlyFromMainPanel(PropItemType::Paper, {0, -3, 0});
}

void OfflineRevenuePopup::OnReceiveBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  Pay(num);
}

void OfflineRevenuePopup::OnDoubleReceiveBtn() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  AdSystem::Instance().PlayAdFor(AdType::OfflineRevenuePopup, this,
                                 &OfflineRevenuePopup::Finish, &OfflineRevenuePopup::Failed);
}

// Widened before doubling: 2000000000 becomes 4000000000 without overflow, and Pay then clamps it
// to 2147483647.
void OfflineRevenuePopup::Finish() { Pay(2 * static_cast<int64_t>(num)); }

// paid_ is not touched, so the offer can still be taken with either button.
void OfflineRevenuePopup::Failed() {
  CommonManager::Instance().ShowTips("请先看完广告", progress::WorldOf(doubleReceiveBtn, this, {0, 200, 0}));
}

void OfflineRevenuePopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
