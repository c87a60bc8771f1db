#pragma once
#include <optional>

#include "app/base_panel.h"
#include "engine/clock.h"
#include "engine/ui.h"

namespace game {

// Diamonds for watching ads, up to the day's number of ads. The count is the server's; in local
// mode, where there is no server, the popup starts a new count when the local date changes.
class DiamondGainPopup : public BasePanel {
 public:
  ENG_COMPONENT(DiamondGainPopup)
  static constexpr const char* kNoMoreToday = "今日次数已经用完";
  static constexpr const char* kWatchToTheEnd = "请看完广告领取奖励";

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void OnReceiveBtnBeClick();
  void OnCloseBtnBeClick();
  void Finish();
  void Failed();

  eng::Text* numberText = nullptr;      // "LongFrame/NumberText"
  eng::Text* getText = nullptr;         // "VerticalFrame/GetText"
  eng::Button* receiveBtn = nullptr;    // "ReceiveBtn"
  eng::GameObject* received = nullptr;  // "Received"
  eng::Button* closeBtn = nullptr;      // "CloseBtn"

 private:
  // Local mode only: a count from an earlier local date starts again at 0.
  void RollOverDay();
  eng::Vec3 TipPosition() const;
  std::optional<eng::DateTime> countDay_;
};

}  // namespace game
