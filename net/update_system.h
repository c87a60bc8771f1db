#pragma once
#include "app/singleton.h"
#include "engine/task.h"

namespace game {

// The version check asks the server only with the douYin and weiXin logins; the server side is
// missing, so it completes at once.
class UpdateSystem : public Singleton<UpdateSystem> {
 public:
  eng::Task<void> InitSystem() { co_return; }
};

}  // namespace game
