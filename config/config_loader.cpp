#include "config/config_loader.h"

#include <map>

#include "app/asset_service.h"
#include "config/config_service.h"
#include "config/table_rules.h"

namespace game {

eng::Task<void> LoadConfigTables() {
  std::map<std::string, std::string> texts;
  for (std::string_view name : ConfigService::TableNames()) {
    const std::string path = "Assets/HotUpdate/Tables/" + std::string(name) + ".csv";
    auto text = co_await AssetService::Instance().GetAsset<eng::TextAsset>(path);
    if (text) texts[path] = text->text;
  }
  ConfigService::Instance().LoadAll([&texts](const std::string& path) -> std::optional<std::string> {
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  });
  // Each table read on its own; the rows the game needs from them are checked together.
  config::CheckNeededRows(ConfigService::Instance());
}

}  // namespace game
