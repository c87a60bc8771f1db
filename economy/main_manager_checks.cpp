// MainManager's mission and achievement checks and the mission claim.
#include <string>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "economy/achievement_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/mission_system.h"
#include "economy/progress_ui.h"
#include "engine/log.h"
#include "park/map_system.h"
#include "park/touris_system.h"

namespace game {

namespace {

void RaiseMissionChange() { EventService::Instance().CallEvent(Events::onCurrentMissionChange); }
void RaiseAchievementDot() { EventService::Instance().CallEvent(Events::CallAchievementRedDotUpdate); }

// The current mission when it runs, is of the kind and has a table row; else null.
MissionData* RunningMission(int32_t kind) {
  // A non-null result also proves that a player record exists, which is why the checks dereference
  // Player() without a test.
  PlayerData* pd = Player();
  MissionData* m = pd ? pd->missionData.get() : nullptr;
  if (!m || m->type != kind || m->isFinish) return nullptr;
  if (!MissionSystem::Instance().GetMissionRow(m->currentID)) return nullptr;
  return m;
}

// Both texts show the target, whatever was reached: a count of 620 against 500 reads 500 of 500.
// Setting isFinish makes RunningMission return null from here on and opens the claim.
void Reached(MissionData& m) {
  m.isFinish = true;
  m.finishedStr = std::to_string(m.targetNum);
  m.targetStr = m.finishedStr;
}

// A mission that is reached or not shows 1 of 1 or 0 of 1.
void ReachedOrNot(MissionData& m, bool reached) {
  if (reached) {
    Reached(m);
    return;
  }
  // targetNum of these kinds names a device or a tourist type, not an amount, so it cannot serve
  // as the total here.
  m.finishedStr = "0";
  m.targetStr = "1";
}

// reached comes in beside value because the two can differ: LevelProgress shows 0 for a locked
// item but decides on its real level.
void Progress(MissionData& m, int32_t value, bool reached) {
  if (reached) {
    Reached(m);
    return;
  }
  m.finishedStr = std::to_string(value);
  m.targetStr = std::to_string(m.targetNum);
}

// The mission's map by its number; the table's numbers are not trusted to index the list.
MapData* TargetMap(const MissionData& m) {
  PlayerData* pd = Player();
  if (!pd) return nullptr;
  MapData* map = MapSystem::GetMapData(m.targetMapIndex, pd->mapDatas).get();
  if (!map) eng::Log::Warning("mission " + m.currentID + " names map " + std::to_string(m.targetMapIndex) + ", which the player lacks");
  return map;
}

template <class T>
T* AtPosition(const std::vector<std::shared_ptr<T>>& list, int64_t position1, const MissionData& m, const char* what) {
  // The range test runs before the cast, so 0 or a negative position cannot turn into a huge
  // index. A null entry falls through to the same warning.
  if (position1 >= 1 && position1 <= static_cast<int64_t>(list.size()))
    if (T* p = list[static_cast<size_t>(position1 - 1)].get()) return p;
  eng::Log::Warning("mission " + m.currentID + " names " + what + " " + std::to_string(position1) + ", which the map lacks");
  return nullptr;
}

// The level of the mission's item on its map, which alone decides; the progress shows 0 until the
// item is unlocked.
template <class T>
void LevelProgress(MissionData& m, std::vector<std::shared_ptr<T>> MapData::*list, const char* what) {
  T* item = nullptr;
  // targetIndex is a 1-based position in the map's list. Without the map or the item the mission
  // shows 0 and is not reached; a locked item at level 3 with target 5 also shows 0 of 5.
  if (MapData* map = TargetMap(m)) item = AtPosition(map->*list, m.targetIndex, m, what);
  Progress(m, item && item->isUnlock ? item->level : 0, item && item->level >= m.targetNum);
}

int32_t FullyTrainedEmployees(const PlayerData& pd) {
  int32_t n = 0;
  for (const auto& map : pd.mapDatas)
    if (map)
      for (const auto& e : map->employeeDatas)
        if (e && e->cultivateStatus == 2) ++n;
  return n;
}

// ---- achievement measures

int32_t OwnedTouristTypes(const PlayerData& pd) { return static_cast<int32_t>(pd.tourisDatas.size()); }

// The levels of the unlocked items of the kind over every map.
template <class T>
int32_t UnlockedLevels(const PlayerData& pd, std::vector<std::shared_ptr<T>> MapData::*list) {
  // Summed in 64 bits so that adding levels cannot overflow before SaturatingAdd brings the result
  // back to int32_t.
  int64_t sum = 0;
  for (const auto& map : pd.mapDatas)
    if (map)
      for (const auto& item : (*map).*list)
        if (item && item->isUnlock) sum += item->level;
  return progress::SaturatingAdd(0, sum);
}

int32_t UnlockedAmbienceLevels(const PlayerData& pd) { return UnlockedLevels(pd, &MapData::ambienceDatas); }

// Gates in map-then-gate order up to the first that is not opened with its first device bought.
int32_t GatesInOrder(const PlayerData& pd) {
  int32_t n = 0;
  for (const auto& map : pd.mapDatas) {
    if (!map) continue;
    for (const auto& g : map->gateDatas) {
      // The first gap ends the count for later maps too: with gates 1 to 3 passing, 4 closed and 5
      // open, the result is 3. empty() must be tested before front(), which is undefined on an
      // empty vector.
      const bool passes = g && g->status == 1 && !g->deviceItemDatas.empty() && g->deviceItemDatas.front() &&
                          g->deviceItemDatas.front()->status == 1;
      if (!passes) return n;
      ++n;
    }
  }
  return n;
}

// The isUnlock filter matters here: an employee record starts at level 1, so unhired ones would
// otherwise add to the sum.
int32_t HiredEmployeeLevels(const PlayerData& pd) { return UnlockedLevels(pd, &MapData::employeeDatas); }

void CheckAchievement(int32_t n, int32_t (*measure)(const PlayerData&)) {
  PlayerData* pd = Player();
  // n is both the record's type and its 1-based place in the list. An empty list is passed over
  // silently; one too short for n, or a null record, is logged.
  if (!pd || pd->achievementDatas.empty()) return;
  if (static_cast<size_t>(n) > pd->achievementDatas.size() || !pd->achievementDatas[static_cast<size_t>(n - 1)]) {
    eng::Log::Warning("no achievement record for type " + std::to_string(n));
    return;
  }
  AchievementData& a = *pd->achievementDatas[static_cast<size_t>(n - 1)];
  // An exhausted record is left as it is but still refreshes the red dot; a finished one, or one
  // whose type differs from its place, returns without doing so.
  if (a.currentID != AchievementSystem::kExhaustedId) {
    if (a.type != n || a.isFinish) return;
    const int32_t m = measure(*pd);
    // With a target of 10, a measure of 7 shows 7 of 10 and a measure of 12 finishes as 10 of 10.
    if (m < a.targetNum) {
      a.finishedStr = std::to_string(m);
    } else {
      a.isFinish = true;
      a.finishedStr = std::to_string(a.targetNum);
    }
    a.targetStr = std::to_string(a.targetNum);
  }
  RaiseAchievementDot();
}

}  // namespace

// ------------------------------------------------------------------ missions

void MainManager::BoundMissionEventsAndInitCheckMission() {
  auto& bus = EventService::Instance();
  // Registered once, however often entry runs: the new set replaces the old.
  missionListeners_.clear();
  auto keep = [&](const char* name, const char* op, auto fn) {
    missionListeners_.push_back(bus.Subscribe(name, this, op, std::move(fn)));
  };
  keep(Events::mOnBaseResourceBankNoteNumChangeAdded, "CheckIfMissionIsTypeOne",
       [this](int32_t amount) { CheckIfMissionIsTypeOne(amount); });
  keep(Events::mOnGateChange, "CheckIfMissionIsTypeTwo", [this] { CheckIfMissionIsTypeTwo(); });
  keep(Events::mOnAdvertisingChange, "CheckIfMissionIsTypeThree", [this] { CheckIfMissionIsTypeThree(); });
  // Two checks share this event; the kind test in RunningMission picks the one that fits the
  // mission.
  keep(Events::mOnEmployeeChange, "CheckIfMissionIsTypeFour", [this] { CheckIfMissionIsTypeFour(); });
  keep(Events::mOnEmployeeChange, "CheckIfMissionIsTypeFive", [this] { CheckIfMissionIsTypeFive(); });
  keep(Events::mOnTouristUnlock, "CheckIfMissionIsTypeSix", [this] { CheckIfMissionIsTypeSix(); });
  keep(Events::mOnAmbienceLvUp, "CheckIfMissionIsTypeSeven", [this] { CheckIfMissionIsTypeSeven(); });
  keep(Events::mOnTouristLvUp, "CheckIfMissionIsTypeEight", [this] { CheckIfMissionIsTypeEight(); });
  // Run after registering, so that targets met before this entry are noticed without waiting for
  // an event.
  CheckAllMission();
}

void MainManager::CheckAllMission() {
  PlayerData* pd = Player();
  if (!pd || !pd->missionData) return;
  if (!MissionSystem::Instance().GetMissionRow(pd->missionData->currentID)) {
    RaiseMissionChange();
    return;
  }
  // An amount of 0 rewrites the progress text without adding to the count.
  CheckIfMissionIsTypeOne(0);
  CheckIfMissionIsTypeTwo();
  CheckIfMissionIsTypeThree();
  CheckIfMissionIsTypeFour();
  CheckIfMissionIsTypeFive();
  CheckIfMissionIsTypeSix();
  CheckIfMissionIsTypeSeven();
  CheckIfMissionIsTypeEight();
}

void MainManager::CheckIfMissionIsTypeOne(int32_t amount) {
  MissionData* m = RunningMission(1);
  if (!m) return;
  // This kind keeps a running count in the record, while the other checks work from the player's
  // current state. Gains made before the mission ran are therefore not in it.
  m->finishedNum = progress::SaturatingAdd(m->finishedNum, amount);
  Progress(*m, m->finishedNum, m->finishedNum >= m->targetNum);
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeTwo() {
  MissionData* m = RunningMission(2);
  if (!m) return;
  bool reached = false;
  // targetNum packs gate and level into one number, eight levels to a gate: 8 is gate 1 level 8, 9
  // is gate 2 level 1, and 11 gives 10 / 8 + 1 = gate 2 with 10 % 8 + 1 = level 3.
  const int64_t t = m->targetNum;
  // A target of 0 would otherwise work out as gate 1 at level 0 and finish the mission at once.
  if (t >= 1) {
    if (MapData* map = TargetMap(*m))
      if (GateData* gate = AtPosition(map->gateDatas, (t - 1) / 8 + 1, *m, "gate"))
        reached = gate->level >= (t - 1) % 8 + 1;
  }
  ReachedOrNot(*m, reached);
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeThree() {
  MissionData* m = RunningMission(3);
  if (!m) return;
  const int32_t signed_ = Player()->totalAdNum;
  Progress(*m, signed_, signed_ >= m->targetNum);
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeFour() {
  MissionData* m = RunningMission(4);
  if (!m) return;
  LevelProgress(*m, &MapData::employeeDatas, "employee");
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeFive() {
  MissionData* m = RunningMission(5);
  if (!m) return;
  const int32_t n = FullyTrainedEmployees(*Player());
  Progress(*m, n, n >= m->targetNum);
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeSix() {
  MissionData* m = RunningMission(6);
  if (!m) return;
  // targetNum is the tourist type's id here. With openLevel off, a mission whose targetIndex is 10
  // is reached without owning the type.
  const bool reached = TourisSystem::Instance().GetTourisIsUnlockByID(std::to_string(m->targetNum)) ||
                       (!GameSetting::openLevel && m->targetIndex == 10);
  ReachedOrNot(*m, reached);
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeSeven() {
  MissionData* m = RunningMission(7);
  if (!m) return;
  LevelProgress(*m, &MapData::ambienceDatas, "environment item");
  RaiseMissionChange();
}

void MainManager::CheckIfMissionIsTypeEight() {
  MissionData* m = RunningMission(8);
  if (!m) return;
  const int32_t sum = TourisSystem::GetTourisTotalLv(Player()->tourisDatas);
  Progress(*m, sum, sum >= m->targetNum);
  RaiseMissionChange();
}

void MainManager::GetMissionRewardAndSetNextMission() {
  PlayerData* pd = Player();
  // Held, so a listener replacing the record cannot free it under us.
  std::shared_ptr<MissionData> m = pd ? pd->missionData : nullptr;
  if (!m || !m->isFinish || m->type == 0) return;
  // Copied, because AddItem raises events whose listeners may change the record before the icons
  // are chosen.
  const std::string rewardID = m->rewardID;
  // Paid while the record is still finished, so banknotes from the reward count neither for this
  // mission nor for the next, which SetNextMission sets up only afterwards.
  AddItem(rewardID, m->rewardNum);
  if (rewardID == "1000") progress::FlyFromMainPanel(PropItemType::Paper, {0, -3, 0});
  if (rewardID == "1001") progress::FlyFromMainPanel(PropItemType::Diamond, {0, -3, 0});
  MissionSystem::Instance().SetNextMission(*m);
  // The next mission may be met already, for example by levels gained earlier; it is then finished
  // here but waits for its own claim.
  CheckAllMission();
}

// ------------------------------------------------------------------ achievements

void MainManager::BoundAchievementEventsAndInitCheckAchievement() {
  auto& bus = EventService::Instance();
  achievementListeners_.clear();
  auto keep = [&](const char* name, const char* op, auto fn) {
    achievementListeners_.push_back(bus.Subscribe(name, this, op, std::move(fn)));
  };
  keep(Events::aOnTouristUnlock, "CheckIfAchievementIsTypeOne", [this] { CheckIfAchievementIsTypeOne(); });
  keep(Events::aOnAmbienceUnlockOrLvUp, "CheckIfAchievementIsTypeTwo", [this] { CheckIfAchievementIsTypeTwo(); });
  keep(Events::aOnGateChange, "CheckIfAchievementIsTypeThree", [this] { CheckIfAchievementIsTypeThree(); });
  keep(Events::aOnEmployeeChange, "CheckIfAchievementIsTypeFour", [this] { CheckIfAchievementIsTypeFour(); });
  CheckAllAchievement();
}

void MainManager::CheckAllAchievement() {
  // The four achievements advance side by side, each in its own record, while the mission checks
  // share one current mission.
  CheckIfAchievementIsTypeOne();
  CheckIfAchievementIsTypeTwo();
  CheckIfAchievementIsTypeThree();
  CheckIfAchievementIsTypeFour();
}

void MainManager::CheckIfAchievementIsTypeOne() { CheckAchievement(1, OwnedTouristTypes); }
void MainManager::CheckIfAchievementIsTypeTwo() { CheckAchievement(2, UnlockedAmbienceLevels); }
void MainManager::CheckIfAchievementIsTypeThree() { CheckAchievement(3, GatesInOrder); }
void MainManager::CheckIfAchievementIsTypeFour() { CheckAchievement(4, HiredEmployeeLevels); }

}  // namespace game
