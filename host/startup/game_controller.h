#pragma once
// The game's entry point and heartbeat: runs the start-up once and drives every service each frame.
#include <functional>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/registry.h"
#include "engine/task.h"

namespace game {

class GameController : public eng::Component {
 public:
  ENG_COMPONENT(GameController)
  static GameController* Instance() { return instance_.get(); }

  // Start-up entry, called once when the controller's object is created.
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;

  eng::Task<void> InitGame();
  void ReleaseUnusedResources();
  void OpenLogin();
  void SendCall();
  void CheckGuide();

  eng::DateTime loginTime;

  enum class Startup { NotStarted, Running, Done, Failed };
  Startup startup() const { return startup_; }
  const std::string& startupError() const { return startup_error_; }

  // Test probes: called with a step's name before the step runs (the start-up's awaited steps
  // and initialisers, and each service of the frame fan-out).
  static inline std::function<void(std::string_view)> startupProbe;
  static inline std::function<void(std::string_view)> frameProbe;

 private:
  eng::Task<void> RunStartup();
  static inline eng::Ref<GameController> instance_;
  eng::Task<void> startup_task_;
  Startup startup_ = Startup::NotStarted;
  std::string startup_error_;
};

// Sets every hook of app/game_hooks.h, app/guide_hooks.h and economy/guide_record_hooks.h, the
// park's map handlers and its table of facility calls (park/map_facility_hooks.h) to the system
// above that answers each; the start-up calls it first.
void InstallGameHooks();

}  // namespace game
