#pragma once
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/player_data.h"
#include "economy/require_table.h"

namespace game {

// The hospitality rules are missing: this shell creates the records and takes the start-up and frame calls.
class HospitalitySystem : public Singleton<HospitalitySystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
  // Called when the map is entered; without the rules there is nothing to prepare.
  void HandleMapHospitalityData(MapData&) {}

  // ---- record creators: one post per table row of the map, in table order, locked, not set up;
  // the post's crossing-speed percent comes from its row.
  std::vector<std::shared_ptr<HospitalityData>> CreateHospitalityDataList(int32_t mapIndex) const {
    std::vector<std::shared_ptr<HospitalityData>> list;
    for (const auto& row :
         RequireTable(ConfigService::Instance().hospitalityConfig, "HospitalityConfig").GetDataList()) {
      if (row.mapIndex != mapIndex) continue;
      auto d = std::make_shared<HospitalityData>();
      d->id = row.id;
      d->accelerate = row.accelerate;
      list.push_back(std::move(d));
    }
    return list;
  }
};

}  // namespace game
