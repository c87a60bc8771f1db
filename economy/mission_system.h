#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/progress_records.h"

namespace game {

// Builds the player's main-line mission from the mission table and names it. The checks and the
// claim are MainManager's; the screen is MissionPopup.
class MissionSystem : public Singleton<MissionSystem> {
 public:
  static constexpr const char* kAllDoneName = "全部完成";
  static constexpr const char* kBigBankNoteSprite = "Assets/HotUpdate/Arts/Common/Item/BigBankNote.png";
  static constexpr const char* kBigDiamondSprite = "Assets/HotUpdate/Arts/Common/Item/BigDiamonds.png";

  // Takes the tables, then starts the reward icons' loads without waiting.
  void InitSystem();
  void PreloadAssetsData();
  bool initialised = false;

  // The first row of the mission table as a fresh, unfinished mission.
  std::shared_ptr<MissionData> CreateOriMissionData();
  // Moves the record to row id + 1: true with the new row; false, the chain finished (id n + 1,
  // kind 0, finished, "全部完成"), when there is none. An id that is not a decimal number has
  // no successor: the chain ends with its id kept.
  bool SetNextMission(MissionData& data);
  // Sets the shown name by the mission's kind; kind 1 and unknown kinds keep theirs.
  void ReSetMissionName(MissionData& data) const;
  std::string GetEmployeeNameByMapAndPosition(int32_t mapIndex, int32_t position) const;
  std::string GetAmbienceNameByMapAndPosition(int32_t mapIndex, int32_t position) const;

  // The mission id read as a decimal integer; nothing for any other text (server ids are not
  // trusted to be numbers).
  static std::optional<int64_t> ParseMissionId(std::string_view id);
  // The table row of the id as the chain reads it (the number written back in decimal), or null.
  const config::MissionConfigData* GetMissionRow(std::string_view id) const;

  const config::MissionConfig* missionConfig = nullptr;
  const config::MissionConfigData* missionConfigData = nullptr;  // the row looked up last
  const config::TouristConfig* touristConfig = nullptr;
  const config::GateDeviceConfig* gateDeviceConfig = nullptr;
  const config::EmployeeConfig* employeeConfig = nullptr;
  const config::AmbienceConfig* ambienceConfig = nullptr;

 private:
  // The tables as InitSystem took them, or straight from the config service for callers that
  // run before it (the new player's records, tools).
  const config::MissionConfig* Missions() const;
  const config::TouristConfig* Tourists() const;
  const config::GateDeviceConfig* Devices() const;
  const config::EmployeeConfig* Employees() const;
  const config::AmbienceConfig* Ambiences() const;
  static void CopyRow(const config::MissionConfigData& row, MissionData& d);
};

}  // namespace game
