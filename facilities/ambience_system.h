#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// The ambience rules are missing: this shell creates the records and takes the start-up call.
class AmbienceSystem : public Singleton<AmbienceSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
  // Called when the map is entered; without the rules there is nothing to prepare.
  void HandleMapAmbienceData(MapData&) {}

  // ---- record creators: one item per table row of the map, in table order, level 0, locked.
  std::vector<std::shared_ptr<AmbienceData>> CreateAmbienceDataList(int32_t mapIndex) const {
    std::vector<std::shared_ptr<AmbienceData>> list;
    for (const auto& row : RequireTable(ConfigService::Instance().ambienceConfig, "AmbienceConfig").GetDataList()) {
      if (row.mapIndex != mapIndex) continue;
      auto d = std::make_shared<AmbienceData>();
      d->id = row.id;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
