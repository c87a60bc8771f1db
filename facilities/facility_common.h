#pragma once
// What the facility systems share: fire-and-forget preloads and the event raises.
#include <cstdint>
#include <string>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "engine/task.h"

namespace game::facility {

// Starts loading an asset to warm the cache; nothing waits for it. Tools and tests that load
// only the tables run without the asset service, and then nothing is loaded.
template <class T>
void Preload(const std::string& path, const char* who) {
  if (path.empty() || !AssetService::Instance().loader()) return;
  eng::FireAndForget(AssetService::Instance().GetAsset<T>(path), std::string(who) + " preload " + path);
}

inline void Raise(const char* name) { EventService::Instance().CallEvent(name); }
inline void Raise(const char* name, int32_t arg) { EventService::Instance().CallEvent(name, arg); }

}  // namespace game::facility
