#pragma once
#include <cstdint>
#include <string>

#include "app/base_panel.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace game {

// Banknotes for the time away, offered when the game is entered: up to the cap the achievements
// raise, at the rate of the park score. Taken, doubled by ad, or forfeited by closing.
class OfflineRevenuePopup : public BasePanel {
 public:
  ENG_COMPONENT(OfflineRevenuePopup)
  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  // Computes the offer anew from the login time and the offline start.
  void UpdateShow();
  void OnReceiveBtnBeClick();
  void OnDoubleReceiveBtn();
  void OnCloseBtnBeClick();
  void Finish();
  void Failed();

  // The raw amount rounded half to even and clamped to the int32 range (never below 0).
  static int32_t RoundAmount(float raw);
  // "+num", or above 99999 "+" + num / 10000 with up to seven significant digits + "万".
  static std::string FormatAmount(int32_t num);

  eng::Text* limitTimeText = nullptr;       // "LimitTimeText"
  eng::Text* offlineTimeText = nullptr;     // "LongFrame/OfflineTimeText"
  eng::Text* offlineRevenueText = nullptr;  // "HorizontalBar/OfflineRevenueText"
  eng::Button* receiveBtn = nullptr;        // "ReceiveBtn"
  eng::Button* doubleReceiveBtn = nullptr;  // "DoubleReceiveBtn"
  eng::Button* closeBtn = nullptr;          // "CloseBtn"
  int32_t num = 0;
  int32_t time = 0;        // whole minutes away
  int32_t timeSecond = 0;  // whole seconds away

 private:
  // Credits the amount once per showing and moves the offline start to now, so the same absence
  // is never paid again.
  void Pay(int64_t amount);
  bool paid_ = false;
};

}  // namespace game
