// MainManager: entering the game, switching maps and the incident and tourist-wave schedulers.
#include <cmath>
#include <string>

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/game_hooks.h"
#include "app/game_setting.h"
#include "app/guide_hooks.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/app.h"
#include "engine/clock.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "facilities/game_event_logic.h"
#include "minigame/level_controller.h"
#include "park/map_controller.h"

namespace game {

namespace {

constexpr float kGameEventInterval = 180;
constexpr float kGameGainEventInterval = 600;
constexpr float kWaveMinFps = 30;
constexpr int32_t kOfflineMinScore = 50;

bool MapInFront() { return MapController::Exists() && MapController::Instance().currentMapObj; }

// One event schedule (incidents, tourist waves), over the manager's own fields: whether any kind
// is unlocked, whether the countdown runs, the countdown and the interval it starts over from.
struct Schedule {
  bool& haveUnlock;
  bool& canCount;
  float& counter;
  const float& interval;

  // Files every record unlocked already; one of them turns the schedule on.
  template <class Rec, class File>
  void CollectUnlocked(const std::vector<std::shared_ptr<Rec>>& records, File file) {
    for (const auto& e : records) {
      if (!e || !e->isUnlock) continue;
      file(e);
      haveUnlock = true;
      canCount = true;
    }
  }
  // Unlocks and files every locked record the score reaches. The first unlock of all turns the
  // schedule on, its countdown only while idle (nothing of the kind runs).
  template <class Rec, class Score, class File>
  void UnlockReached(const std::vector<std::shared_ptr<Rec>>& records, Score score, bool idle, File file) {
    for (const auto& e : records) {
      if (!e || e->isUnlock || e->unlockScore > score) continue;
      e->isUnlock = true;
      file(e);
      if (!haveUnlock) {
        haveUnlock = true;
        if (idle) canCount = true;
      }
    }
  }
  // Runs the countdown while a kind is unlocked, counting is on and nothing of the kind runs.
  // True when it ran out: counting stops and the countdown starts over from the interval.
  bool Due(bool running) {
    if (!haveUnlock || !canCount || running) return false;
    if (!eng::Countdown::Repeat(counter, eng::Time::deltaTime(), interval)) return false;
    canCount = false;
    return true;
  }
};

Schedule IncidentSchedule(MainManager& m) {
  return {m.haveUnlockGameEvent, m.canCountGameEvent, m.gameEventCounter, m.gameEventInterval};
}
Schedule WaveSchedule(MainManager& m) {
  return {m.haveUnlockGameGainEvent, m.canCountGameGainEvent, m.gameGainEventCounter, m.gameGainEventInterval};
}
// Incidents are filed by type (type 1 and the rest), waves in one list.
auto FileIncident(MainManager& m) {
  return [&m](const std::shared_ptr<GameEventData>& e) {
    (e->eventType == 1 ? m.unlockedTypeOneGameEventDatas : m.unlockedTypeTwoGameEventDatas).push_back(e);
  };
}
auto FileWave(MainManager& m) {
  return [&m](const std::shared_ptr<GameGainEventData>& e) { m.unlockedGameGainEventDatas.push_back(e); };
}

// Leaves the entry state however an entry ends: finished, failed, or dropped at a reset.
struct EntryTurn {
  std::shared_ptr<MainManager::EntryState> state;
  explicit EntryTurn(std::shared_ptr<MainManager::EntryState> s) : state(std::move(s)) { state->running = true; }
  ~EntryTurn() { state->running = false; }
  EntryTurn(const EntryTurn&) = delete;
  EntryTurn& operator=(const EntryTurn&) = delete;
};

}  // namespace

// ------------------------------------------------------------------ entering the game

void MainManager::EnterGame() {
  if (entry_->running) {
    // An entry is under way (a re-login download can end while one is suspended): this one runs
    // after it, once, however many arrive meanwhile.
    entry_->again = true;
    return;
  }
  eng::FireAndForget(RunEntries(entry_), "MainManager.EnterGame");
}

bool MainManager::IsEnteringGame() const { return entry_->running; }

eng::Task<void> MainManager::RunEntries(std::shared_ptr<EntryState> state) {
  EntryTurn turn(state);
  do {
    state->again = false;
    try {
      co_await MainManager::Instance().EnterGameSteps();
    } catch (const std::exception& e) {
      // The entry ends at the failed step; the steps before it stay done.
      eng::Log::Error(std::string("EnterGame: ") + e.what());
    }
    ++state->completed;
  } while (state->again);
}

eng::Task<void> MainManager::EnterGameSteps() {
  if (!isInited) OnInit();
  UISystem& ui = UISystem::Instance();
  // The two temp popups only need to exist in the panel cache.
  co_await ui.OpenPanel(PanelType::GameEventTempPopup, nullptr);
  ui.ClosePanel(PanelType::GameEventTempPopup);
  co_await ui.OpenPanel(PanelType::GuideMaskPopup, nullptr);
  ui.ClosePanel(PanelType::GuideMaskPopup);
  co_await LoadMap();
  co_await ui.OpenPanel(PanelType::MainPanel, nullptr);
  for (PanelType t : {PanelType::LoginPanel, PanelType::MaskPopup, PanelType::LoginMaskPopup})
    if (UISystem::HasPanel(t)) ui.ClosePanel(t);
  eng::DateTime loginTime = eng::Clock::LocalNow();
  if (eng::DateTime* kept = GameHooks::LoginTime()) *kept = loginTime;
  if (ShouldOfferOfflineRevenue(loginTime)) co_await ui.OpenPanel(PanelType::OfflineRevenuePopup, nullptr);
  AudioService& audio = AudioService::Instance();
  audio.InitMusicAndEffectIsWork();
  audio.PlayDetached("BackgroundMusic");
  audio.PlayDetached("BackgroundAmb");
  if (GameSetting::openGuide) GuideHooks::Tell(GuideCue::GameEntered);
}

bool MainManager::ShouldOfferOfflineRevenue(const eng::DateTime& loginTime) const {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->ResouceData || pd->ResouceData->scoreNum < kOfflineMinScore || pd->offlineMaxTime < 1) return false;
  // An unreadable start counts as now: no minute away.
  const eng::DateTime start = eng::Clock::ParseLenient(pd->offlineStartTime);
  const int64_t minutes = eng::Clock::SpanMs(start, loginTime) / 60000;
  return minutes >= 1;
}

