#include "engine/random.h"

namespace eng {
namespace {
struct RngState {
  uint64_t seed = 20261227;
  uint64_t s = 0;
  bool seeded = false;
};
RngState& St() {
  static RngState r;
  return r;
}
// splitmix64: small, fast, and the same on every machine.
uint64_t Next() {
  auto& r = St();
  if (!r.seeded) {
    r.s = r.seed;
    r.seeded = true;
  }
  uint64_t z = (r.s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  St().seed = seed;
  St().s = seed;
  St().seeded = true;
}
uint64_t Random::seed() { return St().seed; }
uint64_t Random::NextU64() { return Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}
int Random::RangeInclusive(int minInclusive, int maxInclusive) {
  if (maxInclusive < minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - minInclusive) + 1;
  return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}
float Random::value() {
  // 24 random bits over [0, 2^24 - 1] divided by 2^24 - 1 gives both ends.
  return static_cast<float>(Next() >> 40) / 16777215.0f;
}
float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace eng
