#include "app/host_api.h"

#include "app/game_components.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "engine/engine.h"

namespace game {

// Until the game's start-up exists the start scene is empty and starts at once.
void CreateStartScene(const std::string&) {
  eng::InitEngine();
  RegisterGameComponents();
  eng::GameObject::Create("GameController");
}
StartupState GetStartupState() { return StartupState::Done; }
std::string StartupError() { return {}; }
std::vector<std::string> OpenScreenNames() { return {}; }
std::string PlayerStateJson() { return "null"; }
std::string StatusLine() { return "no game yet"; }

void ResetGameForTests() {
  SingletonRegistry::ResetAll();
  eng::ResetEngine();
  GameSetting::Reset();
}

}  // namespace game
