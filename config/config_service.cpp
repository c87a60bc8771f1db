/*
 * Fills the registry's table fields one after another from a caller-supplied text source, and
 * lists the matching class names. A caller that fetches texts beforehand walks TableNames(), then
 * hands LoadAll a lookup over what it gathered, so both lists must name the same tables.
 * FolderTextSource supplies such a lookup straight from disk.
 */
#include "config/config_service.h"

#include <fstream>
#include <sstream>

namespace game {

void ConfigService::LoadAll(const config::TextSource& readText) {
  // Load stores the new table before reading it, and an error it throws leaves LoadAll at once, so
  // later lines never run.
  Load(achievementConfig, readText);
  Load(advertisingConfig, readText);
  Load(advertisingContractConfig, readText);
  Load(ambienceConfig, readText);
  Load(audioConfig, readText);
  Load(awardConfig, readText);
  Load(employeeConfig, readText);
  Load(entryConfig, readText);
  Load(gameEventConfig, readText);
  Load(gameGainConfig, readText);
  Load(gateDeviceConfig, readText);
  Load(gateUpLevelConfig, readText);
  Load(hospitalityConfig, readText);
  Load(itemConfig, readText);
  Load(mapConfig, readText);
  Load(mapIncomeConfig, readText);
  Load(missionConfig, readText);
  Load(offlineRevenueConfig, readText);
  Load(quickspotConfig, readText);
  Load(quickspotPropConfig, readText);
  Load(scoreUnlockConfig, readText);
  Load(sponsorConfig, readText);
  Load(stallConfig, readText);
  Load(supervisionConfig, readText);
  Load(testConfig, readText);
  Load(touristConfig, readText);
  Load(welfareConfig, readText);
}

const std::array<std::string_view, 27>& ConfigService::TableNames() {
  // A table loaded above but absent here would have no text fetched by LoadConfigTables, and its
  // load would fail as not found. Too few names still compile, leaving empty entries at the end.
  static const std::array<std::string_view, 27> kNames = {
      "AchievementConfig",    "AdvertisingConfig", "AdvertisingContractConfig",
      "AmbienceConfig",       "AudioConfig",       "AwardConfig",
      "EmployeeConfig",       "EntryConfig",       "GameEventConfig",
      "GameGainConfig",       "GateDeviceConfig",  "GateUpLevelConfig",
      "HospitalityConfig",    "ItemConfig",        "MapConfig",
      "MapIncomeConfig",      "MissionConfig",     "OfflineRevenueConfig",
      "QuickspotConfig",      "QuickspotPropConfig", "ScoreUnlockConfig",
      "SponsorConfig",        "StallConfig",       "SupervisionConfig",
      "TestConfig",           "TouristConfig",     "WelfareConfig",
  };
  return kNames;
}

namespace config {

TextSource FolderTextSource(std::string root) {
  // The closure owns its copy of root, so the source stays usable after this function returns.
  return [root = std::move(root)](const std::string& projectPath) -> std::optional<std::string> {
    std::ifstream in(root + "/" + projectPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
  };
}

}  // namespace config

}  // namespace game
