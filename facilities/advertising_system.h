#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// The advertising rules are missing: this shell creates the records and takes the start-up and frame calls.
class AdvertisingSystem : public Singleton<AdvertisingSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
  // Called when the map is entered; without the rules there is nothing to prepare.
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
