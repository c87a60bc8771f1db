#pragma once
// Seeded random streams, so a seeded run replays exactly. The game rules draw from Random; the
// purely visual draws (an icon's offset, a bob's height, a skin) from Random::Visual(), a stream
// of its own under the same seed, so a change to what is drawn for the eye never shifts a rule's draw.
#include <cstdint>

namespace eng {

class RandomStream {
 public:
  // salt tells the streams of one seed apart.
  explicit RandomStream(uint64_t salt) : salt_(salt) {}
  void Seed(uint64_t seed) { state_ = seed ^ salt_; }
  // Integers in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Integers in [minInclusive, maxInclusive].
  int RangeInclusive(int minInclusive, int maxInclusive);
  // Floats in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  float value();
  uint64_t NextU64();

 private:
  uint64_t salt_;
  uint64_t state_ = 0;
};

// The rules' stream.
class Random {
 public:
  // Seeds every stream.
  static void Seed(uint64_t seed);
  static uint64_t seed();
  static int Range(int minInclusive, int maxExclusive) { return Rules().Range(minInclusive, maxExclusive); }
  static int RangeInclusive(int minInclusive, int maxInclusive) {
    return Rules().RangeInclusive(minInclusive, maxInclusive);
  }
  static float Range(float minInclusive, float maxInclusive) { return Rules().Range(minInclusive, maxInclusive); }
  static float value() { return Rules().value(); }
  static uint64_t NextU64() { return Rules().NextU64(); }

  // The stream of draws that only change what is seen.
  static RandomStream& Visual();

 private:
  static RandomStream& Rules();
};

}  // namespace eng
