#include "economy/settings_source.h"

namespace game {
// Until the player data exist there is no settings record.
bool ReadSoundSettings(int&, int&) { return false; }
}  // namespace game
