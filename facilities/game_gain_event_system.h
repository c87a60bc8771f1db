#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class GameGainEventSystem : public Singleton<GameGainEventSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;

  // ---- record creators: every tourist wave of the table, in order, still locked.
  std::vector<std::shared_ptr<GameGainEventData>> CreateOriGameGainEventData() const {
    std::vector<std::shared_ptr<GameGainEventData>> list;
    for (const auto& row : RequireTable(ConfigService::Instance().gameGainConfig, "GameGainConfig").GetDataList()) {
      auto d = std::make_shared<GameGainEventData>();
      d->id = row.id;
      d->name = row.name;
      d->describe = row.describe;
      d->unlockScore = row.unlockScore;
      d->touristType = row.touristType;
      d->touristNum = row.touristNum;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
