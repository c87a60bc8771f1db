#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "economy/map_records.h"
#include "economy/progress_records.h"
#include "economy/resource_records.h"
#include "engine/clock.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"

namespace game {

// The only code that changes the three currencies, plus the gate-device purchase, hiring and the
// crossing economy's two formulas. Also holds run-time values several subsystems share.
//
// Balances are 32-bit. Sums are taken in 64 bits and saturate at the int32 limits, so a gain
// that would pass INT32_MAX leaves the balance at INT32_MAX instead of wrapping negative.
class MainManager : public Singleton<MainManager> {
 public:
  // Each frame: the incident scheduler, then the wave scheduler (main_manager_entry.cpp).
  void OnUpdate();
  // Opens the login screen without waiting for it.
  void OpenLoginPanel();

  // ---- currencies; every change raises its fixed event series after the balance is set
  void AddBankNoteNum(int32_t num);
  bool ReduceBankNoteNum(int32_t num);
  void AddDiamondNum(int32_t num);
  bool ReduceDiamondNum(int32_t num);
  void AddScoreNum(int32_t num);
  bool ReduceScoreNum(int32_t num);
  // "1000" banknotes, "1001" diamonds, "1002" score; any other id does nothing / fails.
  void AddItem(const std::string& id, int32_t num);
  bool ReduceItem(const std::string& id, int32_t num);

  // Buys one gate device: false, with nothing changed, when the banknotes do not cover it or the
  // device's gate is not in the player's maps.
  bool UpgradeGateDevice(DeviceItemData& itemData);
  // Hires employee employeeIndex (1-based) of map mapIndex (1-based); out-of-range is logged. The
  // selected map of the calling screen is not used.
  void UnlockEmployee(int32_t mapIndex, int32_t employeeIndex, int32_t selectedMapIndex = 0);

  // ---- crossing economy, in single precision
  // The fraction a crossing at the gate (1-based) is shortened by: employee + environment +
  // hospitality + welfare.
  float GetCrossTimeAddtion(const MapData& mapData, int32_t gateIndex) const;
  float GetEmployeeCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetAmbienceCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetHospitalityCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetWelfareCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  // 1.0 while income doubling runs, else 0.0.
  float GetWelfareCrossCostAddition() const;
  // What the queue line uses: (1 - addition) x crossTime, or 1 s in review builds.
  float GetCrossTime(const MapData& mapData, int32_t gateIndex, int32_t crossTime) const;
  // The fee for a crossing earning: (1.0 or 1.2 for a wave tourist, + doubling) x earning,
  // truncated; a product beyond the int32 range saturates.
  int32_t GetCrossFee(int32_t crossEarning, bool isGameGainTouris) const;

  // ---- missions and achievements (main_manager_checks.cpp)
  // Registers the eight mission checks on their events (once), then CheckAllMission.
  void BoundMissionEventsAndInitCheckMission();
  // A mission whose id has no table row only raises onCurrentMissionChange; otherwise the eight
  // checks run in order, the first with an amount of 0.
  void CheckAllMission();
  // Each check acts only on a running mission of its own kind, then raises onCurrentMissionChange.
  void CheckIfMissionIsTypeOne(int32_t amount);  // banknotes earned
  void CheckIfMissionIsTypeTwo();                // a gate's device
  void CheckIfMissionIsTypeThree();              // contracts signed
  void CheckIfMissionIsTypeFour();               // an employee's level
  void CheckIfMissionIsTypeFive();               // fully trained employees
  void CheckIfMissionIsTypeSix();                // a tourist type owned
  void CheckIfMissionIsTypeSeven();              // an environment item's level
  void CheckIfMissionIsTypeEight();              // the tourists' total level
  // The claim of a finished mission (kind not 0): the reward, its icons, the next row, a re-check.
  // Anything else claims nothing.
  void GetMissionRewardAndSetNextMission();
  // Registers the four achievement checks on their events (once), then CheckAllAchievement.
  void BoundAchievementEventsAndInitCheckAchievement();
  void CheckAllAchievement();
  void CheckIfAchievementIsTypeOne();    // tourist types owned
  void CheckIfAchievementIsTypeTwo();    // levels of unlocked environment items
  void CheckIfAchievementIsTypeThree();  // gates opened with their first device, in order
  void CheckIfAchievementIsTypeFour();   // levels of hired employees

