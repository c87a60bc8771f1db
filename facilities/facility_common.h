#pragma once
// What the facility systems share: fire-and-forget preloads, the event raises, the map of a
// record and the bubbles' second counter.
#include <cstdint>
#include <string>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "economy/data_manager.h"
#include "engine/countdown.h"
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

// The player's map of a 1-based map number, or null outside the list.
inline MapData* MapOf(int32_t mapIndex) {
  auto& pd = DataManager::Instance().playerData;
  if (!pd || mapIndex < 1 || mapIndex > static_cast<int32_t>(pd->mapDatas.size())) return nullptr;
  return pd->mapDatas[static_cast<size_t>(mapIndex - 1)].get();
}

// One frame of a record's bubble counter (stalls, advertising boards): whole seconds from the
// frame time, the excess over a second dropped; the count is held at 0 while a bubble waits, and
// a bubble comes on every period-th counted second.
template <class R>
void CountBubbleSeconds(R& record, float deltaTime, int32_t period) {
  if (record.bubbleStatus == 1) {
    record.countdown = 0;
    return;
  }
  if (eng::Countdown::Every(record.timer, deltaTime, 1.0f, eng::Reach::AtLeast)) ++record.countdown;
  if (record.countdown >= 1 && record.countdown % period == 0) record.SetBubbleStatus(1);
}

}  // namespace game::facility
