/*
 * Turns rows of the mission table into the player's mission record and composes the name shown for
 * it. CreateOriMissionData starts a record from the first row, and SetNextMission moves an
 * existing one to the row whose id is one higher. Both run CopyRow before ReSetMissionName, since
 * the name is built from the copied type and target fields.
 */
#include "economy/mission_system.h"

#include <charconv>
#include <stdexcept>

#include "app/asset_service.h"
#include "config/config_service.h"
#include "economy/require_table.h"

namespace game {

// The pointers are borrowed through get() and do not follow a table the config service replaces
// later. One that is still null here is asked for again by its getter on each call.
void MissionSystem::InitSystem() {
  auto& cs = ConfigService::Instance();
  missionConfig = cs.missionConfig.get();
  touristConfig = cs.touristConfig.get();
  gateDeviceConfig = cs.gateDeviceConfig.get();
  employeeConfig = cs.employeeConfig.get();
  ambienceConfig = cs.ambienceConfig.get();
  PreloadAssetsData();
  initialised = true;
}

void MissionSystem::PreloadAssetsData() {
  // Tools and tests that load only the tables run without the asset service.
  if (!AssetService::Instance().loader()) return;
  for (const char* path : {kBigBankNoteSprite, kBigDiamondSprite})
    eng::FireAndForget(AssetService::Instance().GetAsset<eng::Sprite>(path), std::string("MissionSystem preload ") + path);
}

const config::MissionConfig* MissionSystem::Missions() const {
  return missionConfig ? missionConfig : ConfigService::Instance().missionConfig.get();
}
const config::TouristConfig* MissionSystem::Tourists() const {
  return touristConfig ? touristConfig : ConfigService::Instance().touristConfig.get();
}
const config::GateDeviceConfig* MissionSystem::Devices() const {
  return gateDeviceConfig ? gateDeviceConfig : ConfigService::Instance().gateDeviceConfig.get();
}
const config::EmployeeConfig* MissionSystem::Employees() const {
  return employeeConfig ? employeeConfig : ConfigService::Instance().employeeConfig.get();
}
const config::AmbienceConfig* MissionSystem::Ambiences() const {
  return ambienceConfig ? ambienceConfig : ConfigService::Instance().ambienceConfig.get();
}

// The whole text has to be consumed: "12a", "+12" and numbers beyond int64 give nothing, while
// "-3" and "007" parse as -3 and 7.
std::optional<int64_t> MissionSystem::ParseMissionId(std::string_view id) {
  int64_t v = 0;
  const char* end = id.data() + id.size();
  auto [p, ec] = std::from_chars(id.data(), end, v);
  if (ec != std::errc() || p != end || id.empty()) return std::nullopt;
  return v;
}

const config::MissionConfigData* MissionSystem::GetMissionRow(std::string_view id) const {
  const auto* table = Missions();
  const auto n = ParseMissionId(id);
  if (!table || !n) return nullptr;
  // Writing the number back normalises the key, so id "007" finds row "7".
  return table->GetDataByID(std::to_string(*n));
}

// Progress starts again at zero. The row's own name stays on show for the kinds that
// ReSetMissionName leaves alone.
void MissionSystem::CopyRow(const config::MissionConfigData& row, MissionData& d) {
  d.isFinish = false;
  d.currentID = row.id;
  d.name = row.name;
  d.type = row.type;
  d.rewardID = row.rewardID;
  d.rewardNum = row.rewardNum;
  d.targetNum = row.targetNum;
  d.targetMapIndex = row.targetMapIndex;
  d.targetIndex = row.targetIndex;
  d.finishedNum = 0;
}

std::shared_ptr<MissionData> MissionSystem::CreateOriMissionData() {
  const auto& rows = RequireTable(ConfigService::Instance().missionConfig, "MissionConfig").GetDataList();
  // front() needs a row, so an empty table throws. First means list order, not the lowest id.
  if (rows.empty()) throw std::runtime_error("MissionConfig has no first mission");
  auto d = std::make_shared<MissionData>();
  CopyRow(rows.front(), *d);
  ReSetMissionName(*d);
  return d;
}

bool MissionSystem::SetNextMission(MissionData& d) {
  // Cleared first, so a bad id or a missing table ends the chain below instead of reusing the row
  // of an earlier call.
  missionConfigData = nullptr;
  const auto n = ParseMissionId(d.currentID);
  const auto* table = Missions();
  // At INT64_MAX the + 1 would overflow, so that id counts as having no successor.
  if (n && table && *n < INT64_MAX) {
    const std::string next = std::to_string(*n + 1);
    missionConfigData = table->GetDataByID(next);
    // With "57" as the last row the id becomes "58", which GetMissionRow finds if the table later
    // gains that row.
    if (!missionConfigData) d.currentID = next;
  }
  if (missionConfigData) {
    // finishedStr and targetStr keep their texts until the next check.
    CopyRow(*missionConfigData, d);
    ReSetMissionName(d);
    return true;
  }
  // Target and reward fields keep the last mission's values. Type 0 has no case in
  // ReSetMissionName, so a later rename leaves the all-done name alone.
  d.isFinish = true;
  d.type = 0;
  d.name = kAllDoneName;
  return false;
}

void MissionSystem::ReSetMissionName(MissionData& d) const {
  const int32_t t = d.targetNum;
  const std::string ts = std::to_string(t);
  switch (d.type) {
    case 2: {
      std::string part;
      const auto* devices = Devices();
      if (devices && t >= 1) {
        // Eight rows repeat: target 8 gives 7 % 8 + 1 = 8 and target 9 gives 1. Target 0 would ask
        // for row 0, hence the t >= 1 test; the brackets then stay empty.
        if (const auto* row = devices->GetDataByID(std::to_string((t - 1) % 8 + 1))) {
          switch (d.targetMapIndex) {
            case 1:
              part = row->Map1GatePartName;
              break;
            case 2:
              part = row->Map2GatePartName;
              break;
            case 3:
              part = row->Map3GatePartName;
              break;
            case 4:
              part = row->Map4GatePartName;
              break;
            default:
              break;
          }
        }
      }
      d.name = "解锁[" + part + "]";
      break;
    }
    case 3:
      d.name = "广告招商满" + ts + "次";
      break;
    case 4:
      d.name = "升级员工[" + GetEmployeeNameByMapAndPosition(d.targetMapIndex, d.targetIndex) + "]到" + ts + "级";
      break;
    case 5:
      d.name = "雇员4s总数量满" + ts + "个";
      break;
    case 6: {
      std::string tourist;
      if (const auto* table = Tourists())
        if (const auto* row = table->GetDataByID(ts)) tourist = row->name;
      d.name = "解锁[" + tourist + "]";
      break;
    }
    case 7:
      d.name = "升级环境[" + GetAmbienceNameByMapAndPosition(d.targetMapIndex, d.targetIndex) + "]到满级";
      break;
    case 8:
      d.name = "游客总等级满" + ts + "级";
      break;
    default:
      break;
  }
}

// Scans the list in order, so the first row wins if two share a map and position. No match gives
// an empty name.
std::string MissionSystem::GetEmployeeNameByMapAndPosition(int32_t mapIndex, int32_t position) const {
  if (const auto* table = Employees())
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == mapIndex && row.passagewayIndex == position) return row.name;
  return {};
}

std::string MissionSystem::GetAmbienceNameByMapAndPosition(int32_t mapIndex, int32_t position) const {
  if (const auto* table = Ambiences())
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == mapIndex && row.positionIndex == position) return row.name;
  return {};
}

}  // namespace game
