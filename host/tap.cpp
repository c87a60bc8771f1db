#include "host/tap.h"

namespace host {
bool TapAt(const std::string& path, std::string&, std::string& error) {
  error = "no screen to tap at '" + path + "'";
  return false;
}
}  // namespace host
