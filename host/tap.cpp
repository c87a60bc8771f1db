#include "host/tap.h"

#include "engine/ui_events.h"

namespace host {

bool TapAt(const std::string& path, std::string& receiver, std::string& error) {
  eng::TapResult r = eng::EventSystem::TapPath(path);
  if (!r.error.empty()) {
    error = r.error;
    return false;
  }
  if (!r.hit) {
    error = "nothing at '" + path + "' takes a tap";
    return false;
  }
  receiver = r.receiverPath.empty() ? path : r.receiverPath;
  if (!r.pressed) receiver += " (it is not a control: the tap stopped there)";
  return true;
}

}  // namespace host
