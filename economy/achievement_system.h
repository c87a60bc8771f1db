#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/progress_records.h"

namespace game {

// The four achievement chains (tourist types, environment levels, gates, employee levels) and
// their steps. The checks are MainManager's; the screen is AchievementPopup.
class AchievementSystem : public Singleton<AchievementSystem> {
 public:
  void InitSystem();
  // Rebuilds the four chains from the table, rows in file order by type 1 to 4.
  void UpdateList();
  // The first step of chains 1 to 4; also clears the player's offline cap.
  std::vector<std::shared_ptr<AchievementData>> CreateOriAchievementDataAll();
  std::shared_ptr<AchievementData> CreateOriAchievementData(int32_t type);
  // Moves the record to the next step of its chain: true with one; false, the chain exhausted
  // (id "10000", type 0, finished), when there is none. An id not in the chain counts as its
  // first step.
  bool SetNextAchievement(AchievementData& data);
  // The chain of a type 1 to 4, or null.
  const std::vector<const config::AchievementConfigData*>* GetChain(int32_t type) const;

  static constexpr const char* kExhaustedId = "10000";

  bool initialised = false;
  const config::AchievementConfig* achievementConfig = nullptr;
  const config::AchievementConfigData* achievementConfigData = nullptr;  // the row used last
  std::vector<const config::AchievementConfigData*> touristAchievementList;
  std::vector<const config::AchievementConfigData*> environmentAchievementList;
  std::vector<const config::AchievementConfigData*> gateAchievementList;
  std::vector<const config::AchievementConfigData*> employeeAchievementList;

 private:
  std::vector<const config::AchievementConfigData*>* Chain(int32_t type);
};

}  // namespace game
