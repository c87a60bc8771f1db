#pragma once
#include <cstdint>
#include <string_view>

#include "app/base_panel.h"
#include "app/singleton.h"
#include "config/tables.h"
#include "engine/ui.h"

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

class SponsorPopupParameter : public PanelParameter {
 public:
  bool isCoolingTime = false;  // opened from the main screen's button: using or closing cools
};

// Banknotes for an ad, by the park score.
class SponsorPopup : public BasePanel {
 public:
  ENG_COMPONENT(SponsorPopup)
  void OnInit() override;
  // Without any parameter nothing is shown; a sponsor parameter sets isCoolingTime, any other
  // keeps the last value.
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void GetButtonBeClick();
  void CloseButtonBeClick();
  // The ad's two outcomes.
  void AddBankNoteNum();
  void TipFinishAD();
  // Only for openings from the main screen: the cool-down starts now and is uploaded.
  void UpdateCoolingTime();

  eng::Text* numText = nullptr;        // "NumText"
  eng::Button* getButton = nullptr;    // "GetButton"
  eng::Button* closeButton = nullptr;  // "CloseButton"
  int32_t addNum = 0;
  bool isCoolingTime = false;
};

}  // namespace game
