#pragma once
#include <map>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"

namespace game {

// The contract rules are missing; start-up reaches this shell by name and it holds each map's offers.
class AdvertisingContractSystem : public Singleton<AdvertisingContractSystem> {
 public:
  void InitSystem() { initialised = true; }
  bool initialised = false;

  // The contract offers shown for each map (1-based map index).
  std::map<int32_t, std::vector<const config::AdvertisingContractConfigData*>> pageData;
};

}  // namespace game
