// The date-time reader: any text either reads as a calendar time or not, and whatever it reads
// survives the conversions the game makes of stored times.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto t = eng::Clock::TryParse(text);
  eng::Clock::ParseLenient(text);
  if (!t) return 0;
  // The stored form of a read time reads back as the same time.
  const auto again = eng::Clock::TryParse(eng::Clock::Format(*t));
  if (!again || eng::Clock::Format(*again) != eng::Clock::Format(*t)) __builtin_trap();
  const int64_t ms = eng::Clock::ToUtcMs(*t);
  eng::Clock::FromUtcMs(ms);
  eng::Clock::SpanMs(*t, eng::Clock::LocalNow());
  return 0;
}
