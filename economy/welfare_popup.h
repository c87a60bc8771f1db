#pragma once
#include <array>
#include <cstdint>

#include "app/base_panel.h"
#include "economy/progress_ui.h"
#include "engine/ui.h"

namespace game {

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
