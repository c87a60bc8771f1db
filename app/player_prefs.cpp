#include "app/player_prefs.h"

#include <filesystem>
#include <system_error>

#include "app/game_setting.h"
#include "engine/crypto.h"
#include "engine/log.h"

namespace game {

std::string PlayerPrefs::StorePath() {
  if (!GameSetting::savePath.empty()) return GameSetting::savePath;
  const std::string folder = eng::UserDataFolder("idlepark");
  if (folder.empty()) return ":memory:";
  // The default folder is ours to make; a folder named by the setting must exist already.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) eng::Log::Error("save folder " + folder + " cannot be created: " + ec.message());
  return (std::filesystem::path(folder) / kFileName).string();
}

eng::SaveStore& PlayerPrefs::store() {
  if (!store_.isOpen()) store_.Open(StorePath());
  return store_;
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) { return store().Set(key, value); }
std::optional<std::string> PlayerPrefs::GetString(std::string_view key) { return store().Get(key); }
bool PlayerPrefs::HasKey(std::string_view key) { return store().Has(key); }
bool PlayerPrefs::DeleteKey(std::string_view key) { return store().Delete(key); }

std::string PlayerPrefs::DeviceIdentifier() {
  if (auto id = GetString(kDeviceIdKey); id && id->find_first_not_of(" \t\r\n") != std::string::npos) return *id;
  std::string id = eng::crypto::NewGuidV4();
  // A store that cannot write keeps it for this run only (logged by the store).
  SetString(kDeviceIdKey, id);
  return id;
}

}  // namespace game
