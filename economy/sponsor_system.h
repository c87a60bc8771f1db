#pragma once
#include <cstdint>
#include <string_view>

#include "app/singleton.h"

namespace game {

// The sponsor offer's cool-down: 2 minutes after a payout or a close from the main screen.
class SponsorSystem : public Singleton<SponsorSystem> {
 public:
  static constexpr int64_t kCoolingMs = 2 * 60 * 1000;

  // Unix milliseconds (UTC), now.
  static int64_t GetTimestamp();
  // Re-judges the offer from a cool-down start in Unix milliseconds: "" or "0" changes nothing;
  // otherwise available exactly when more than 2 minutes have passed. A text that is not a
  // decimal integer changes nothing either (the main screen calls this every frame).
  void HandleData(std::string_view timestamp);
  // The payout at a score: its own row, else the table's last row; 0 with no table or rows.
  static int32_t GetAddNum(int32_t score);
};

}  // namespace game
