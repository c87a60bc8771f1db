#pragma once
// The facility systems' record lists by map: the server's lists as the network layer checked them,
// and the start map of a new player. Kept light: every facility system header includes it.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/data_manager.h"

namespace game::facility {

// One kind of facility record as it came from the server: a slot per entry of the player's map list
// (by list position). A map the message named holds its list, maybe empty; one it did not name
// holds nothing and takes its default list.
template <class R>
using MapRecordLists = std::vector<std::optional<std::vector<std::shared_ptr<R>>>>;

// Gives every map of the player that has no list the one create(mapIndex) builds.
template <class R, class Create>
void FillDefaultLists(MapRecordLists<R>& lists, Create create) {
  const auto& maps = Player()->mapDatas;
  for (size_t i = 0; i < maps.size() && i < lists.size(); ++i)
    if (maps[i] && !lists[i]) lists[i] = create(maps[i]->mapIndex);
}

// Stores each list into its map; only once every list is complete, so a fault on the way leaves
// the old lists. A slot without a list leaves its map's list as it is.
template <class R>
void StoreLists(MapRecordLists<R>& lists, std::vector<std::shared_ptr<R>> MapData::*records) {
  auto& maps = Player()->mapDatas;
  for (size_t i = 0; i < maps.size() && i < lists.size(); ++i)
    if (maps[i] && lists[i]) (*maps[i]).*records = std::move(*lists[i]);
}

// The first record of the start map's list of a new player; a start map without one is a
// start-up fault.
template <class R>
R& FirstOfStartMap(std::vector<std::shared_ptr<R>> MapData::*records, const char* what) {
  auto& list = DataManager::Instance().StartMap().*records;
  if (list.empty() || !list.front()) throw std::runtime_error(std::string("the start map has no first ") + what);
  return *list.front();
}

}  // namespace game::facility
