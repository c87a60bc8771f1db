#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class AdvertisingSystem : public Singleton<AdvertisingSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
  // Prepares the map's records when the map is entered; the facility rules come with the facilities.
  void HandleMapAdvertisingData(MapData&) {}

  // ---- record creators: one board per table row of the map, in table order, locked, no contract.
  std::vector<std::shared_ptr<AdvertisingData>> CreateAdvertisingDataList(int32_t mapIndex) const {
    std::vector<std::shared_ptr<AdvertisingData>> list;
    for (const auto& row :
         RequireTable(ConfigService::Instance().advertisingConfig, "AdvertisingConfig").GetDataList()) {
      if (row.mapIndex != mapIndex) continue;
      auto d = std::make_shared<AdvertisingData>();
      d->id = row.id;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
