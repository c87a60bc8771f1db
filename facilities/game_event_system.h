#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class GameEventSystem : public Singleton<GameEventSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;

  // ---- record creators: every incident of the table, in order, still locked.
  std::vector<std::shared_ptr<GameEventData>> CreateOriGameEventData() const {
    std::vector<std::shared_ptr<GameEventData>> list;
    for (const auto& row : RequireTable(ConfigService::Instance().gameEventConfig, "GameEventConfig").GetDataList()) {
      auto d = std::make_shared<GameEventData>();
      d->id = row.id;
      d->name = row.name;
      d->eventType = row.eventType;
      d->unlockScore = row.unlockScore;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
