#include "net/login_panel.h"

#include "economy/main_manager.h"

namespace game {

void LoginPanel::ShowPanel(const PanelParameterPtr& param) {
  Show(param);
  MainManager::Instance().loginFlag = true;
}

}  // namespace game
