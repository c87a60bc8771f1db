#pragma once
#include <map>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"

namespace game {

// Stands in for the full system until it is built: start-up and the frame loop reach it by name.
class AdvertisingContractSystem : public Singleton<AdvertisingContractSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;

  // The contract offers shown for each map (1-based map index).
  std::map<int32_t, std::vector<const config::AdvertisingContractConfigData*>> pageData;
};

}  // namespace game
