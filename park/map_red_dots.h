#pragma once
// The red-dot rules of one map's lists: the map tabs show them on their own map, and the main
// screen's dots apply them over every unlocked map. Each reads the records and the tables as they
// are at the call, allocates nothing and is false when its table is missing.
#include "economy/player_data.h"

namespace game::red_dot {

// ---- one map's list (the map tabs apply these to their own map)
// An opened gate with a device not bought whose price the banknotes cover (any device, not only
// the next one).
bool DeviceOnMap(const MapData& map, const BaseResourceData& res);
// A board offered with the score reaching its unlock score, or unlocked while no contract runs on
// its map (IsContract, set on every board of the map by signing and cleared at the contract's end).
bool AdvertisingOnMap(const MapData& map, const BaseResourceData& res);
// An item below level 5, offered with the score reaching its unlock score or unlocked with the
// banknotes covering its next level.
bool AmbienceOnMap(const MapData& map, const BaseResourceData& res);
// A stall below level 6, offered with the score reaching its unlock score or set up with the
// diamonds covering its next level.
bool StallOnMap(const MapData& map, const BaseResourceData& res);
// A post offered with the score reaching its unlock score, or whose hours have run out.
bool HospitalityOnMap(const MapData& map, const BaseResourceData& res);
// A hired employee below the top level whose next level the diamonds cover, or one not hired
// whose score is reached.
bool EmployeeOnMap(const MapData& map, const BaseResourceData& res);

}  // namespace game::red_dot
