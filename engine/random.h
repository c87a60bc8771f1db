#pragma once
// The seeded random generator every game rule draws from, so a seeded run replays exactly.
#include <cstdint>

namespace eng {

class Random {
 public:
  static void Seed(uint64_t seed);
  static uint64_t seed();
  // Integers in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Integers in [minInclusive, maxInclusive].
  static int RangeInclusive(int minInclusive, int maxInclusive);
  // Floats in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float value();
  static uint64_t NextU64();
};

}  // namespace eng
