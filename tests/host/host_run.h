#pragma once
// Runs the console on a script in this process, on a fresh game, and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "app/host_api.h"
#include "host/console.h"

namespace host_test {

struct HostRun {
  int code;
  std::string out, err;
};

inline HostRun RunHost(std::vector<std::string> args, const std::string& script) {
  game::ResetGameForTests();
  std::istringstream in(script);
  std::ostringstream out, err;
  args.insert(args.begin(), {"--script", "-"});
  int code = host::Main(args, in, out, err);
  game::ResetGameForTests();
  return {code, out.str(), err.str()};
}

}  // namespace host_test