  // ---- entering the game, maps and the two event schedulers (main_manager_entry.cpp)
  // Enters the game without waiting: OnInit the first time, then on every entry the two temp
  // popups, the current map, the main screen, the login time, the offline offer, the music and
  // the tutorial check. A call while an entry is under way makes that entry run once more when
  // it ends, so entries never interleave.
  void EnterGame();
  bool IsEnteringGame() const;
  // Entries ended (finished or failed) since the start.
  int EnterGameCount() const { return entry_->completed; }
  void OnInit();
  // Enters every map flagged current, in list order.
  eng::Task<void> LoadMap();
  // Switches to map mapIndex (1-based) without waiting; the map in front or a map the player
  // does not have does nothing.
  void EnterMap(int32_t mapIndex);
  void BoundGameScoreCheck();
  void InitGameEvent();
  void CheckUnlockGameEvent();
  void UpdateGameEvent();
  std::shared_ptr<GameEventData> CheckAndRunGameEvent();
  void OnGameEventEnd();
  void OnGameEventFinish();
  // A map left while the incident countdown is held ends the running incident: by its own end
  // when it counts, else by dropping it here.
  void EndHeldGameEvent();
  void InitGameGainEvent();
  void CheckUnlockGameGainEvent();
  void UpdateGameGainEvent();
  std::shared_ptr<GameGainEventData> CheckAndRunGameGainEvent();
  void OnGameGainEventEnd();
  void OnRevertGameGain();
  // Hold and release the incident countdown.
  void SetGameEventStopCount() { canCountGameEvent = false; }
  void SetGameEventContinueCount() { canCountGameEvent = true; }

  struct EntryState {
    bool running = false;
    bool again = false;
    int completed = 0;
  };

  float fpsTime = 0;   // the frame-rate watchdog's clean-up timer
  float fpsTime2 = 0;  // and its game-over timer
  bool fpsFlag = false;  // the frame-rate mask was opened in this low phase
  int32_t currentMapIndex = 1;
  int32_t followFlagCount = 0;  // raised by each panel's show and each level entered, lowered by each hide and exit
  bool haveUnlockGameEvent = false;
  bool canCountGameEvent = false;
  float gameEventInterval = 0;
  float gameEventCounter = 0;
  std::vector<std::shared_ptr<GameEventData>> unlockedTypeOneGameEventDatas;
  std::vector<std::shared_ptr<GameEventData>> unlockedTypeTwoGameEventDatas;
  std::shared_ptr<GameEventData> currentGameEventData;
  std::shared_ptr<GameEventBase> currentGameEvent;
  int32_t finishEventNum = 0;
  bool haveUnlockGameGainEvent = false;
  bool canCountGameGainEvent = false;
  float gameGainEventInterval = 0;
  float gameGainEventCounter = 0;
  std::vector<std::shared_ptr<GameGainEventData>> unlockedGameGainEventDatas;
  std::shared_ptr<GameGainEventData> currentGameGainEventData;
  std::shared_ptr<GameGainEvent> currentGameGainEvent;
  int32_t gameGainNum = 0;
  bool isInited = false;

  bool loginFlag = false;  // the login screen has shown
  float fps = 0;

 private:
  static eng::Task<void> RunEntries(std::shared_ptr<EntryState> state);
  eng::Task<void> EnterGameSteps();
  bool ShouldOfferOfflineRevenue(const eng::DateTime& loginTime) const;
  std::shared_ptr<EntryState> entry_ = std::make_shared<EntryState>();
  BaseResourceData* Resources() const;
  std::vector<eng::Subscription> scoreListeners_;
  std::vector<eng::Subscription> missionListeners_;
  std::vector<eng::Subscription> achievementListeners_;
};

}  // namespace game
