/*
 * Tells which features the player's score has opened. InitSystem copies the table's rows and must
 * run before the queries, which find nothing in an empty copy. The score is read afresh on each
 * call, so a change of score needs no refresh here.
 */
#include "economy/score_unlock_system.h"

#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"

namespace game {

void ScoreUnlockSystem::InitSystem() {
  initialised = true;
  scoreUnlockConfig = &RequireTable(ConfigService::Instance().scoreUnlockConfig, "ScoreUnlockConfig");
  scoreUnlockConfigDataList = scoreUnlockConfig->GetDataList();
  // The old pointers aim into the rows just replaced, so they must go.
  unlockConfigDataList.clear();
  unlockConfigDataList.reserve(scoreUnlockConfigDataList.size());
}

bool ScoreUnlockSystem::CheckUnlock(int32_t unlockType) const {
  const BaseResourceData* r = DataManager::Instance().Resources();
  if (!r || scoreUnlockConfigDataList.empty()) return false;
  for (const auto& row : scoreUnlockConfigDataList)
    if (row.unlockType == unlockType) return r->scoreNum >= row.needScore;
  return false;
}

const std::vector<const config::ScoreUnlockConfigData*>& ScoreUnlockSystem::GetScoreUnlockConfigDataList() {
  unlockConfigDataList.clear();
  const BaseResourceData* r = DataManager::Instance().Resources();
  if (!r) return unlockConfigDataList;
  for (const auto& row : scoreUnlockConfigDataList)
    if (row.needScore <= r->scoreNum) unlockConfigDataList.push_back(&row);
  return unlockConfigDataList;
}

}  // namespace game
