#pragma once
#include <array>
#include <cstdint>

#include "app/base_panel.h"
#include "app/singleton.h"
#include "config/tables.h"
#include "economy/player_data.h"
#include "economy/progress_ui.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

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

class WelfarePopup : public BasePanel {
 public:
  ENG_COMPONENT(WelfarePopup)
  static constexpr const char* kIncomeTip = "所有游客过闸费用+100%, 累计时间";
  static constexpr const char* kGateTip = "所有游客过闸速度+30%, 累计时间";
  static constexpr const char* kAdFailedTip = "请看完广告领取奖励";
  static constexpr const char* kGuide2Prefab = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/WelfareGuide/WelfareGuide2.prefab";
  static constexpr const char* kGuide3Prefab = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/WelfareGuide/WelfareGuide3.prefab";

  void OnInit() override;
  // UpdateShow first, then the common show, then the welfare tutorial's hand-off.
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void UpdateIncomeDoubleTextAndBtn();
  void UpdateGateAccelerateTextAndBtn();
  void UpdateMilestones();
  void OnIncomeDoubleAdsBtnBeClick();
  // During the pending welfare tutorial the gate boost is granted without an ad.
  void OnGateAccelerateAdsBtnBeClick();
  void IncomeDoubleAdsFinish() { Granted(true); }
  void GateAccelerateAdsFinish() { Granted(false); }
  void IncomeDoubleAdsFailed() { AdFailed(true); }
  void GateAccelerateAdsFailed() { AdFailed(false); }
  void OnReceiveOneBtnBeClick() { TakeMilestone(0); }
  void OnReceiveTwoBtnBeClick() { TakeMilestone(1); }
  void OnReceiveThreeBtnBeClick() { TakeMilestone(2); }
  void OnCloseBtnBeClick();
  // The tutorial's grant: 600 s of gate acceleration, the popup hides, the last step shows.
  void GateAccelerateGudie();
  // On showing during the tutorial: the step that points at the gate button replaces the last.
  void WelfareGuideShow();

  eng::Text* doubleRemainingTimeText = nullptr;      // "IncomeDoubleBg/DoubleRemainingTimeText"
  eng::Button* incomeDoubleAdsBtn = nullptr;         // "IncomeDoubleBg/IncomeDoubleAdsBtn"
  eng::Text* accelerateRemainingTimeText = nullptr;  // "GateAccelerateBg/AccelerateRemainingTimeText"
  eng::Button* gateAccelerateAdsBtn = nullptr;       // "GateAccelerateBg/GateAccelerateAdsBtn"
  std::array<progress::MilestoneView, 3> milestones;
  eng::Button* closeBtn = nullptr;  // "CloseBtn"

 private:
  void UpdateBoostRow(int32_t seconds, eng::Text* text, eng::Button* adBtn);
  void Ad(bool income);
  void Granted(bool income);
  void AdFailed(bool income);
  void RefreshMilestone(int i);
  void TakeMilestone(int i);
};

}  // namespace game
