#pragma once
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"

namespace game {

// Whether a feature is open at the player's park score, by the score-unlock table.
class ScoreUnlockSystem : public Singleton<ScoreUnlockSystem> {
 public:
  void InitSystem();
  // The first row of the type decides; false with no rows, no such row or no player data.
  bool CheckUnlock(int32_t unlockType) const;
  // Every row the score has reached, in file order. One list, rebuilt in place by each call.
  const std::vector<const config::ScoreUnlockConfigData*>& GetScoreUnlockConfigDataList();

  bool initialised = false;
  const config::ScoreUnlockConfig* scoreUnlockConfig = nullptr;
  std::vector<config::ScoreUnlockConfigData> scoreUnlockConfigDataList;  // the table's rows
  std::vector<const config::ScoreUnlockConfigData*> unlockConfigDataList;
};

}  // namespace game
