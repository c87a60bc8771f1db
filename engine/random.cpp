/*
 * Keeps two generators under one seed and turns their 64-bit output into bounded integers and
 * floats. Draws go through NextU64, which advances the stream's state by a constant and scrambles
 * it, so the same seed and order of calls repeat the same values.
 */
#include "engine/random.h"

namespace eng {
namespace {
constexpr uint64_t kDefaultSeed = 20261227;
struct Streams {
  uint64_t seed = kDefaultSeed;
  RandomStream rules{0};
  RandomStream visual{0x5DEECE66Dull};
  // A RandomStream starts at state 0 whatever its salt, so without this seeding both would give
  // identical numbers.
  Streams() {
    rules.Seed(seed);
    visual.Seed(seed);
  }
};
Streams& St() {
  static Streams s;
  return s;
}
}  // namespace

void Random::Seed(uint64_t seed) {
  Streams& s = St();
  s.seed = seed;
  s.rules.Seed(seed);
  s.visual.Seed(seed);
}
uint64_t Random::seed() { return St().seed; }
RandomStream& Random::Rules() { return St().rules; }
RandomStream& Random::Visual() { return St().visual; }

// splitmix64: small, fast, and the same on every machine.
uint64_t RandomStream::NextU64() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without drawing, so the stream does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the difference can overflow int; Range(3, 7) has span 4 and yields 3 to
  // 6.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}
int RandomStream::RangeInclusive(int minInclusive, int maxInclusive) {
  if (maxInclusive < minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - minInclusive) + 1;
  return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}
float RandomStream::value() {
  // 24 random bits over [0, 2^24 - 1] divided by 2^24 - 1 gives both ends.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}
float RandomStream::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace eng
