#pragma once
#include <memory>
#include <string>

#include "app/singleton.h"
#include "economy/player_data.h"

namespace game {

// Builds the player's main-line mission from the mission table and names it. Until the mission
// checks arrive this holds only what the new player needs.
class MissionSystem : public Singleton<MissionSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;

  // The first row of the mission table as a fresh, unfinished mission.
  std::shared_ptr<MissionData> CreateOriMissionData();
  // Sets the shown name by the mission's kind; kind 1 and unknown kinds keep theirs.
  void ReSetMissionName(MissionData& data) const;
  std::string GetEmployeeNameByMapAndPosition(int32_t mapIndex, int32_t position) const;
  std::string GetAmbienceNameByMapAndPosition(int32_t mapIndex, int32_t position) const;
};

}  // namespace game
