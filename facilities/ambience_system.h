#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class AmbienceSystem : public Singleton<AmbienceSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;
  // Prepares the map's records when the map is entered; the facility rules come with the facilities.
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