void MainManager::OnInit() {
  MapController::Instance().OnInit();
  [](auto& levels) {
    if constexpr (requires { levels.OnInit(); }) levels.OnInit();
  }(LevelController::Instance());
  InitGameEvent();
  InitGameGainEvent();
  BoundMissionEventsAndInitCheckMission();
  BoundGameScoreCheck();
  BoundAchievementEventsAndInitCheckAchievement();
  isInited = true;
}

void MainManager::BoundGameScoreCheck() {
  auto& bus = EventService::Instance();
  // Registered once, however often entry runs: the new pair replaces the old.
  scoreListeners_.clear();
  scoreListeners_.push_back(bus.Subscribe(Events::onBaseResourceScoreNumChange, this, "CheckUnlockGameEvent",
                                          [] { MainManager::Instance().CheckUnlockGameEvent(); }));
  scoreListeners_.push_back(bus.Subscribe(Events::onBaseResourceScoreNumChange, this, "CheckUnlockGameGainEvent",
                                          [] { MainManager::Instance().CheckUnlockGameGainEvent(); }));
}

eng::Task<void> MainManager::LoadMap() {
  const auto pd = DataManager::Instance().playerData;
  if (!pd) co_return;
  // Every map flagged current is entered in list order; entering one clears the others' flags,
  // so the flagged ones are taken first. The last stays in front.
  std::vector<std::shared_ptr<MapData>> flagged;
  for (const auto& m : pd->mapDatas)
    if (m && m->isCurrentMap) flagged.push_back(m);
  for (const auto& m : flagged) {
    currentMapIndex = m->mapIndex;
    eng::Task<void> entry = MapController::Instance().EnterMap(m);
    co_await entry;
  }
}

void MainManager::EnterMap(int32_t mapIndex) {
  if (mapIndex == currentMapIndex) return;
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || mapIndex < 1 || mapIndex > static_cast<int32_t>(pd->mapDatas.size()) ||
      !pd->mapDatas[static_cast<size_t>(mapIndex - 1)]) {
    eng::Log::Error("EnterMap: the player has no map " + std::to_string(mapIndex));
    return;
  }
  const auto map = pd->mapDatas[static_cast<size_t>(mapIndex - 1)];
  currentMapIndex = map->mapIndex;
  eng::FireAndForget(MapController::Instance().EnterMap(map), "MainManager.EnterMap");
}

void MainManager::OnUpdate() {
  if (eng::Application::Get().runInBackground) return;
  UpdateGameEvent();
  UpdateGameGainEvent();
}

// ------------------------------------------------------------------ park incidents

