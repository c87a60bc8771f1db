/*
 * Gives the host a small set of calls to start the game, poll its progress and read its state.
 * CreateStartScene builds the scene; after that the state calls look up the controller and the UI
 * system on each call and hold no pointers, so they also answer before either exists.
 */
#include "app/host_api.h"

#include <fstream>
#include <sstream>

#include "app/game_components.h"
#include "app/game_controller.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "app/ui_system.h"
#include "engine/assets.h"
#include "engine/engine.h"

namespace game {

// Components are registered before any root is instantiated, because the scene names them as text.
// A missing file throws runtime_error; malformed JSON or an absent "roots" throws from the JSON
// library.
void CreateStartScene(const std::string& assetRoot) {
  eng::InitEngine();
  RegisterGameComponents();
  eng::AssetStore::Get().SetRoot(assetRoot);
  const std::string scenePath = assetRoot + "/Scenes/Start.json";
  std::ifstream in(scenePath);
  if (!in) throw std::runtime_error("start scene not found: " + scenePath);
  nlohmann::json scene = nlohmann::json::parse(in);
  for (auto& root : scene.at("roots")) eng::InstantiateJson(root, nullptr, scenePath);
}

StartupState GetStartupState() {
  GameController* gc = GameController::Instance();
  // Without a controller the start counts as still running, so a polling host keeps waiting.
  if (!gc) return StartupState::Running;
  switch (gc->startup()) {
    case GameController::Startup::Done: return StartupState::Done;
    case GameController::Startup::Failed: return StartupState::Failed;
    default: return StartupState::Running;
  }
}

std::string StartupError() {
  GameController* gc = GameController::Instance();
  return gc ? gc->startupError() : std::string();
}

std::vector<std::string> OpenScreenNames() {
  std::vector<std::string> out;
  // Checking Exists first answers with an empty list instead of asking for an instance.
  if (!UISystem::Exists()) return out;
  for (BasePanel* p : UISystem::Instance().ShownPanels()) out.push_back(p->TypeName());
  return out;
}

std::string PlayerStateJson() { return "null"; }

std::string StatusLine() {
  std::ostringstream s;
  s << "no player data yet; fps " << eng::Application::Get().targetFrameRate;
  return s.str();
}

void ResetGameForTests() {
  GameController::startupProbe = nullptr;
  GameController::frameProbe = nullptr;
  SingletonRegistry::ResetAll();
  eng::ResetEngine();
  GameSetting::Reset();
}

}  // namespace game
