/*
 * Copies the two sound values from the player's settings record; without that record it returns
 * false and leaves both outputs untouched.
 */
#include "economy/settings_source.h"

#include "economy/data_manager.h"

namespace game {

bool ReadSoundSettings(int& musicStatus, int& soundStatus) {
  if (!DataManager::Exists()) return false;
  auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->settingData) return false;
  musicStatus = pd->settingData->musicStatus;
  soundStatus = pd->settingData->soundStatus;
  return true;
}

}  // namespace game