void MainManager::InitGameEvent() {
  finishEventNum = 0;
  gameEventInterval = kGameEventInterval;
  gameEventCounter = kGameEventInterval;
  unlockedTypeOneGameEventDatas.clear();
  unlockedTypeTwoGameEventDatas.clear();
  if (const auto& pd = DataManager::Instance().playerData)
    IncidentSchedule(*this).CollectUnlocked(pd->gameEventDatas, FileIncident(*this));
  CheckUnlockGameEvent();
}

void MainManager::CheckUnlockGameEvent() {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->ResouceData) return;
  IncidentSchedule(*this).UnlockReached(pd->gameEventDatas, pd->ResouceData->scoreNum, !currentGameEvent,
                                        FileIncident(*this));
}

void MainManager::UpdateGameEvent() {
  if (!MapInFront()) return;
  if (IncidentSchedule(*this).Due(currentGameEvent != nullptr)) {
    currentGameEventData = CheckAndRunGameEvent();
    currentGameEvent =
        currentGameEventData ? GameEventLogics::Instance().GetGameEventLogicByID(currentGameEventData->id) : nullptr;
    if (currentGameEvent)
      currentGameEvent->OnGameEventBegin();
    else
      canCountGameEvent = true;
  }
  // Begin may already have ended it.
  if (auto running = currentGameEvent) running->OnGameEventUpdate();
}

std::shared_ptr<GameEventData> MainManager::CheckAndRunGameEvent() {
  const auto& one = unlockedTypeOneGameEventDatas;
  const auto& two = unlockedTypeTwoGameEventDatas;
  const std::vector<std::shared_ptr<GameEventData>>* list = nullptr;
  if (one.empty())
    list = two.empty() ? nullptr : &two;
  else if (two.empty())
    list = &one;
  else
    list = eng::Random::RangeInclusive(1, 2) == 1 ? &one : &two;
  if (!list) return nullptr;
  return (*list)[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list->size())))];
}

void MainManager::OnGameEventEnd() {
  canCountGameEvent = true;
  currentGameEvent = nullptr;
}

void MainManager::EndHeldGameEvent() {
  if (!currentGameEvent || canCountGameEvent) return;
  if (currentGameEvent->canCount)
    currentGameEvent->OnGameEventEnd();
  else
    OnGameEventEnd();
}

void MainManager::OnGameEventFinish() {
  OnGameEventEnd();
  ++finishEventNum;
  if (finishEventNum > 1) {
    finishEventNum = 0;
    UISystem::Instance().OpenPanelDetached(PanelType::HugeDiamondsPopup, nullptr);
  }
}

// ------------------------------------------------------------------ tourist waves

void MainManager::InitGameGainEvent() {
  gameGainNum = 0;
  gameGainEventInterval = kGameGainEventInterval;
  gameGainEventCounter = kGameGainEventInterval;
  unlockedGameGainEventDatas.clear();
  if (const auto& pd = DataManager::Instance().playerData)
    WaveSchedule(*this).CollectUnlocked(pd->gameGainEventDatas, FileWave(*this));
  CheckUnlockGameGainEvent();
}

void MainManager::CheckUnlockGameGainEvent() {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->ResouceData) return;
  WaveSchedule(*this).UnlockReached(pd->gameGainEventDatas, pd->ResouceData->scoreNum, true, FileWave(*this));
}

void MainManager::UpdateGameGainEvent() {
  if (!MapInFront() || fps < kWaveMinFps) return;
  if (!WaveSchedule(*this).Due(currentGameGainEvent != nullptr)) return;
  currentGameGainEventData = CheckAndRunGameGainEvent();
  currentGameGainEvent = GameEventLogics::Instance().gameGainEventBase;
  if (currentGameGainEvent && currentGameGainEventData) {
    auto wave = currentGameGainEvent;
    wave->OnGameGainEventBegin(currentGameGainEventData->id);
  } else {
    currentGameGainEvent = nullptr;
    canCountGameGainEvent = true;
  }
}

std::shared_ptr<GameGainEventData> MainManager::CheckAndRunGameGainEvent() {
  if (unlockedGameGainEventDatas.empty()) return nullptr;
  return unlockedGameGainEventDatas[static_cast<size_t>(
      eng::Random::Range(0, static_cast<int>(unlockedGameGainEventDatas.size())))];
}

void MainManager::OnGameGainEventEnd() {
  canCountGameGainEvent = true;
  currentGameGainEvent = nullptr;
}

void MainManager::OnRevertGameGain() {
  currentGameGainEvent = nullptr;
  canCountGameGainEvent = true;
  gameGainEventCounter = 0;
}

}  // namespace game
