#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// The stall rules are missing: this shell creates the records and takes the start-up and frame calls.
class StallSystem : public Singleton<StallSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
  // Called when the map is entered; without the rules there is nothing to prepare.
  void HandleMapStallData(MapData&) {}

  // ---- record creators: one stall per table row of the map, in table order, level 1, locked.
  std::vector<std::shared_ptr<StallData>> CreateStallDataList(int32_t mapIndex) const {
    std::vector<std::shared_ptr<StallData>> list;
    for (const auto& row : RequireTable(ConfigService::Instance().stallConfig, "StallConfig").GetDataList()) {
      if (row.mapIndex != mapIndex) continue;
      auto d = std::make_shared<StallData>();
      d->id = row.id;
      d->level = 1;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
