// The tourist wave: its start on the map in front, its spawner, its end; and the wave registry.
#include "facilities/game_gain_event.h"

#include "app/event_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/require_table.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "facilities/game_gain_event_system.h"
#include "park/level_mode.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/touris_system.h"

namespace game {

namespace {
constexpr const char* kEnterLineOp = "OnGameGainEventTourisEnterLine";

// Null when there is no map controller or it holds no map, so the result must be checked before
// use.
AMapObj* FrontMap() { return MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr; }
}  // namespace

// ------------------------------------------------------------------ GameGainEventSystem

void GameGainEventSystem::InitSystem() {
  // A missing table is tolerated here: the pointer stays null and the row list empty. The pointer
  // only borrows the table, which the config service keeps.
  gameGainConfig = ConfigService::Instance().gameGainConfig.get();
  gameGainConfigDatas = gameGainConfig ? gameGainConfig->GetDataList() : std::vector<config::GameGainConfigData>{};
  // Both holders share one wave object, so it is reused from wave to wave and Begin has to clear
  // what the last one left.
  GameEventLogics::Instance().gameGainEventBase = gameGainEventBase;
  initialised = true;
}

// Builds new records on each call and reads the table from the service again, so it does not
// depend on InitSystem having run.
std::vector<std::shared_ptr<GameGainEventData>> GameGainEventSystem::CreateOriGameGainEventData() const {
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

// ------------------------------------------------------------------ GameGainEvent

GameGainEvent::GameGainEvent() : gameGainTourisObjCreater(std::make_shared<GameGainTourisObjCreater>()) {}

GameGainEvent::~GameGainEvent() = default;

// Returns without waiting for the start to finish. Taking the next mark outdates an earlier start
// still waiting at its popup. The wave must be owned by a shared_ptr, or the weak reference is
// empty and Begin quits at once.
void GameGainEvent::OnGameGainEventBegin(const std::string& id) {
  eng::FireAndForget(Begin(weak_from_this(), id, starts_.Next()), "tourist wave start");
}

// The id comes by value because the coroutine may outlive the caller's string. Once locked, self
// keeps the wave alive across the popup wait.
eng::Task<void> GameGainEvent::Begin(std::weak_ptr<GameGainEvent> weak, std::string id, eng::Staleness::Mark start) {
  auto self = weak.lock();
  if (!self) co_return;
  eng::Log::Info("进入游戏增益事件：" + id);
  const auto* table = ConfigService::Instance().gameGainConfig.get();
  self->gameGainConfigData = table ? table->GetDataByID(id) : nullptr;
  self->targetTouristIDList.clear();
  if (self->gameGainConfigData) {
    TourisSystem& tourists = TourisSystem::Instance();
    // Unknown types and types without a record are skipped. A type listed twice is kept twice and
    // so is drawn more often: with a, b, b all known, b fills two of the three places CreateTouris
    // picks from.
    for (const std::string& type : self->gameGainConfigData->touristType)
      if (tourists.IsTourisExist(type))
        if (auto record = tourists.GetTourisDataByID(type)) self->targetTouristIDList.push_back(std::move(record));
  }
  // Empty covers a missing table, an unknown id and a row with no known tourist type. Passing this
  // test also means gameGainConfigData is set, which the code after the popup relies on.
  if (self->targetTouristIDList.empty()) {
    MainManager::Instance().OnRevertGameGain();
    co_return;
  }
  // With level mode open the popup is skipped; nothing is awaited then, so the start needs no
  // second check.
  if (!LevelMode::Open()) {
    co_await UISystem::Instance().OpenPanel(PanelType::GameGainPopup, nullptr);
    // A later start (a map entered meanwhile) took over, or the wave was dropped.
    if (!self->starts_.Holds(start) || MainManager::Instance().currentGameGainEvent.get() != self.get()) co_return;
  }
  // Looked up only after the popup, since the map may have changed during the wait.
  AMapObj* map = FrontMap();
  // No map in front: a map switch is under way, and its entry begins the wave again.
  if (!map) co_return;
  // Must be set before SetGameGainEvent, which copies the target into the wave's record.
  self->targetNum = self->gameGainConfigData->touristNum;
  self->enterLineNum = 0;
  auto& spawner = *self->gameGainTourisObjCreater;
  // OnInit comes first: SetGameGainEvent files the record on the map the spawner has taken.
  spawner.OnInit(map);
  spawner.SetGameGainEvent(*self);
  map->EnterGameGainEvent(self->gameGainTourisObjCreater);
  GameGainEvent* raw = self.get();
  // The wave holds the registration and the callback holds the wave only weakly, so the two do not
  // keep each other alive.
  raw->enterLineListeners_.push_back(
      EventService::Instance().Subscribe(Events::onGameGainEventTourisEnterLine, raw, kEnterLineOp, [weak] {
        if (auto wave = weak.lock()) wave->OnGameGainEventTourisEnterLine();
      }));
}

// With a target of 20, the twentieth counted crossing drops a registration. This does not end the
// wave; that happens when the spawner has run through its entrances.
void GameGainEvent::OnGameGainEventTourisEnterLine() {
  ++enterLineNum;
  // The newest registration goes (a wave begun again holds one per start).
  if (enterLineNum >= targetNum && !enterLineListeners_.empty()) enterLineListeners_.pop_back();
}

void GameGainEvent::CreateTourisFinish() {
  // The map comes from the spawner, not from the front, so the one the wave was started on gets
  // its default spawner back. If it is gone, the end is still reported.
  if (AMapObj* map = gameGainTourisObjCreater ? gameGainTourisObjCreater->currentMapObj.get() : nullptr)
    map->SetToDefaultTourisObjCreater();
  OnGameGainEventEnd();
}

void GameGainEvent::OnGameGainEventEnd() {
  eng::Log::Info("结束游戏增益事件");
  MainManager::Instance().OnGameGainEventEnd();
}

// ------------------------------------------------------------------ GameGainTourisObjCreater

void GameGainTourisObjCreater::OnInit(AMapObj* map) {
  TakeMap(map);
  createTourisObjInterval = kInterval;
  // Starts full, so the first step comes one interval after the start instead of at once.
  createTourisObjIntervalCounter = kInterval;
  canCreate = true;
  currentCreateIndex = 0;
  bubbleExpressionType = {TourisExpressionType::cry, TourisExpressionType::angry, TourisExpressionType::amazed};
}

// The wave owns this spawner, so the way back is a weak reference; a shared one would keep both
// alive for good.
void GameGainTourisObjCreater::SetGameGainEvent(GameGainEvent& wave) {
  gameGainEvent = wave.weak_from_this();
  singleBornPointCreateNumCounter = 0;
  MainManager& mm = MainManager::Instance();
  // Raised before it is used as the key: from 4, this wave files its record under 5, and Enlist
  // gives its tourists that number. The record is new each time, so an earlier wave's stays as it
  // was.
  ++mm.gameGainNum;
  gainTouristData = std::make_shared<GameGainTouristData>();
  gainTouristData->targetNum = wave.targetNum;
  if (AMapObj* map = currentMapObj.get()) map->gainTouristDic[mm.gameGainNum] = gainTouristData;
}

void GameGainTourisObjCreater::ReStart() {
  canCreate = true;
  currentCreateIndex = 0;
}

// Each entrance step takes five ticks: four spawns and one to move on. With 3 entrances that is 15
// ticks and 12 spawn attempts, and the sixteenth tick ends the wave.
void GameGainTourisObjCreater::UpdateCreateTouris() {
  // Below the minimum frame rate the countdown stands still too, so a slow spell stretches the
  // wave instead of shortening it.
  if (!canCreate || MainManager::Instance().fps < kMinFps) return;
  if (!eng::Countdown::Lapsed(createTourisObjIntervalCounter, eng::Time::deltaTime())) return;
  createTourisObjIntervalCounter = createTourisObjInterval;
  AMapObj* map = currentMapObj.get();
  const int entrances = map ? static_cast<int>(map->normalEnters.size()) : 0;
  // A missing map counts as 0 entrances and ends the wave here, so below this point the map is set
  // and has at least one entrance.
  if (currentCreateIndex >= entrances) {
    canCreate = false;
    if (auto wave = gameGainEvent.lock()) wave->CreateTourisFinish();
    return;
  }
  if (singleBornPointCreateNumCounter < singleBornPointCreateNum) {
    // Whatever the step, the first or the second entrance.
    const int enter = std::min(eng::Random::RangeInclusive(0, 1), entrances - 1);
    // The cap matters on a map with one entrance, where a roll of 1 becomes 0.
    CreateTouris(map->normalEnters[static_cast<size_t>(enter)]);
    // Counts attempts: it rises even when CreateTouris returns without spawning.
    ++singleBornPointCreateNumCounter;
  } else {
    singleBornPointCreateNumCounter = 0;
    ++currentCreateIndex;
  }
}

void GameGainTourisObjCreater::CreateTouris(eng::Transform* enter) {
  auto wave = gameGainEvent.lock();
  if (!wave || wave->targetTouristIDList.empty() || !enter) return;
  const auto& list = wave->targetTouristIDList;
  // Copies the shared pointer, so moving it into the spawn below leaves the list intact for the
  // next draw.
  auto type = list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))];
  if (!type) return;
  tourisObjCreaterType = type->typeIndex == 1 ? TourisObjCreaterType::normalTouris : TourisObjCreaterType::specialTouris;
  StartSpawn(enter, std::move(type), SpawnRules{true, true, kWaveSpeed, kWaveMass}, "wave tourist spawn");
}

eng::Vec3 GameGainTourisObjCreater::GetBornPoint() {
  AMapObj* map = currentMapObj.get();
  return map ? RandomPosition(map->gameGainBornPoints) : eng::Vec3{};
}

void GameGainTourisObjCreater::Enlist(TourisObjBase& tourist) {
  tourist.key = MainManager::Instance().gameGainNum;
  // Without a record the tourist is numbered but not listed.
  if (gainTouristData) gainTouristData->gainTourists.emplace_back(&tourist);
}

}  // namespace game
