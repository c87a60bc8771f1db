// The head of the session's log lines, apart so that the frame decoder's users link it alone.
#include <cstdio>
#include <string>

#include "engine/time.h"
#include "net/my_socket_base.h"

namespace game {

std::string NetLogHead() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "net [t=%.1f s]: ", eng::Time::unscaledTime());
  return buf;
}

}  // namespace game
