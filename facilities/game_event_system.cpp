// The incident registry and what every incident shares: its start, the search timer, the 30-s
// countdown, the marker, the tap reward and the report to the scheduler.
#include "facilities/game_event_system.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "economy/require_table.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/time.h"
#include "facilities/game_event_popups.h"
#include "facilities/game_event_five.h"
#include "facilities/game_event_four.h"
#include "facilities/game_event_one.h"
#include "facilities/game_event_six.h"
#include "facilities/game_event_three.h"
#include "facilities/game_event_two.h"

namespace game {

// ------------------------------------------------------------------ GameEventSystem

void GameEventSystem::InitSystem() {
  gameEventConfig = ConfigService::Instance().gameEventConfig.get();
  // A missing table gives an empty list and the logics below are still registered, whereas
  // CreateOriGameEventData asks for the table through RequireTable.
  gameEventConfigDatas = gameEventConfig ? gameEventConfig->GetDataList() : std::vector<config::GameEventConfigData>{};
  auto& logics = GameEventLogics::Instance();
  // One object is made for each id and used for occurrence after occurrence, which is why
  // BeginGameEvent has to clear what the last one left.
  logics.RegisterGameEvent("1001", std::make_shared<GameEventOne>());
  logics.RegisterGameEvent("1002", std::make_shared<GameEventTwo>());
  logics.RegisterGameEvent("1003", std::make_shared<GameEventThree>());
  logics.RegisterGameEvent("1004", std::make_shared<GameEventFour>());
  logics.RegisterGameEvent("1005", std::make_shared<GameEventFive>());
  logics.RegisterGameEvent("1006", std::make_shared<GameEventSix>());
  // True means the marker is in view, so the arrow stays off until a marker's Update finds
  // otherwise.
  flag = true;
  initialised = true;
}

std::vector<std::shared_ptr<GameEventData>> GameEventSystem::CreateOriGameEventData() const {
  std::vector<std::shared_ptr<GameEventData>> list;
  for (const auto& row : RequireTable(ConfigService::Instance().gameEventConfig, "GameEventConfig").GetDataList()) {
    auto d = std::make_shared<GameEventData>();
    d->id = row.id;
    d->name = row.name;
    d->eventType = row.eventType;
    d->unlockScore = row.unlockScore;
    list.push_back(std::move(d));
  }
  return list;
}

std::shared_ptr<GameEventBase> GameEventSystem::GetGameEventLogicByID(const std::string& id) const {
  return GameEventLogics::Instance().GetGameEventLogicByID(id);
}

// ------------------------------------------------------------------ GameEventBase

void GameEventBase::OnGameEventBegin() {
  reCheckTimeCounter = kReCheckTime;
  AudioService::Instance().PlayDetached("EventStartSound");
  autoEndTime = kAutoEndTime;
  autoEndTimeCounter = kAutoEndTime;
}

void GameEventBase::BeginGameEvent(GameEventType type) {
  // A marker a dropped occurrence left up (its map was left while it was being staged) goes now.
  if (gameEventShow) ExitGameEvent();
  ForgetTargets();
  // The bump makes marks from earlier occurrences stale: a coroutine still waiting on a load for
  // one of them stops at its next KeepsRunning test.
  occurrences_.Bump();
  running_ = true;
  canCount = false;
  gameEventType = type;
  // The qualified name calls this class's own version past any override, so an override may itself
  // call BeginGameEvent without endless recursion.
  GameEventBase::OnGameEventBegin();
}

void GameEventBase::StepGameEvent() {
  if (!canUpdate) return;
  const float dt = eng::Time::deltaTime();
  // While the target is missing the countdown stands still, and a new search is made each time the
  // recheck timer runs out.
  if (TargetMissing()) {
    if (eng::Countdown::Repeat(reCheckTimeCounter, dt, kReCheckTime)) Search();
    return;
  }
  if (!canCount) return;
  FollowTarget();
  const bool over = eng::Countdown::Down(autoEndTimeCounter, dt);
  // With 30 s in all and 12 s left the ring shows (30 - 12) / 30 = 0.6. It is set before
  // OnGameEventEnd, which sends the marker back to the pool.
  if (MapGameEvent* marker = gameEventShow.get()) marker->SetProgress((autoEndTime - autoEndTimeCounter) / autoEndTime);
  if (over) OnGameEventEnd();
}

bool GameEventBase::StillRuns(eng::Staleness::Mark occurrence) const {
  // The mark must be the newest, the incident not yet ended, and the scheduler must still hold
  // this very object as the current one.
  return occurrences_.Holds(occurrence) && running_ && MainManager::Instance().currentGameEvent.get() == this;
}

eng::Task<bool> GameEventBase::StageMarker(eng::Staleness::Mark occurrence) {
  std::weak_ptr<GameEventBase> weak = weak_from_this();
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kMarkerPath);
  // The incident may have been destroyed during the load, so this is not touched until the lock
  // succeeds; self then keeps the object alive to the end.
  std::shared_ptr<GameEventBase> self = weak.lock();
  if (!self) co_return false;
  if (!self->KeepsRunning(occurrence)) co_return false;
  eng::GameObject* go = prefab ? PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, nullptr) : nullptr;
  MapGameEvent* marker = go ? go->GetComponent<MapGameEvent>() : nullptr;
  if (!marker) {
    // Without a marker nobody could settle the incident: it still counts down and times out.
    if (go) PoolService::Instance().Despawn(go);
    eng::Log::Error(std::string("incident marker template missing or broken: ") + kMarkerPath);
    co_return true;
  }
  self->gameEventShow = marker;
  // Init comes first because the two setters write to the button and the ring it looks up, and
  // skip them while they are null.
  marker->Init();
  marker->SetTargetPosition(self->targetPosition);
  marker->SetProgress(0);
  co_return true;
}

