#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"
#include "engine/log.h"

namespace game {

// The employee rules are missing: this shell creates the records and takes the start-up call.
class EmployeeSystem : public Singleton<EmployeeSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
  // Called when the map is entered; without the rules there is nothing to prepare.
  void HandleMapEmployeeData(MapData&) {}

  // ---- record creators: one employee per table row of the map, in table order: not hired,
  // level 1, the first gain of its row, untrained, no traits.
  std::vector<std::shared_ptr<EmployeeData>> CreateEmployeeDataList(int32_t mapIndex) const {
    std::vector<std::shared_ptr<EmployeeData>> list;
    for (const auto& row : RequireTable(ConfigService::Instance().employeeConfig, "EmployeeConfig").GetDataList()) {
      if (row.mapIndex != mapIndex) continue;
      auto d = std::make_shared<EmployeeData>();
      d->id = row.id;
      d->passagewayIndex = row.passagewayIndex;
      d->level = 1;
      if (row.crossSpeedGain.empty()) eng::Log::Error("employee " + row.id + " has no crossing-speed gain");
      d->crossSpeedGain = row.crossSpeedGain.empty() ? 0 : row.crossSpeedGain.front();
      list.push_back(std::move(d));
    }
    return list;
  }

  // The trait's gain (percent) at its level; 0 with a log line for an unknown id or level.
  int32_t GetEntryAddition(const std::string& id, int32_t level) const {
    const auto* row = RequireTable(ConfigService::Instance().entryConfig, "EntryConfig").GetDataByID(id);
    if (!row) {
      eng::Log::Error("没有这个id");
      return 0;
    }
    if (level < 0 || level >= static_cast<int32_t>(row->EntryGain.size())) {
      eng::Log::Error("trait " + id + " has no gain for level " + std::to_string(level));
      return 0;
    }
    return row->EntryGain[static_cast<size_t>(level)];
  }
};

}  // namespace game
