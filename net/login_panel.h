#pragma once
#include "app/base_panel.h"

namespace game {

// The login screen as far as the shell needs it: showing it tells the loader the login is up.
class LoginPanel : public BasePanel {
 public:
  ENG_COMPONENT(LoginPanel)
  void ShowPanel(const PanelParameterPtr& param) override;
};

}  // namespace game
