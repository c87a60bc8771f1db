#pragma once
// The game's device save store: text values by key, in the database file of GameSetting::savePath
// (the user's data folder when empty), opened on first use and closed with the service.
#include <optional>
#include <string>
#include <string_view>

#include "app/singleton.h"
#include "engine/save_store.h"

namespace game {

class PlayerPrefs : public Singleton<PlayerPrefs> {
 public:
  static constexpr const char* kFileName = "save.db";
  static constexpr const char* kDeviceIdKey = "deviceUniqueIdentifier";

  bool SetString(std::string_view key, std::string_view value);
  std::optional<std::string> GetString(std::string_view key);
  bool HasKey(std::string_view key);
  bool DeleteKey(std::string_view key);

  // The identifier the server knows this device by: a GUID made on first use and kept in the
  // store, so every later run logs in as the same device. A blank stored value is replaced.
  std::string DeviceIdentifier();

  // The file the store uses: the setting, else "save.db" in the user's data folder.
  static std::string StorePath();
  eng::SaveStore& store();

 private:
  eng::SaveStore store_;
};

}  // namespace game
