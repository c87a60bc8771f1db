// The table text reader with the table loaders: any bytes either load or raise ConfigError, and no
// cell conversion misbehaves on any cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/tables.h"

namespace {

namespace cfg = game::config;

template <class Table>
void LoadAs(const std::string& text) {
  Table table;
  try {
    table.LoadConfig([&](const std::string&) { return std::optional<std::string>(text); });
  } catch (const cfg::ConfigError&) {
    return;
  }
  // A loaded table keeps its promises: one dictionary entry per row, every row found by its id.
  if (table.dataDic.size() != table.dataList.size() || table.dataList.size() < table.MinRows()) __builtin_trap();
  for (const auto& row : table.dataList)
    if (table.GetDataByID(row.id) != &row) __builtin_trap();
}

// Whether the text's first line is the table's row of column names.
template <class Table>
bool HeadsTable(std::string_view firstLine) {
  std::string names;
  for (const auto& f : Table::RowType::Fields()) names += (names.empty() ? "" : ",") + std::string(f.name);
  return firstLine == names;
}

// One loader per input, so each run stays cheap: the table whose column names head the text (each
// shipped table seeds its own loader), else the one the first byte picks.
template <class... Tables>
void LoadAsOne(const std::string& text) {
  using Load = void (*)(const std::string&);
  using Heads = bool (*)(std::string_view);
  static constexpr Load kLoads[] = {&LoadAs<Tables>...};
  static constexpr Heads kHeads[] = {&HeadsTable<Tables>...};
  const std::string_view firstLine = std::string_view(text).substr(0, text.find_first_of("\r\n"));
  for (std::size_t i = 0; i < sizeof...(Tables); ++i) {
    if (kHeads[i](firstLine)) {
      kLoads[i](text);
      return;
    }
  }
  kLoads[text.empty() ? 0 : static_cast<unsigned char>(text[0]) % sizeof...(Tables)](text);
}

void ConvertEveryCell(const std::string& text) {
  std::string why;
  int32_t i;
  float f;
  double d;
  std::string s;
  std::vector<int32_t> ia;
  std::vector<float> fa;
  std::vector<std::string> sa;
  for (const cfg::CsvRow& row : cfg::ParseCsv(text)) {
    for (const std::string& cell : row) {
      cfg::ConvertCell(cell, i, why);
      cfg::ConvertCell(cell, f, why);
      cfg::ConvertCell(cell, d, why);
      cfg::ConvertCell(cell, s, why);
      cfg::ConvertCell(cell, ia, why);
      cfg::ConvertCell(cell, fa, why);
      cfg::ConvertCell(cell, sa, why);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConvertEveryCell(cfg::StripCarriageReturns(text));
  LoadAsOne<cfg::AchievementConfig, cfg::AdvertisingConfig, cfg::AdvertisingContractConfig, cfg::AmbienceConfig,
             cfg::AudioConfig, cfg::AwardConfig, cfg::EmployeeConfig, cfg::EntryConfig, cfg::GameEventConfig,
             cfg::GameGainConfig, cfg::GateConfig, cfg::GateDeviceConfig, cfg::GateLevelPartConfig, cfg::GateNameConfig,
             cfg::GatePositionConfig, cfg::GateUnlockConfig, cfg::GateUpLevelConfig, cfg::HospitalityConfig,
             cfg::ItemConfig, cfg::MapConfig, cfg::MapIncomeConfig, cfg::MissionConfig, cfg::OfflineRevenueConfig,
             cfg::QuickspotConfig, cfg::QuickspotPropConfig, cfg::ScoreUnlockConfig, cfg::SponsorConfig,
             cfg::StallConfig, cfg::SupervisionConfig, cfg::TestConfig, cfg::TouristConfig, cfg::WelfareConfig>(text);
  return 0;
}