bool GameEventBase::KeepsRunning(eng::Staleness::Mark occurrence) {
  if (StillRuns(occurrence)) return true;
  Abandon(occurrence);
  return false;
}

void GameEventBase::Abandon(eng::Staleness::Mark occurrence) {
  // With a stale mark the state already belongs to a newer occurrence and must be left alone.
  // Otherwise the clean-up runs without a report, since the incident has ended or the scheduler no
  // longer holds it.
  if (!occurrences_.Holds(occurrence) || (running_ && MainManager::Instance().currentGameEvent.get() == this)) return;
  running_ = false;
  ExitGameEvent();
  ForgetTargets();
}

void GameEventBase::ExitGameEvent() {
  canUpdate = false;
  canCount = false;
  if (MapGameEvent* marker = gameEventShow.get()) {
    // The marker's Update returns early on this flag, so a pooled marker does not act for an
    // incident that is over.
    marker->haveTargetPosition = false;
    PoolService::Instance().Despawn(marker->gameObject());
  }
  gameEventShow = nullptr;
  if (UISystem::Exists())
    if (BasePanel* arrow = UISystem::Instance().CachedShown(PanelType::GameEventTempPopup)) arrow->HidePanel();
}

void GameEventBase::OnGameEventEnd() {
  if (!running()) return;
  ExitGameEvent();
  Release(false);
}

void GameEventBase::OnGameEventFinish() {
  if (!running()) return;
  FinishRewards();
  Release(true);
}

void GameEventBase::FinishRewards() {
  AudioService::Instance().PlayDetached("EventCompleteSound");
  // The diamonds fly from the marker, so this must happen before ExitGameEvent gives it back. The
  // reward below is added even if there is no marker or the main panel is not shown.
  if (MapGameEvent* marker = gameEventShow.get())
    if (UISystem::Instance().CachedShown(PanelType::MainPanel))
      PropItemSystem::Instance().PlayFlyAnimation(marker->transform(), PropItemType::Diamond, 6);
  ExitGameEvent();
  MainManager::Instance().AddDiamondNum(kFinishDiamonds);
}

void GameEventBase::ReportEnd(bool finished) {
  if (!running_) return;
  // Cleared before the manager is called, so a repeated or nested call reports nothing more.
  running_ = false;
  MainManager& mm = MainManager::Instance();
  // An incident that has been replaced must not end the one now current.
  if (mm.currentGameEvent.get() != this) return;
  if (finished)
    mm.OnGameEventFinish();
  else
    mm.OnGameEventEnd();
}

}  // namespace game
