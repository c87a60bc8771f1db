#pragma once
// The tourist waves' records and the one wave object.
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/progress_records.h"
#include "facilities/game_event_logic.h"

namespace game {

class GameGainEventSystem : public Singleton<GameGainEventSystem> {
 public:
  // Takes the wave table; the wave object is the scheduler's from here on.
  void InitSystem();
  bool initialised = false;

  // Every tourist wave of the table, in order, still locked.
  std::vector<std::shared_ptr<GameGainEventData>> CreateOriGameGainEventData() const;
  // The one wave object, whatever the id.
  std::shared_ptr<GameGainEvent> GetGameGainEventLogicByID(const std::string& /*id*/) const { return gameGainEventBase; }

  const config::GameGainConfig* gameGainConfig = nullptr;
  std::vector<config::GameGainConfigData> gameGainConfigDatas;
  std::shared_ptr<GameGainEvent> gameGainEventBase = std::make_shared<GameGainEvent>();
};

}  // namespace game
