/*
 * Turns record values into what the progression screens draw: world points for tips and icons,
 * countdown text and the look of a milestone group. The free functions keep no state.
 * MilestoneView holds the looked-up controls: Find fills them and Refresh writes through them, so
 * Find has to run before a refresh can show anything.
 */
#include "economy/progress_ui.h"

#include <cstdio>
#include <limits>

#include "app/ui_system.h"
#include "economy/data_manager.h"

namespace game::progress {

eng::Vec3 WorldOf(const eng::Component* c, const eng::Component* fallback, eng::Vec3 offset) {
  const eng::Component* at = c ? c : fallback;
  // With neither component, or one without a transform, the base is the origin and the result is
  // the offset itself.
  const eng::Vec3 p = at && at->transform() ? at->transform()->position() : eng::Vec3{0, 0, 0};
  return p + offset;
}

void FlyFromMainPanel(PropItemType type, eng::Vec3 offset) {
  if (!UISystem::Exists()) return;
  BasePanel* main = UISystem::Instance().CachedShown(PanelType::MainPanel);
  if (!main) return;
  PropItemSystem::Instance().PlayFlyAnimation(main->transform()->position() + offset, type, 6);
}

void FormatMinutesSeconds(int64_t spanMs, char (&out)[16]) {
  // The parts of a span, each truncated toward zero like a time span's fields.
  const int64_t totalSeconds = spanMs / 1000;
  // Whole hours drop out at the second modulo, so 3,600,000 ms reads 00:00, as does anything below
  // 1000 ms.
  const int minutes = static_cast<int>((totalSeconds / 60) % 60);
  const int seconds = static_cast<int>(totalSeconds % 60);
  std::snprintf(out, sizeof out, "%02d:%02d", minutes, seconds);
}

std::string MinutesSeconds(int64_t spanMs) {
  char buf[16];
  FormatMinutesSeconds(spanMs, buf);
  return buf;
}

void MilestoneView::Find(const eng::Component* root, const char* n) {
  const std::string bg = std::string("RewardBg") + n + "/";
  const eng::Transform* at = root ? root->transform() : nullptr;
  needText = eng::LookupUnder<eng::Text>(at, bg + "Reward" + n + "NeedText");
  rewardText = eng::LookupUnder<eng::Text>(at, bg + "Reward" + n + "Text");
  receivedImage = eng::LookupUnder<eng::GameObject>(at, bg + "Received" + n + "Image");
  blackImage = eng::LookupUnder<eng::GameObject>(at, bg + "Receive" + n + "BlackImage");
  receiveBtn = eng::LookupUnder<eng::Button>(at, bg + "Receive" + n + "Btn");
}

void MilestoneView::Refresh(int32_t count, int32_t threshold, int32_t receiveStatus) {
  const std::string th = std::to_string(threshold);
  // Both branches set all three objects, so a group that showed the other state before carries
  // nothing over.
  if (count < threshold) {
    if (needText) needText->text = "满" + std::to_string(count) + "/" + th + "次";
    eng::Activate(receivedImage, false);
    eng::Activate(blackImage, true);
    eng::Activate(receiveBtn, false);
    return;
  }
  if (needText) needText->text = "满" + th + "/" + th + "次";
  eng::Activate(blackImage, false);
  // Any status other than 0 counts as taken.
  const bool taken = receiveStatus != 0;
  eng::Activate(receivedImage, taken);
  eng::Activate(receiveBtn, !taken);
}

int32_t SaturatingAdd(int32_t a, int64_t b) {
  // Summed in 64 bits so the limits can be tested before narrowing: 2147483600 + 100 gives
  // 2147483700, which is returned as 2147483647.
  const int64_t v = static_cast<int64_t>(a) + b;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace game::progress
