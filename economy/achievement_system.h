#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/player_data.h"

namespace game {

// The four achievement chains and their first steps. Until the checks arrive this holds only
// what the new player needs.
class AchievementSystem : public Singleton<AchievementSystem> {
 public:
  void InitSystem();
  // Rebuilds the four chains from the table, rows in file order by type 1 to 4.
  void UpdateList();
  // The first step of chains 1 to 4; also clears the player's offline cap.
  std::vector<std::shared_ptr<AchievementData>> CreateOriAchievementDataAll();
  std::shared_ptr<AchievementData> CreateOriAchievementData(int32_t type);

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
