/*
 * Provides a wall clock that runs on game time: the first read takes the system time once, and
 * later reads add the unscaled game time passed since then. Manual advances and the UTC offset
 * live in the same shared state, and Reset drops the lot. DateTime values are local times, turned
 * to and from UTC milliseconds through a day count and one offset used for every date. Parsing
 * yields such local values and checks them against the calendar.
 */
#include "engine/clock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/time.h"

namespace eng {
namespace {
struct ClockState {
  bool pinned = false;
  int64_t baseMs = 0;
  double baseGameTime = 0;
  int64_t extraMs = 0;
  // Empty means not yet looked up; zero could not serve as that mark, being a valid offset.
  std::optional<int> offsetMin;
};
ClockState& St() {
  static ClockState s;
  return s;
}
int64_t SystemMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
int SystemOffsetMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff counts seconds east of UTC, so 19800 gives 330 minutes, and it includes any daylight
  // saving in force now.
  return static_cast<int>(local.tm_gmtoff / 60);
}
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: 2024-02-29 is day 365, counted
  // from 0, of year 2023.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080, and 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term keeps the era's final day,
  // 146096, in year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, so 10 and 11 are January and February, which belong to the next civil
  // year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}
}  // namespace

int64_t Clock::UtcNowMs() {
  auto& s = St();
  if (!s.pinned) {
    s.pinned = true;
    s.baseMs = SystemMs();
    s.baseGameTime = Time::unscaledTime();
  }
  return s.baseMs + static_cast<int64_t>((Time::unscaledTime() - s.baseGameTime) * 1000.0) + s.extraMs;
}
DateTime Clock::LocalNow() { return FromUtcMs(UtcNowMs()); }
void Clock::SetUtcNowMs(int64_t ms) {
  auto& s = St();
  s.pinned = true;
  s.baseMs = ms;
  s.baseGameTime = Time::unscaledTime();
  // Earlier advances are dropped, so a read at the same game time returns exactly ms.
  s.extraMs = 0;
}
void Clock::AdvanceMs(int64_t ms) {
  // Called for its side effect: it fixes the base now, so the advance counts from this moment and
  // not from a later first read.
  UtcNowMs();
  St().extraMs += ms;
}
int Clock::UtcOffsetMinutes() {
  auto& s = St();
  // Looked up once and kept, so a change of the system's zone goes unnoticed until Reset.
  if (!s.offsetMin) s.offsetMin = SystemOffsetMinutes();
  return *s.offsetMin;
}
void Clock::SetUtcOffsetMinutes(int minutes) { St().offsetMin = minutes; }
void Clock::Reset() { St() = ClockState{}; }

int64_t Clock::ToUtcMs(const DateTime& t) {
  int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  int64_t ms = ((days * 24 + t.hour) * 60 + t.minute) * 60000LL + t.second * 1000LL + t.millisecond;
  // Local time is ahead of UTC by the offset: 1970-01-01 02:00 at 120 minutes gives 0.
  return ms - UtcOffsetMinutes() * 60000LL;
}

DateTime Clock::FromUtcMs(int64_t ms) {
  ms += UtcOffsetMinutes() * 60000LL;
  // Rounds down for times before 1970 too: -1 ms falls on day -1 with 86399999 ms left, which is
  // 23:59:59.999.
  int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
  int64_t rest = ms - days * 86400000LL;
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000LL);
  t.minute = static_cast<int>(rest / 60000LL % 60);
  t.second = static_cast<int>(rest / 1000LL % 60);
  t.millisecond = static_cast<int>(rest % 1000LL);
  return t;
}

std::string Clock::Format(const DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::optional<DateTime> Clock::TryParse(std::string_view s) {
  size_t i = 0;
  auto skipBlanks = [&] { while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i; };
  auto number = [&](int maxDigits, int& out) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && i - start < static_cast<size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(s[i])))
      v = v * 10 + (s[i++] - '0');
    out = v;
    return i > start;
  };
  DateTime t;
  skipBlanks();
  if (!number(4, t.year)) return std::nullopt;
  if (i >= s.size() || (s[i] != '/' && s[i] != '-')) return std::nullopt;
  // The second separator must match this one, so 2024/05-01 is rejected.
  char sep = s[i++];
  if (!number(2, t.month) || i >= s.size() || s[i] != sep) return std::nullopt;
  ++i;
  if (!number(2, t.day)) return std::nullopt;
  if (i < s.size() && (s[i] == 'T' || std::isspace(static_cast<unsigned char>(s[i])))) {
    ++i;
    skipBlanks();
    // A T or blanks with nothing after them are accepted like a bare date.
    if (i < s.size()) {
      if (!number(2, t.hour) || i >= s.size() || s[i] != ':') return std::nullopt;
      ++i;
      if (!number(2, t.minute)) return std::nullopt;
      if (i < s.size() && s[i] == ':') {
        ++i;
        if (!number(2, t.second)) return std::nullopt;
        if (i < s.size() && s[i] == '.') {
          ++i;
          size_t start = i;
          int frac = 0;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Digits past the third are read but dropped, so the fraction is cut and not rounded.
            if (i - start < 3) frac = frac * 10 + (s[i] - '0');
            ++i;
          }
          // Scales short fractions to milliseconds: .5 becomes 500.
          for (size_t k = i - start; k < 3; ++k) frac *= 10;
          t.millisecond = frac;
        }
      }
    }
  }
  skipBlanks();
  if (i != s.size()) return std::nullopt;
  // The month is tested before the day because DaysInMonth relies on it. Hours, minutes and
  // seconds need no lower test, since a minus sign is not read as part of a number.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

DateTime Clock::ParseLenient(std::string_view text) {
  auto t = TryParse(text);
  // The fallback reads the clock, which fixes its base if nothing has done so yet.
  return t ? *t : LocalNow();
}

}  // namespace eng
