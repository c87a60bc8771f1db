#pragma once
#include <cstdint>

#include "app/singleton.h"
#include "config/tables.h"

namespace game {

struct WelfarePopupData;

// Two ad-bought boosts, income doubling and gate acceleration, +600 s per ad, counted down in
// frame time while the game runs; three milestones on the number of welfare ads.
class WelfareSystem : public Singleton<WelfareSystem> {
 public:
  static constexpr int32_t kSecondsPerAd = 600;
  static constexpr int32_t kAdOfferBelow = 3000;  // the ad button shows below 50 minutes left

  void InitSystem();
  // Each boost independently: frame time accumulates while it runs; a tick comes once the
  // accumulator is strictly above 1 s (the remainder is dropped) and takes one second off. The
  // tick that crosses below 3000 s refreshes the red dot; the tick that reaches 0 announces it.
  void OnUpdate();
  // Whether the main screen's welfare red dot is on.
  bool RedDotShown() const;
  const config::WelfareConfigData* FirstRow() const;
  // The player's welfare record, or null.
  static WelfarePopupData* Record();

  bool initialised = false;
  const config::WelfareConfig* welfareConfig = nullptr;
  float incomeTime = 0;
  float gateTime = 0;
  bool incomeFlag = false;
  bool gateFlag = false;

 private:
  // One boost's frame; true when it ticked.
  bool Tick(int32_t& seconds, float& accumulator, bool& flag, float dt);
};

}  // namespace game
