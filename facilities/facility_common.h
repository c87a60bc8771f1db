#pragma once
// What the facility systems share: fire-and-forget preloads, the event raises, a map's records
// and its entry (the server's lists are in map_record_lists.h), the map of a record, the bubbles'
// second counter and their pulse.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "economy/data_manager.h"
#include "facilities/map_record_lists.h"
#include "engine/countdown.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween.h"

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

// The records of one map from a table's rows, in table order.
template <class Rows, class Convert>
auto RecordsOfMap(const Rows& rows, int32_t mapIndex, Convert convert) {
  std::vector<decltype(convert(*rows.begin()))> list;
  for (const auto& row : rows)
    if (row.mapIndex == mapIndex) list.push_back(convert(row));
  return list;
}

// A map entry of one kind of facility: marks the map unlocked and builds its missing record list.
// Gives the first record when it still waits to be offered (status 0), for the caller to offer.
template <class R, class Create>
R* EnterMap(MapData& map, std::vector<std::shared_ptr<R>> MapData::*records, Create create) {
  if (!map.isUnlock) map.isUnlock = true;
  auto& list = map.*records;
  if (list.empty()) list = create(map.mapIndex);
  return !list.empty() && list.front() && list.front()->status == 0 ? list.front().get() : nullptr;
}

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

// The pulse that ends a bubble (stalls, advertising boards): to 0.8 of its size and back, 0.1 s
// each with circular ease-out, then done, unless the bubble was destroyed meanwhile.
constexpr float kPulseScale = 0.8f, kPulseTime = 0.1f;
inline void PulseBubble(eng::GameObject* bubble, std::function<void()> done) {
  if (!bubble) return;
  eng::Ref<eng::GameObject> ref(bubble);
  eng::Tweens::Scale(bubble->transform(), kPulseScale, kPulseTime)
      .SetEase(eng::Ease::OutCirc)
      .OnComplete([ref, done = std::move(done)] {
        if (!ref) return;
        eng::Tweens::Scale(ref->transform(), 1.0f, kPulseTime).SetEase(eng::Ease::OutCirc).OnComplete([ref, done] {
          if (ref && done) done();
        });
      });
}

}  // namespace game::facility
