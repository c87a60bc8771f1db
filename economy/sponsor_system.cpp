/*
 * Decides whether the sponsor offer is available and what it pays. HandleData compares a start
 * time with the UTC clock and writes only the record's status, while GetAddNum needs just the
 * table and a score.
 */
#include "economy/data_manager.h"
#include "economy/sponsor_system.h"

#include <charconv>

#include "config/config_service.h"
#include "economy/progress_ui.h"
#include "engine/clock.h"
#include "engine/log.h"

namespace game {

int64_t SponsorSystem::GetTimestamp() { return eng::Clock::UtcNowMs(); }

void SponsorSystem::HandleData(std::string_view timestamp) {
  if (timestamp.empty() || timestamp == "0") return;
  PlayerData* pd = Player();
  if (!pd || !pd->sponsorData) return;
  int64_t start = 0;
  const char* end = timestamp.data() + timestamp.size();
  auto [p, ec] = std::from_chars(timestamp.data(), end, start);
  // The whole text must be a number: "12x" parses as 12 but stops at the x, and a value too large
  // for 64 bits sets ec.
  if (ec != std::errc() || p != end) return;
  // Strictly more than 2 minutes: a start exactly 2 minutes ago still cools.
  pd->sponsorData->status = GetTimestamp() - start > kCoolingMs ? 1 : 0;
}

int32_t SponsorSystem::GetAddNum(int32_t score) {
  const auto* table = ConfigService::Instance().sponsorConfig.get();
  if (!table || table->GetDataList().empty()) {
    eng::Log::Error("SponsorConfig has no rows");
    return 0;
  }
  if (const auto* row = table->GetDataByID(std::to_string(score))) return row->addNum;
  return table->GetDataList().back().addNum;
}

}  // namespace game
