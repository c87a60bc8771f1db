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

  bool SetString(std::string_view key, std::string_view value);
  std::optional<std::string> GetString(std::string_view key);
  bool HasKey(std::string_view key);
  bool DeleteKey(std::string_view key);

  // The file the store uses: the setting, else "save.db" in the user's data folder.
  static std::string StorePath();
  eng::SaveStore& store();

 private:
  eng::SaveStore store_;
};

}  // namespace game
