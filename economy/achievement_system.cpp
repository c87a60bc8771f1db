/*
 * Splits the achievement table into one chain per type and moves a player's record along its
 * chain. InitSystem must bind the table first; creating all records or advancing one runs it if
 * needed. The chains point into the table's rows, so UpdateList must run again if those rows are
 * replaced. achievementConfigData is shared working state holding the row picked last, or null
 * after a chain ends.
 */
#include "economy/achievement_system.h"

#include <stdexcept>
#include <string>

#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"

namespace game {

void AchievementSystem::InitSystem() {
  initialised = true;
  achievementConfig = &RequireTable(ConfigService::Instance().achievementConfig, "AchievementConfig");
  UpdateList();
}

std::vector<const config::AchievementConfigData*>* AchievementSystem::Chain(int32_t type) {
  switch (type) {
    case 1:
      return &touristAchievementList;
    case 2:
      return &environmentAchievementList;
    case 3:
      return &gateAchievementList;
    case 4:
      return &employeeAchievementList;
    default:
      return nullptr;
  }
}

void AchievementSystem::UpdateList() {
  // Cleared before the table check, so no old row pointers remain when there is no table.
  for (int t = 1; t <= 4; ++t) Chain(t)->clear();
  if (!achievementConfig) return;
  for (const auto& row : achievementConfig->GetDataList())
    if (auto* chain = Chain(row.type)) chain->push_back(&row);
}

// The list is in type order, so type t sits at index t - 1, the position AchievementPopup reads
// for its lines.
std::vector<std::shared_ptr<AchievementData>> AchievementSystem::CreateOriAchievementDataAll() {
  if (!initialised) InitSystem();
  std::vector<std::shared_ptr<AchievementData>> list;
  for (int t = 1; t <= 4; ++t) list.push_back(CreateOriAchievementData(t));
  if (auto& pd = DataManager::Instance().playerData) pd->offlineMaxTime = 0;
  return list;
}

std::shared_ptr<AchievementData> AchievementSystem::CreateOriAchievementData(int32_t type) {
  auto* chain = Chain(type);
  // An empty chain would leave the list one short and shift every later type's position.
  if (!chain || chain->empty())
    throw std::runtime_error("AchievementConfig has no step of type " + std::to_string(type));
  achievementConfigData = chain->front();
  auto d = std::make_shared<AchievementData>();
  d->isFinish = false;
  d->currentID = achievementConfigData->id;
  d->type = achievementConfigData->type;
  d->rewardTime = achievementConfigData->rewardTime;
  d->targetNum = achievementConfigData->targetNum;
  d->finishedNum = 0;
  return d;
}

const std::vector<const config::AchievementConfigData*>* AchievementSystem::GetChain(int32_t type) const {
  return const_cast<AchievementSystem*>(this)->Chain(type);
}

bool AchievementSystem::SetNextAchievement(AchievementData& d) {
  if (!initialised) InitSystem();
  achievementConfigData = nullptr;
  if (const auto* chain = GetChain(d.type); chain && !chain->empty()) {
    // An unknown currentID leaves pos at 0, so the record continues with the second row. With ids
    // a, b, c: b gives pos 1 and moves to c; c gives pos 2, and 3 is not below 3, so the chain
    // ends.
    size_t pos = 0;
    for (size_t i = 0; i < chain->size(); ++i) {
      if ((*chain)[i]->id == d.currentID) {
        pos = i;
        break;
      }
    }
    if (pos + 1 < chain->size()) achievementConfigData = (*chain)[pos + 1];
  }
  if (achievementConfigData) {
    // finishedStr and targetStr keep their texts until the next check.
    d.isFinish = false;
    d.currentID = achievementConfigData->id;
    d.type = achievementConfigData->type;
    d.rewardTime = achievementConfigData->rewardTime;
    d.targetNum = achievementConfigData->targetNum;
    d.finishedNum = 0;
    return true;
  }
  // Type 0 selects no chain, so another call leaves the record exhausted. rewardTime and targetNum
  // keep the last step's values.
  d.isFinish = true;
  d.type = 0;
  d.currentID = kExhaustedId;
  return false;
}

}  // namespace game
