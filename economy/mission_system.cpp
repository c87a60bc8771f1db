#include "economy/mission_system.h"

#include <stdexcept>

#include "config/config_service.h"
#include "economy/require_table.h"

namespace game {

std::shared_ptr<MissionData> MissionSystem::CreateOriMissionData() {
  const auto& rows = RequireTable(ConfigService::Instance().missionConfig, "MissionConfig").GetDataList();
  if (rows.empty()) throw std::runtime_error("MissionConfig has no first mission");
  const auto& row = rows.front();
  auto d = std::make_shared<MissionData>();
  d->isFinish = false;
  d->currentID = row.id;
  d->name = row.name;
  d->type = row.type;
  d->rewardID = row.rewardID;
  d->rewardNum = row.rewardNum;
  d->targetNum = row.targetNum;
  d->targetMapIndex = row.targetMapIndex;
  d->targetIndex = row.targetIndex;
  d->finishedNum = 0;
  ReSetMissionName(*d);
  return d;
}

void MissionSystem::ReSetMissionName(MissionData& d) const {
  const int32_t t = d.targetNum;
  const std::string ts = std::to_string(t);
  switch (d.type) {
    case 2: {
      std::string part;
      const auto* devices = ConfigService::Instance().gateDeviceConfig.get();
      if (devices && t >= 1) {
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
      if (const auto* table = ConfigService::Instance().touristConfig.get())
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

std::string MissionSystem::GetEmployeeNameByMapAndPosition(int32_t mapIndex, int32_t position) const {
  if (const auto* table = ConfigService::Instance().employeeConfig.get())
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == mapIndex && row.passagewayIndex == position) return row.name;
  return {};
}

std::string MissionSystem::GetAmbienceNameByMapAndPosition(int32_t mapIndex, int32_t position) const {
  if (const auto* table = ConfigService::Instance().ambienceConfig.get())
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == mapIndex && row.positionIndex == position) return row.name;
  return {};
}

}  // namespace game
