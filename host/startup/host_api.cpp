/*
 * Starts the game from its asset folder, answers the host's questions about it as plain text, and
 * ends or resets it. CreateStartScene turns a failed build into stored text instead of throwing,
 * so the host learns of it by polling GetStartupState and StartupError, which look at that text
 * first and at the GameController second. The report functions only read, and ask whether a
 * service exists before using it, so they can be called before the start-up is done or after it
 * has failed.
 */
#include "host/startup/host_api.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/audio_service.h"
#include "app/game_hooks.h"
#include "app/guide_hooks.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/assets.h"
#include "engine/crypto.h"
#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/game_controller.h"
#include "net/net_setting.h"
#include "park/line_obj.h"
#include "park/map_controller.h"
#include "park/map_facility_hooks.h"
#include "park/park_stats.h"

namespace game {

namespace {
// Why the start scene could not be built ("" when it was).
std::string& SceneError() {
  // A local static is built on first use, and the returned reference lets callers both read and
  // set it.
  static std::string e;
  return e;
}

void BuildStartScene(const std::string& assetRoot) {
  // The step, the solver passes, the art sizes and the clip lengths come from these: a game
  // without one would play differently, not fail.
  for (const auto& [what, file] : {std::pair{"project settings file", "ProjectSettings.json"},
                                   std::pair{"art manifest", "Assets/HotUpdate/art.json"},
                                   std::pair{"audio manifest", "Assets/HotUpdate/audio.json"}}) {
    // The error_code overload reports a failed lookup as false instead of throwing, so such a path
    // ends in the same AssetError as a missing file.
    std::error_code ec;
    const std::string path = assetRoot + "/" + file;
    if (!std::filesystem::is_regular_file(path, ec)) throw eng::AssetError(std::string(what) + " not found: " + path);
  }
  auto& store = eng::AssetStore::Get();
  store.SetRoot(assetRoot);
  if (!store.manifestError().empty()) throw eng::AssetError(store.manifestError());
  // The physics step and solver passes come with the assets.
  std::string error;
  if (!eng::LoadProjectSettings(assetRoot + "/ProjectSettings.json", &error)) throw eng::AssetError(error);
  const std::string scenePath = assetRoot + "/Scenes/Start.json";
  if (!std::ifstream(scenePath)) throw eng::AssetError("start scene not found: " + scenePath);
  const nlohmann::json scene = eng::ReadJsonFile(scenePath);
  // A top level that is no object, a missing "roots" and a "roots" that is no array all end in the
  // error below; the iterator is dereferenced only after the first two are ruled out. An empty
  // array passes and builds nothing.
  const auto roots = scene.is_object() ? scene.find("roots") : scene.end();
  if (!scene.is_object() || roots == scene.end() || !roots->is_array())
    throw eng::AssetError(scenePath + ": expected an object with a \"roots\" array");
  for (const auto& root : *roots) eng::InstantiateJson(root, nullptr, scenePath, &scene);
}
}  // namespace

void CreateStartScene(const std::string& assetRoot) {
  eng::InitEngine();
  // Component classes must be registered before the scene's objects are built from them.
  RegisterGameComponents();
  // Drops the failure of an earlier attempt, which would otherwise keep the state at Failed.
  SceneError().clear();
  try {
    BuildStartScene(assetRoot);
  } catch (const std::exception& e) {
    SceneError() = e.what();
  }
}

StartupState GetStartupState() {
  // Checked first because a failed scene may have left no controller, and that case reads as
  // Running below.
  if (!SceneError().empty()) return StartupState::Failed;
  GameController* gc = GameController::Instance();
  // The controller sets its instance in Start, so until that has run the start-up counts as
  // Running.
  if (!gc) return StartupState::Running;
  switch (gc->startup()) {
    case GameController::Startup::Done: return StartupState::Done;
    case GameController::Startup::Failed: return StartupState::Failed;
    default: return StartupState::Running;
  }
}

std::string StartupError() {
  if (!SceneError().empty()) return SceneError();
  GameController* gc = GameController::Instance();
  return gc ? gc->startupError() : std::string();
}

std::vector<std::string> OpenScreenNames() {
  std::vector<std::string> out;
  if (!UISystem::Exists()) return out;
  for (BasePanel* p : UISystem::Instance().ShownPanels()) out.push_back(p->TypeName());
  return out;
}

std::string PlayerStateJson() {
  if (!DataManager::Exists() || !DataManager::Instance().playerData) return "null";
  nlohmann::json j;
  to_json(j, *DataManager::Instance().playerData);
  // The argument is the indent width, so the result spans several lines, unlike the status lines
  // below.
  return j.dump(1);
}

std::string StatusLine() {
  const PlayerData* pd = DataManager::Exists() ? DataManager::Instance().playerData.get() : nullptr;
  if (!pd || !pd->ResouceData) return "no player data yet";
  // Stays 0 when no map is marked current; if several are, the last one wins.
  int currentMap = 0;
  for (const auto& m : pd->mapDatas)
    if (m && m->isCurrentMap) currentMap = m->mapIndex;
  // Each missing source falls back to zero, so the fields up to fps are printed in every case.
  const float fps = MainManager::Exists() ? MainManager::Instance().fps : 0.0f;
  const AMapObj* map = MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr;
  const int walking = map ? map->WalkingCount() : 0;
  const int queued = map ? map->QueuedCount() : 0;
  const int64_t crossings = ParkStats::Exists() ? ParkStats::Instance().crossings : 0;
  const int64_t fees = ParkStats::Exists() ? ParkStats::Instance().feesCredited : 0;
  std::ostringstream s;
  s << "banknotes " << pd->ResouceData->bankNoteNum << ", diamonds " << pd->ResouceData->diamondNum << ", score "
    << pd->ResouceData->scoreNum << ", map " << currentMap << ", walking " << walking << ", queued " << queued
    << ", crossings " << crossings << " (fees " << fees << "), fps " << fps;
  // The queue of each opened gate, so a newly opened gate can be seen admitting.
  if (map) {
    // A working gate 2 with five tourists in its queue adds " 2:5".
    s << ", lines";
    for (const auto& [gate, line] : map->lineDic)
      if (line && line->canWork) s << " " << gate << ":" << line->GetTourisObjNum();
  }
  return s.str();
}

std::string DeviceStateLine() {
  const bool music = AudioService::Exists() && AudioService::Instance().musicIsWork;
  const bool effects = AudioService::Exists() && AudioService::Instance().effectIsWork;
  // Going through JSON quotes and escapes the text: a line break in the clipboard prints as \n,
  // which keeps the report on one line.
  nlohmann::json clip = eng::crypto::Clipboard::Get();
  std::ostringstream s;
  s << "music " << (music ? "on" : "off") << ", sound " << (effects ? "on" : "off") << ", clipboard " << clip.dump();
  return s.str();
}

void ShutdownGame() {
  SceneError().clear();
  // Services go before the engine is reset, while the scene objects they refer to still exist.
  SingletonRegistry::ResetAll();
  eng::ResetEngine();
}

void ResetGameForTests() {
  // The probes are static members, so they outlive the controller and have to be cleared by hand.
  GameController::startupProbe = nullptr;
  GameController::frameProbe = nullptr;
  ShutdownGame();
  GameHooks::Reset();
  GuideHooks::Reset();
  // The next GameController::Start fills these handlers again through InstallGameHooks.
  MapController::mapHandlers.clear();
  MapFacilityHooks::Reset();
  // The reset has to precede the two assignments below, so that the test values are the ones that
  // remain.
  GameSetting::Reset();
  NetSetting::Reset();
  // A test's save store lives and dies with its game, unless the test names a file.
  GameSetting::savePath = ":memory:";
  // A test plays locally unless it names a server: a game started in a server mode would reach
  // for the production hosts at start-up.
  GameSetting::loginType = LoginType::local;
}

}  // namespace game
