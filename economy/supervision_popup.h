#pragma once
#include "app/base_panel.h"
#include "engine/ui.h"

namespace game {

class SupervisionPopup : public BasePanel {
 public:
  ENG_COMPONENT(SupervisionPopup)
  void OnInit() override;
  // Accept: an ad, then the boost.
  void OnOpenBtnBeClick();
  // Decline: the cool-down starts, nothing is granted.
  void OnCloseBtnBeClick();
  void Finish();
  void Failed();

  eng::Button* openBtn = nullptr;   // "OpenBtn"
  eng::Button* closeBtn = nullptr;  // "CloseBtn"
};

}  // namespace game
