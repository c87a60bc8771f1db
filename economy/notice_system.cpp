/*
 * Queues a notice before opening the banner, because the popup reads the queue's front when shown.
 */
#include "economy/notice_system.h"

#include "app/ui_system.h"

namespace game {

void NoticeSystem::AddContent(const std::string& value) {
  contentList.push_back(value);
  if (!UISystem::Instance().CachedShown(PanelType::NoticePopup))
    UISystem::Instance().OpenPanelDetached(PanelType::NoticePopup, nullptr);
}

}  // namespace game
