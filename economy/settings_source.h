#pragma once
namespace game {
// The player's sound settings (music and effect status), when the settings record exists.
bool ReadSoundSettings(int& musicStatus, int& soundStatus);
}  // namespace game
