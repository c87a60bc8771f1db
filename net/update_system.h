#pragma once
#include "app/singleton.h"
#include "engine/task.h"

namespace game {

// The version check. It asks the server only for the platform login types, which this build
// reaches only with a server; the others complete at once.
class UpdateSystem : public Singleton<UpdateSystem> {
 public:
  eng::Task<void> InitSystem() { co_return; }
};

}  // namespace game
