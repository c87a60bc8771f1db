#pragma once
// Authoring rules of the shipped tables: every id, count, range and cross-table rule the game's code
// relies on, plus the progression rules of our own design. Each finding is "<Table>: <what is wrong>".
#include <set>
#include <string>
#include <vector>

#include "config/config_service.h"

namespace config_lint {

// The project paths that the asset store knows: art (art.json) and sound (audio.json).
struct AssetIndex {
  std::set<std::string> art;
  std::set<std::string> audio;
};
AssetIndex LoadAssetIndex(const std::string& assetDir);

// All findings over a fully loaded registry; empty when the tables are sound.
std::vector<std::string> Lint(const game::ConfigService& tables, const AssetIndex& assets);

}  // namespace config_lint
