#include "app/common_manager.h"

#include "app/ui_system.h"

namespace game {

void CommonManager::ShowTips(const std::string& message, eng::Vec3 position) {
  tipsParam->message = message;
  tipsParam->position = position;
  // Each open gets its own copy: an open still waiting for the layer's template would otherwise
  // show the text of a later tip.
  UISystem::Instance().OpenPanelDetached(PanelType::TipsPanel, std::make_shared<TipsParam>(*tipsParam));
}

void CommonManager::ShowBgTips(const std::string& message, eng::Vec3 position) {
  tipsPanelParam->message = message;
  tipsPanelParam->position = position;
  UISystem::Instance().OpenPanelDetached(PanelType::SettingTipPopup, tipsPanelParam);
}

}  // namespace game
