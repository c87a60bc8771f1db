// The table text reader with the table loaders: any bytes either load or raise ConfigError, and no
// cell conversion misbehaves on any cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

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

// One loader per input, so each run stays cheap: the table whose column names head the text (each
// shipped table seeds its own loader), else the one the first byte picks.
template <class... Tables>
void LoadAsOne(const std::string& text) {
  const std::string_view firstLine = std::string_view(text).substr(0, text.find_first_of("\r\n"));
  auto heads = [&](auto* table) {
    using Row = typename std::remove_pointer_t<decltype(table)>::RowType;
    std::string names;
    for (const auto& f : Row::Fields()) names += (names.empty() ? "" : ",") + std::string(f.name);
    return firstLine == names;
  };
  bool loaded = false;
  ((!loaded && heads(static_cast<Tables*>(nullptr)) ? (LoadAs<Tables>(text), loaded = true) : false), ...);
  if (loaded) return;
  const std::size_t pick = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % sizeof...(Tables);
  std::size_t i = 0;
  ((i++ == pick ? (LoadAs<Tables>(text), true) : false), ...);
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
