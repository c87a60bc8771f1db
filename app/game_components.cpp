#include "app/game_components.h"

namespace game {
void RegisterGameComponents() {}
}  // namespace game
