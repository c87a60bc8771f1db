#pragma once
// The park incidents' and the tourist wave's logic objects as the schedulers see them, and where
// the schedulers find them. The six incidents and the wave register themselves here.
#include <map>
#include <memory>
#include <string>

#include "app/singleton.h"

namespace game {

// One park incident. Begin is called once when the scheduler starts it, Update each frame while it
// runs with a map in front. It ends itself through MainManager::OnGameEventEnd (timed out) or
// OnGameEventFinish (handled); its own OnGameEventEnd is called when the map is left while its
// countdown runs.
class GameEventBase {
 public:
  virtual ~GameEventBase() = default;
  virtual void OnGameEventBegin() {}
  virtual void OnGameEventUpdate() {}
  virtual void OnGameEventEnd() {}
  virtual void OnGameEventFinish() {}
  virtual void ExitGameEvent() {}
  bool canCount = false;  // the incident has found its target and its countdown runs
};

// The tourist wave: begins one wave of the given id on the map in front.
class GameGainEvent {
 public:
  virtual ~GameGainEvent() = default;
  virtual void OnGameGainEventBegin(const std::string& id) = 0;
};

class GameEventLogics : public Singleton<GameEventLogics> {
 public:
  void RegisterGameEvent(const std::string& id, std::shared_ptr<GameEventBase> logic) { logics_[id] = std::move(logic); }
  // The incident logic registered under the id, or null.
  std::shared_ptr<GameEventBase> GetGameEventLogicByID(const std::string& id) const {
    auto it = logics_.find(id);
    return it == logics_.end() ? nullptr : it->second;
  }
  void UnregisterAll() { logics_.clear(); }
  // The one wave object, or null.
  std::shared_ptr<GameGainEvent> gameGainEventBase;

 private:
  std::map<std::string, std::shared_ptr<GameEventBase>> logics_;
};

}  // namespace game
