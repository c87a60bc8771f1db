#include "engine/repeated_warning.h"

#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace eng {

void RepeatedWarning::Write(std::string_view text) {
  const double now = Time::unscaledTime();
  // A clock set back (a new game in the same process) starts the count afresh.
  if (written_ && now >= lastAt_ && now - lastAt_ < 1.0) {
    ++skipped_;
    return;
  }
  std::string line(text);
  if (skipped_ > 0) line += " (" + std::to_string(skipped_) + " more like it left out since the last one)";
  written_ = true;
  lastAt_ = now;
  skipped_ = 0;
  Log::Warning(line);
}

}  // namespace eng
