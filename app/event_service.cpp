#include "app/event_service.h"

#include "engine/log.h"

namespace game {

void EventService::KindMismatch(std::string_view name, const char* what) {
  // The call is dropped, with a warning: a mismatch is a wiring fault.
  eng::Log::Warning(std::string("event ") + what + " with another argument kind ignored: " + std::string(name));
}

size_t EventService::ListenerCount(std::string_view name) const {
  auto it = eventCenter_.find(name);
  if (it == eventCenter_.end()) return 0;
  return it->second.count(it->second.channel.get());
}

}  // namespace game
