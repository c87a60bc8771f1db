#pragma once
#include <cstdint>
#include <vector>

#include "app/singleton.h"

namespace game {

// The ranking queries are missing; start-up and the frame loop reach this shell by name.
class RankingSystem : public Singleton<RankingSystem> {
 public:
  void InitSystem() { initialised = true; }
  void OnUpdate() {}
  bool initialised = false;
  // The players liked today, as the server pushed them (duplicates kept).
  std::vector<int32_t> likedSidList;
};

}  // namespace game
