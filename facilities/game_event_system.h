#pragma once
// The park incidents' records and registry, and the marker's last view state that the edge arrow
// reads.
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/progress_records.h"
#include "engine/math.h"
#include "facilities/game_event_logic.h"

namespace game {

class GameEventSystem : public Singleton<GameEventSystem> {
 public:
  // Takes the incident table and registers the six incidents under "1001" to "1006".
  void InitSystem();
  bool initialised = false;

  // Every incident of the table, in order, still locked.
  std::vector<std::shared_ptr<GameEventData>> CreateOriGameEventData() const;
  // The incident registered under the id, or null. The registry is GameEventLogics, which the
  // scheduler reads.
  std::shared_ptr<GameEventBase> GetGameEventLogicByID(const std::string& id) const;

  const config::GameEventConfig* gameEventConfig = nullptr;
  std::vector<config::GameEventConfigData> gameEventConfigDatas;
  // The marker's viewport point when it was last found out of view, its last world position and
  // whether its button was in view at its last test.
  float x = 0;
  float y = 0;
  float progress = 0;
  eng::Vec3 targetPosition{};
  bool flag = false;
};

}  // namespace game
