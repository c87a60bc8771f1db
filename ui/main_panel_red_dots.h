#pragma once
// The rules behind the main screen's red dots: whether something behind a button can be done
// now. Each reads the player's records and the tables as they are at the call, allocates nothing
// (the banknote rules run at every crossing fee), and is false when its records are missing. A
// record whose id has no table row never qualifies.
#include "economy/player_data.h"
#include "park/map_red_dots.h"

namespace game::red_dot {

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
