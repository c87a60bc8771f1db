#pragma once
// The device clock: a wall clock that moves with simulated time and can be set by tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A local calendar time to the millisecond.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool operator==(const DateTime&) const = default;
};

class Clock {
 public:
  // Milliseconds since the Unix epoch (UTC), now.
  static int64_t UtcNowMs();
  static DateTime LocalNow();
  // Pins "now" to the given instant; later simulated time moves it on.
  static void SetUtcNowMs(int64_t ms);
  // Moves the clock without running frames (an absence, a changed device clock).
  static void AdvanceMs(int64_t ms);
  // The local time zone as minutes east of UTC.
  static int UtcOffsetMinutes();
  static void SetUtcOffsetMinutes(int minutes);
  static void Reset();  // back to the machine's clock and time zone

  static int64_t ToUtcMs(const DateTime& local);
  static DateTime FromUtcMs(int64_t ms);

  // The stored text form "yyyy/MM/dd HH:mm:ss".
  static std::string Format(const DateTime& t);
  // Reads the stored form and its near relatives ('-' or '/' between date parts, 'T' or blanks
  // before the time, optional seconds and fraction, single-digit fields).
  static std::optional<DateTime> TryParse(std::string_view text);
  // As TryParse, but an unreadable text counts as now.
  static DateTime ParseLenient(std::string_view text);

  // Milliseconds from a to b (b later gives a positive span).
  static int64_t SpanMs(const DateTime& a, const DateTime& b) { return ToUtcMs(b) - ToUtcMs(a); }
};

}  // namespace eng
