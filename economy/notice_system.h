#pragma once
#include <deque>
#include <string>

#include "app/singleton.h"

namespace game {

// A first-in first-out queue of short notices; the first one is on show in the notice banner.
class NoticeSystem : public Singleton<NoticeSystem> {
 public:
  void InitSystem() {
    initialised = true;
    contentList.clear();
  }
  // Queues the text and shows the banner unless it is shown already.
  void AddContent(const std::string& text);

  bool initialised = false;
  std::deque<std::string> contentList;
};

}  // namespace game
