#pragma once
// Running totals of the park for the console and the benchmark.
#include <cstdint>

#include "app/singleton.h"

namespace game {

class ParkStats : public Singleton<ParkStats> {
 public:
  void AddCrossing(int32_t fee) {
    ++crossings;
    feesCredited += fee;
  }
  int64_t crossings = 0;     // crossings completed since the start
  int64_t feesCredited = 0;  // banknotes those crossings credited
};

}  // namespace game
