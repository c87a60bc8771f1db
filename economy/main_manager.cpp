#include "economy/main_manager.h"

#include "app/ui_system.h"

namespace game {

void MainManager::OpenLoginPanel() { UISystem::Instance().OpenPanelDetached(PanelType::LoginPanel, nullptr); }

}  // namespace game
