#pragma once
// Runs the console on a script in this process, on a fresh game, and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "app/host_api.h"
#include "engine/log.h"
#include "host/console.h"

namespace host_test {

struct HostRun {
  int code;
  std::string out, err;
  std::vector<std::string> log;  // the warnings and errors the game logged, in order
};

inline HostRun RunHost(std::vector<std::string> args, const std::string& script) {
  game::ResetGameForTests();
  std::istringstream in(script);
  std::ostringstream out, err;
  std::vector<std::string> log;
  eng::Log::SetSink([&log](const eng::LogEntry& e) { log.push_back(e.text); });
  args.insert(args.begin(), {"--script", "-"});
  int code = host::Main(args, in, out, err);
  game::ResetGameForTests();
  eng::Log::SetSink(nullptr);
  return {code, out.str(), err.str(), std::move(log)};
}

}  // namespace host_test
