/*
 * Sends each log line to one place: the in-memory list while capturing, else the sink if one is
 * set, else stderr. One shared state holds these settings for the whole process.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {
namespace {
struct LogState {
  bool capturing = false;
  LogLevel minimum = LogLevel::Info;
  std::vector<LogEntry> entries;
  std::function<void(const LogEntry&)> sink;
};
LogState& State() {
  // Built on first use, so logging already works from another file's static initialiser.
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  LogEntry e{level, std::string(text)};
  // Tested before the level, so a capture also keeps lines below the minimum.
  if (s.capturing) {
    s.entries.push_back(std::move(e));
    return;
  }
  if (level < s.minimum) return;
  if (s.sink) {
    s.sink(e);
  } else {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), e.text.c_str());
  }
}

void Log::StartCapture() { State().capturing = true; State().entries.clear(); }
// Captured entries stay readable until the next StartCapture or Clear.
void Log::StopCapture() { State().capturing = false; }
const std::vector<LogEntry>& Log::Entries() { return State().entries; }
bool Log::Contains(std::string_view fragment) {
  for (auto& e : State().entries)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}
void Log::Clear() { State().entries.clear(); }
void Log::SetSink(std::function<void(const LogEntry&)> sink) { State().sink = std::move(sink); }
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

}  // namespace eng
