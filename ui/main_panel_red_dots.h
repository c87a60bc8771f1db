#pragma once
// The rules behind the main screen's red dots: whether something behind a button can be done
// now. Each reads the player's records and the tables as they are at the call, allocates nothing
// (the banknote rules run at every crossing fee), and is false when its records are missing. A
// record whose id has no table row never qualifies.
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

// ---- the main screen's dots over the whole player
bool Tourist(const PlayerData& pd);
bool Achievement(const PlayerData& pd);
bool Device(const PlayerData& pd);
bool Advertising(const PlayerData& pd);
bool Ambience(const PlayerData& pd);
bool Stall(const PlayerData& pd);
bool Hospitality(const PlayerData& pd);
bool Award(const PlayerData& pd);
bool Welfare(const PlayerData& pd);
bool Level(const PlayerData& pd);
bool Employee(const PlayerData& pd);
bool MapIcon(const PlayerData& pd);
// A ranking list is in and fewer players were liked today than the list's length minus one.
bool Ranking(const PlayerData& pd);

}  // namespace game::red_dot
