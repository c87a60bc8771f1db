#pragma once
// The player's currencies.
#include <cstdint>

namespace game {

struct BaseResourceData {
  int32_t bankNoteNum = 0;  // item "1000"
  int32_t diamondNum = 0;   // item "1001"
  int32_t scoreNum = 0;     // item "1002"
};

}  // namespace game
