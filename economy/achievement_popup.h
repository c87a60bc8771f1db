#pragma once
#include <array>
#include <cstdint>

#include "app/base_panel.h"
#include "economy/progress_records.h"
#include "engine/ui.h"

namespace game {

// The four achievement lines (tourist, environment, gate, employee); a claim raises the offline
// cap by the step's minutes and moves the chain on.
class AchievementPopup : public BasePanel {
 public:
  ENG_COMPONENT(AchievementPopup)
  static constexpr const char* kDoneColor = "<color=#6D5252>";
  static constexpr const char* kOpenColor = "<color=#B93434>";

  struct Line {
    eng::Text* profitDes = nullptr;    // "<Line>Bg/<Line>ProfitDes"
    eng::Text* pogressText = nullptr;  // "<Line>Bg/<Line>PogressText"
    eng::Button* reachBtn = nullptr;   // "<Line>Bg/<Line>ReachBtn"
    eng::GameObject* reachGrey = nullptr;  // "<Line>Bg/<Line>ReachGrey"
  };

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void UpdateTipShow();
  // Line 0 to 3 = type 1 to 4.
  void UpdateLineShow(int line);
  void OnTouristReachBtnBeClick() { Claim(0); }
  void OnEnvironmentReachBtnBeClick() { Claim(1); }
  void OnGateReachBtnBeClick() { Claim(2); }
  void OnEmployeeReachBtnBeClick() { Claim(3); }
  void OnCloseBtnBeClick();

  eng::Text* tipText = nullptr;  // "TipBg/TipText"
  std::array<Line, 4> lines;
  eng::Button* closeBtn = nullptr;  // "CloseBtn"

  static std::string RewardText(int32_t minutes);

 private:
  // Claims only a finished step of a running chain.
  void Claim(int line);
  static AchievementData* Record(int line);
};

}  // namespace game
