#include "host/startup/game_controller.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/base_panel.h"
#include "app/game_hooks.h"
#include "app/guide_hooks.h"
#include "app/panel_type.h"
#include "app/ui_system.h"
#include "config/config_loader.h"
#include "config/config_service.h"
#include "economy/achievement_system.h"
#include "economy/ad_system.h"
#include "economy/award_system.h"
#include "economy/data_manager.h"
#include "economy/guide_record_hooks.h"
#include "economy/main_manager.h"
#include "economy/mission_system.h"
#include "economy/notice_system.h"
#include "economy/score_unlock_system.h"
#include "economy/settings_source.h"
#include "economy/supervision_system.h"
#include "economy/welfare_system.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/template.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/facility_components.h"
#include "facilities/game_event_system.h"
#include "facilities/game_gain_event_system.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "minigame/quick_spot_system.h"
#include "net/login_system.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "net/update_system.h"
#include "park/gate_system.h"
#include "park/map_controller.h"
#include "park/map_facility_hooks.h"
#include "park/map_system.h"
#include "park/touris_obj.h"
#include "park/touris_system.h"
#include "tutorial/guide_cues.h"
#include "tutorial/guide_system.h"

namespace game {

namespace {
void Probe(const std::function<void(std::string_view)>& probe, std::string_view name) {
  if (probe) probe(name);
}

// The templates without which the first minutes cannot be played: the login and main screens,
// the popups every entry preloads (the incident and guide-mask popups), both tourists and the
// current map. One that is missing or broken, or whose root is not what its users take (a screen,
// a tourist), stops the start-up, naming the file, instead of a game with no login screen, stuck
// on it, with no tourists or an empty park. The screens and tourists are also built once out of
// the scene, so their components' fields are read too; the map is built for real as soon as it is
// entered, and a failure there is reported by the map switch.
void CheckStartupTemplates() {
  using Usable = std::function<std::string(eng::GameObject&)>;
  const Usable screen = [](eng::GameObject& root) {
    return root.GetComponent<BasePanel>() ? std::string() : std::string("the root holds no screen component");
  };
  const Usable tourist = [](eng::GameObject& root) {
    return root.GetComponent<TourisObjBase>() ? std::string() : std::string("the root holds no tourist component");
  };
  struct Needed {
    std::string path;
    bool build;
    Usable usable;
  };
  std::vector<Needed> needed = {{PanelPrefabPath(PanelType::LoginPanel), true, screen},
                                {PanelPrefabPath(PanelType::MainPanel), true, screen},
                                {PanelPrefabPath(PanelType::GameEventTempPopup), true, screen},
                                {PanelPrefabPath(PanelType::GuideMaskPopup), true, screen},
                                {TourisSystem::kNormalTouristPath, true, tourist},
                                {TourisSystem::kSpecialTouristPath, true, tourist}};
  if (DataManager::Instance().playerData)
    for (const auto& m : DataManager::Instance().playerData->mapDatas)
      if (m && m->isCurrentMap)
        if (const char* map = MapSystem::GetMapObjPath(m->mapIndex)) needed.push_back({map, false, {}});
  for (const Needed& n : needed) {
    std::string error;
    auto t = eng::AssetStore::Get().LoadChecked<eng::Template>(n.path, error);
    if (!t) throw std::runtime_error(error.empty() ? n.path + ": not found" : error);
    if (n.build) eng::TrialBuild(*t, n.usable);
  }
}

// The audio table's rows for the audio service, which knows no tables.
std::vector<AudioRow> SoundTable() {
  std::vector<AudioRow> rows;
  const auto& table = ConfigService::Instance().audioConfig;
  if (!table) return rows;
  rows.reserve(table->GetDataList().size());
  for (const config::AudioConfigData& r : table->GetDataList())
    rows.push_back({r.id, r.path, r.volume, r.type, r.isLoop, r.MaxNum, r.Interval});
  return rows;
}

// The tutorial takes the tutorial records that come from below it. This wiring holds no state and is
// the same in every game, so it is in place from the program's load on: a record that arrives
// before a start-up (or in a test without one) still reaches the tutorial, and a test reset keeps it.
void InstallGuideRecordHooks() {
  GuideRecordHooks::received = [](std::shared_ptr<GuideData> data) {
    GuideSystem::Instance().OnReceiveGuideData(std::move(data));
  };
  GuideRecordHooks::created = [] { GuideSystem::Instance().CreateOriData(); };
}
[[maybe_unused]] const bool kGuideRecordHooksInstalled = (InstallGuideRecordHooks(), true);

// The calls of one kind of facility object on the map: its component, its binding, the leaving.
template <class Object, class Record>
FacilityObjectHooks<Object, Record> FacilityObjectCalls() {
  FacilityObjectHooks<Object, Record> calls;
  calls.find = [](eng::GameObject& g) { return g.GetComponent<Object>(); };
  calls.bind = [](Object& o, const Record& r) { o.SetData(r); };
  calls.exit = [](Object& o) { o.OnExitMap(); };
  return calls;
}
}  // namespace

void InstallGameHooks() {
  GameHooks::loginDone = [] { return MainManager::Instance().loginFlag; };
  GameHooks::soundSettings = [](int& music, int& sound) { return ReadSoundSettings(music, sound); };
  GameHooks::guideMaskWanted = [] { return GuideSystem::Instance().guideMaskFlag; };
  GameHooks::panelShown = [](int delta) { MainManager::Instance().followFlagCount += delta; };
  GameHooks::guideSetAside = [](int type) { return GuideSystem::Instance().SetAside(GuideType(type)); };
  GuideHooks::cue = AnswerGuideCue;
  InstallGuideRecordHooks();
  GameHooks::loginTime = []() -> eng::DateTime* {
    GameController* gc = GameController::Instance();
    return gc ? &gc->loginTime : nullptr;
  };
  // A map switch hands the map's records to the facilities in this order.
  MapController::mapHandlers = {
      [](MapData& m) { EmployeeSystem::Instance().HandleMapEmployeeData(m); },
      [](MapData& m) { AdvertisingSystem::Instance().HandleMapAdvertisingData(m); },
      [](MapData& m) { HospitalitySystem::Instance().HandleMapHospitalityData(m); },
      [](MapData& m) { StallSystem::Instance().HandleMapStallData(m); },
      [](MapData& m) { AmbienceSystem::Instance().HandleMapAmbienceData(m); },
  };
  // The map object's facility objects; the environment is also set up as soon as it is found.
  MapFacilityHooks::ambience = FacilityObjectCalls<AAmbienceObject, MapFacilityHooks::AmbienceList>();
  MapFacilityHooks::ambience.init = [](AAmbienceObject& o) { o.OnInit(); };
  MapFacilityHooks::advertising = FacilityObjectCalls<AdvertisingObject, std::shared_ptr<AdvertisingData>>();
  MapFacilityHooks::hospitality = FacilityObjectCalls<HospitalityObject, std::shared_ptr<HospitalityData>>();
  MapFacilityHooks::stall = FacilityObjectCalls<AStallsObject, std::shared_ptr<StallData>>();
}

void GameController::Start() {
  if (instance_ && instance_.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  InstallGameHooks();
  gameObject()->SetDontDestroyOnLoad(true);
  eng::Application::Get().targetFrameRate = 60;
  eng::Application::Get().vSyncCount = 0;
  startup_ = Startup::Running;
  startup_task_ = RunStartup();
}

eng::Task<void> GameController::RunStartup() {
  try {
    co_await InitGame();
    startup_ = Startup::Done;
  } catch (const std::exception& e) {
    // The start-up stops here: nothing is retried and the login screen never opens. The host
    // reports startupError() (one line, not a second copy in the log).
    startup_ = Startup::Failed;
    startup_error_ = e.what();
  }
}

eng::Task<void> GameController::InitGame() {
  Probe(startupProbe, "UpdateSystem.InitSystem");
  co_await UpdateSystem::Instance().InitSystem();
  Probe(startupProbe, "AssetService.OnInit");
  co_await AssetService::Instance().OnInit();
  Probe(startupProbe, "ConfigService.OnInit");
  co_await LoadConfigTables();

  // Fixed order; the calls before DataManager work without player data.
  const std::pair<const char*, void (*)()> calls[] = {
      {"AdSystem", [] { AdSystem::Instance().InitSystem(); }},
      {"LoginSystem", [] { LoginSystem::Instance().InitSystem(); }},
      {"MapSystem", [] { MapSystem::Instance().InitSystem(); }},
      {"GateSystem", [] { GateSystem::Instance().InitSystem(); }},
      {"AdvertisingSystem", [] { AdvertisingSystem::Instance().InitSystem(); }},
      {"AdvertisingContractSystem", [] { AdvertisingContractSystem::Instance().InitSystem(); }},
      {"UISystem", [] { UISystem::Instance().InitSystem(); }},
      {"TourisSystem", [] { TourisSystem::Instance().InitSystem(); }},
      {"EmployeeSystem", [] { EmployeeSystem::Instance().InitSystem(); }},
      {"MissionSystem", [] { MissionSystem::Instance().InitSystem(); }},
      {"GameEventSystem", [] { GameEventSystem::Instance().InitSystem(); }},
      {"GameGainEventSystem", [] { GameGainEventSystem::Instance().InitSystem(); }},
      {"AmbienceSystem", [] { AmbienceSystem::Instance().InitSystem(); }},
      {"StallSystem", [] { StallSystem::Instance().InitSystem(); }},
      {"HospitalitySystem", [] { HospitalitySystem::Instance().InitSystem(); }},
      {"NetSystem", [] { NetSystem::Instance().InitSystem(); }},
      {"AchievementSystem", [] { AchievementSystem::Instance().InitSystem(); }},
      {"DataManager", [] { DataManager::Instance().OnInit(); }},
      {"AwardSystem", [] { AwardSystem::Instance().InitSystem(); }},
      {"WelfareSystem", [] { WelfareSystem::Instance().InitSystem(); }},
      {"SupervisionSystem", [] { SupervisionSystem::Instance().InitSystem(); }},
      {"RankingSystem", [] { RankingSystem::Instance().InitSystem(); }},
      {"NoticeSystem", [] { NoticeSystem::Instance().InitSystem(); }},
      {"AudioService", [] { AudioService::Instance().InitSystem(SoundTable()); }},
      {"ScoreUnlockSystem", [] { ScoreUnlockSystem::Instance().InitSystem(); }},
      {"QuickSpotSystem", [] { QuickSpotSystem::Instance().InitSystem(); }},
      {"GuideSystem", [] { GuideSystem::Instance().InitSystem(); }},
  };
  for (auto& [name, call] : calls) {
    Probe(startupProbe, name);
    call();
  }
  CheckStartupTemplates();
  Probe(startupProbe, "OpenLogin");
  OpenLogin();
}

void GameController::Update() {
  if (eng::Application::Get().runInBackground) return;
  // A service that throws ends this frame's fan-out; the next frame starts from the first again.
  Probe(frameProbe, "AssetService");
  AssetService::Instance().OnUpdate();
  Probe(frameProbe, "MainManager");
  MainManager::Instance().OnUpdate();
  Probe(frameProbe, "MapController");
  MapController::Instance().OnUpdate();
  Probe(frameProbe, "AwardSystem");
  AwardSystem::Instance().OnUpdate();
  Probe(frameProbe, "SupervisionSystem");
  SupervisionSystem::Instance().OnUpdate();
  Probe(frameProbe, "WelfareSystem");
  WelfareSystem::Instance().OnUpdate();
  Probe(frameProbe, "AdvertisingSystem");
  AdvertisingSystem::Instance().OnUpdate();
  Probe(frameProbe, "HospitalitySystem");
  HospitalitySystem::Instance().OnUpdate();
  Probe(frameProbe, "RankingSystem");
  RankingSystem::Instance().OnUpdate();
  Probe(frameProbe, "StallSystem");
  StallSystem::Instance().OnUpdate();
  Probe(frameProbe, "AudioService");
  AudioService::Instance().OnUpdate();
  Probe(frameProbe, "NetSystem");
  NetSystem::Instance().OnUpdate();
}

void GameController::FixedUpdate() {
  if (eng::Application::Get().runInBackground) return;
  Probe(frameProbe, "MapController.OnFixedUpdate");
  MapController::Instance().OnFixedUpdate();
}

void GameController::OnApplicationPause(bool paused) {
  if (paused) ReleaseUnusedResources();
}

void GameController::ReleaseUnusedResources() {
  eng::Application::Get().UnloadUnusedAssets();
  eng::Application::Get().CollectGarbage();
}

void GameController::OpenLogin() { MainManager::Instance().OpenLoginPanel(); }

void GameController::SendCall() {
  // The network system's re-send sequence runs on this object; it arrives with the network.
}

void GameController::CheckGuide() {
  if (GameSetting::openGuide) GuideSystem::Instance().CheckCanStartGuide();
}

}  // namespace game
