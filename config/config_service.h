#pragma once
// The registry of the 27 configuration tables the game reads, loaded once at start-up in a fixed order.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/singleton.h"
#include "config/tables.h"

namespace game {

class ConfigService : public Singleton<ConfigService> {
 public:
  ConfigService() = default;

  // Creates, stores and loads each table in field order. The first table that fails stops the loading
  // with its ConfigError: the tables before it stay loaded, its field holds the partly filled table and
  // the fields after it stay empty.
  void LoadAll(const config::TextSource& readText);

  // The 27 table class names in load order.
  static const std::array<std::string_view, 27>& TableNames();

  std::unique_ptr<config::AchievementConfig> achievementConfig;
  std::unique_ptr<config::AdvertisingConfig> advertisingConfig;
  std::unique_ptr<config::AdvertisingContractConfig> advertisingContractConfig;
  std::unique_ptr<config::AmbienceConfig> ambienceConfig;
  std::unique_ptr<config::AudioConfig> audioConfig;
  std::unique_ptr<config::AwardConfig> awardConfig;
  std::unique_ptr<config::EmployeeConfig> employeeConfig;
  std::unique_ptr<config::EntryConfig> entryConfig;
  std::unique_ptr<config::GameEventConfig> gameEventConfig;
  std::unique_ptr<config::GameGainConfig> gameGainConfig;
  std::unique_ptr<config::GateDeviceConfig> gateDeviceConfig;
  std::unique_ptr<config::GateUpLevelConfig> gateUpLevelConfig;
  std::unique_ptr<config::HospitalityConfig> hospitalityConfig;
  std::unique_ptr<config::ItemConfig> itemConfig;
  std::unique_ptr<config::MapConfig> mapConfig;
  std::unique_ptr<config::MapIncomeConfig> mapIncomeConfig;
  std::unique_ptr<config::MissionConfig> missionConfig;
  std::unique_ptr<config::OfflineRevenueConfig> offlineRevenueConfig;
  std::unique_ptr<config::QuickspotConfig> quickspotConfig;
  std::unique_ptr<config::QuickspotPropConfig> quickspotPropConfig;
  std::unique_ptr<config::ScoreUnlockConfig> scoreUnlockConfig;
  std::unique_ptr<config::SponsorConfig> sponsorConfig;
  std::unique_ptr<config::StallConfig> stallConfig;
  std::unique_ptr<config::SupervisionConfig> supervisionConfig;
  std::unique_ptr<config::TestConfig> testConfig;
  std::unique_ptr<config::TouristConfig> touristConfig;
  std::unique_ptr<config::WelfareConfig> welfareConfig;

 private:
  template <class T>
  static void Load(std::unique_ptr<T>& field, const config::TextSource& readText) {
    field = std::make_unique<T>();
    field->LoadConfig(readText);
  }
};

namespace config {
// A text source over a folder that mirrors the project ("<root>/Assets/HotUpdate/Tables/X.csv"),
// for tools and benchmarks that read the tables without the asset service.
TextSource FolderTextSource(std::string root);
}  // namespace config

}  // namespace game
