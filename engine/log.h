#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// Process-wide log. By default lines go to stderr; tests capture them.
class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Keeps every line in memory (readable with Entries) and silences stderr until StopCapture.
  static void StartCapture();
  static void StopCapture();
  static const std::vector<LogEntry>& Entries();
  static bool Contains(std::string_view fragment);
  static void Clear();

  // Replaces the default stderr sink (the console uses it); an empty function restores it.
  static void SetSink(std::function<void(const LogEntry&)> sink);
  static void SetMinimumLevel(LogLevel level);
};

}  // namespace eng
