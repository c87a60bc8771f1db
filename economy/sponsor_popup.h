#pragma once
#include <cstdint>

#include "app/base_panel.h"
#include "engine/ui.h"

namespace game {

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
