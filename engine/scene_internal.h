#pragma once
// What the scene's pass files share.
#include "engine/game_object.h"

namespace eng::scene_detail {

// A subtree with nothing for the pass: visiting it would call only no-ops.
inline bool Skip(const GameObject* go, GameObject::Pass pass) { return go->subtreeCount(pass) == 0; }

}  // namespace eng::scene_detail
