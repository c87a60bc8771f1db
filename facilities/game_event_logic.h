#pragma once
// The park incidents' and the tourist wave's logic objects as the schedulers see them, and where
// the schedulers find them. GameEventSystem and GameGainEventSystem fill the registry at start-up;
// the six incidents are in game_event_one.h .. game_event_six.h, the wave's spawner in game_gain_event.h.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"

namespace game {

class MapGameEvent;
class GameGainTourisObjCreater;
struct TourisData;
namespace config {
struct GameGainConfigData;
}

enum class GameEventType : int32_t {
  GameEventOne = 0,
  GameEventTwo = 1,
  GameEventThree = 2,
  GameEventFour = 3,
  GameEventFive = 4,
  GameEventSix = 5,
};

// One park incident. Begin is called once when the scheduler starts it, Update each frame while it
// runs with a map in front. It ends itself through MainManager::OnGameEventEnd (timed out) or
// OnGameEventFinish (handled); its own OnGameEventEnd is called when the map is left while its
// countdown runs. One object per incident, reused for every occurrence.
class GameEventBase : public std::enable_shared_from_this<GameEventBase> {
 public:
  static constexpr const char* kMarkerPath = "Assets/HotUpdate/Prefabs/Popup/GameEventPopup/MapGameEvent.prefab";
  static constexpr float kReCheckTime = 3;
  static constexpr float kAutoEndTime = 30;
  static constexpr int32_t kFinishDiamonds = 3;

  virtual ~GameEventBase() = default;
  // The common start: search timer, start sound, the 30-s countdown.
  virtual void OnGameEventBegin();
  virtual void OnGameEventUpdate() {}
  // Timed out or the map left: the common exit, then Release(false). Nothing when not running.
  virtual void OnGameEventEnd();
  // Tapped: the rewards, then Release(true). Nothing when not running.
  virtual void OnGameEventFinish();
  // What both ends share: no more frames, the marker back to the pool, the edge arrow hidden.
  virtual void ExitGameEvent();

  bool canUpdate = false;          // takes part in the frame updates
  float reCheckTimeCounter = 0;    // seconds to the next target search
  eng::Ref<MapGameEvent> gameEventShow;
  eng::Vec3 targetPosition{};      // where the marker stands
  bool canCount = false;           // the target is staged and the countdown runs
  float autoEndTime = kAutoEndTime;
  float autoEndTimeCounter = 0;
  GameEventType gameEventType = GameEventType::GameEventOne;

  // Between its start and the report of its end to the scheduler.
  bool running() const { return running_; }

 protected:
  // The start steps of every incident: type, the common start, a fresh occurrence.
  void BeginGameEvent(GameEventType type);
  // The frame steps every incident shares (search while the target is missing, follow, count
  // down, time out).
  void StepGameEvent();
  virtual bool TargetMissing() const { return true; }
  virtual void Search() {}
  virtual void FollowTarget() {}

  // This occurrence still runs: nothing ended it and no later start replaced it.
  bool StillRuns(eng::Staleness::Mark occurrence) const;
  eng::Staleness::Mark occurrence() const { return occurrences_.mark(); }
  // Loads the marker and puts it at targetPosition with an empty ring; false when the occurrence
  // ended meanwhile (nothing is left up then).
  eng::Task<bool> StageMarker(eng::Staleness::Mark occurrence);
  // A late search step found its occurrence ended without a clean-up of its own (the map was left
  // before the countdown ran): the marker goes, the targets are forgotten.
  void Abandon(eng::Staleness::Mark occurrence);
  // StillRuns after a wait; when not, the late step abandons the occurrence (above) and stops.
  bool KeepsRunning(eng::Staleness::Mark occurrence);
  virtual void ForgetTargets() {}
  // The tap's part before the incident's own clean-up: sound, icons, ExitGameEvent, 3 diamonds.
  void FinishRewards();
  // Tells the scheduler once; nothing when this incident is not the current one.
  void ReportEnd(bool finished);
  // The incident's own clean-up of what it staged, ending in ReportEnd(finished).
  virtual void Release(bool finished) { ReportEnd(finished); }

 private:
  bool running_ = false;
  eng::Staleness occurrences_;  // bumped by every start
};

// The tourist wave. One object, reused for every wave.
class GameGainEvent : public std::enable_shared_from_this<GameGainEvent> {
 public:
  GameGainEvent();
  virtual ~GameGainEvent();
  // Starts the wave of the id on the map in front; returns at once (the banner is awaited inside).
  virtual void OnGameGainEventBegin(const std::string& id);
  // Listener of onGameGainEventTourisEnterLine.
  void OnGameGainEventTourisEnterLine();
  // The spawner has made all its tourists.
  void CreateTourisFinish();
  void OnGameGainEventEnd();

  const config::GameGainConfigData* gameGainConfigData = nullptr;
  std::shared_ptr<GameGainTourisObjCreater> gameGainTourisObjCreater;
  std::vector<std::shared_ptr<TourisData>> targetTouristIDList;
  int32_t targetNum = 0;
  int32_t enterLineNum = 0;

 private:
  static eng::Task<void> Begin(std::weak_ptr<GameGainEvent> self, std::string id, eng::Staleness::Mark start);
  eng::Staleness starts_;
  std::vector<eng::Subscription> enterLineListeners_;  // one per start that reached a map, oldest first
};

// Where the schedulers look the logic objects up.
class GameEventLogics : public Singleton<GameEventLogics> {
 public:
  void RegisterGameEvent(const std::string& id, std::shared_ptr<GameEventBase> logic) { logics_[id] = std::move(logic); }
  // The incident logic registered under the id, or null.
  std::shared_ptr<GameEventBase> GetGameEventLogicByID(const std::string& id) const {
    auto it = logics_.find(id);
    return it == logics_.end() ? nullptr : it->second;
  }
  void UnregisterAll() { logics_.clear(); }
  const std::map<std::string, std::shared_ptr<GameEventBase>>& logics() const { return logics_; }
  // The one wave object, or null.
  std::shared_ptr<GameGainEvent> gameGainEventBase;

 private:
  std::map<std::string, std::shared_ptr<GameEventBase>> logics_;
};

}  // namespace game
