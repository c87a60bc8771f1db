/*
 * Pays periodic income for the unlocked maps that are not on screen. Each run counts the tourist
 * types once and uses that count as the row id in the income table. Per map it then adds a gate
 * part and an employee part, credits the sum through MainManager and queues a notice.
 */
#include "economy/data_manager.h"
#include "economy/offline_revenue_system.h"

#include <cmath>
#include <limits>

#include "config/config_service.h"
#include "economy/main_manager.h"
#include "economy/notice_system.h"
#include "economy/progress_ui.h"
#include "economy/require_table.h"
#include "engine/app.h"
#include "engine/invoke.h"
#include "engine/log.h"

namespace game {

// ------------------------------------------------------------------ MapIncomeTask

void MapIncomeTask::Start() {
  // Read once: a later change of the flag neither starts nor stops the schedule.
  if (eng::Application::Get().runInBackground) return;
  eng::InvokeRepeating(this, "PerMinute", 0, kPeriod, [this] { PerMinute(); });
}

void MapIncomeTask::PerMinute() {
  PlayerData* pd = Player();
  if (!pd) return;
  int32_t typeCount = 0;
  for (const auto& t : pd->tourisDatas)
    if (t && t->notShowList != 1) ++typeCount;
  // A copy: a notice listener may not change the list under the loop, but a map switch may.
  const auto maps = pd->mapDatas;
  for (const auto& map : maps) {
    if (!map || !map->isUnlock || map->isCurrentMap) continue;
    int64_t gates = 0;
    for (const auto& g : map->gateDatas)
      if (g && g->status == 1) ++gates;
    // Looked up only when a map qualifies, so a player without other unlocked maps never needs the
    // table.
    const auto* row =
        RequireTable(ConfigService::Instance().mapIncomeConfig, "MapIncomeConfig").GetDataByID(std::to_string(typeCount));
    if (!row) {
      eng::Log::Error("MapIncomeConfig has no row for " + std::to_string(typeCount) + " tourist types: map " +
                      std::to_string(map->mapIndex) + " earns nothing");
      continue;
    }
    // With 3 open gates at base value 20 and employee levels 1 + 4 at 2.5, the map earns 60 + 12.5
    // = 72.5, paid as 72. With no tourist types only the employee part counts.
    const int64_t gatePart = typeCount > 0 ? gates * row->touristBaseValue : 0;
    int64_t levels = 0;
    for (const auto& e : map->employeeDatas)
      if (e && e->isUnlock) levels += e->level;
    const double employeePart = row->employeeBaseValue * static_cast<double>(levels);
    const double sum = employeePart + static_cast<double>(gatePart);
    // Truncated toward zero; beyond the int32 range it saturates instead of being undefined.
    const int32_t amount = std::isnan(sum)             ? 0
                           : !(sum < 2147483647.0) ? std::numeric_limits<int32_t>::max()
                           : !(sum > -2147483648.0) ? std::numeric_limits<int32_t>::min()
                                                    : static_cast<int32_t>(sum);
    // Less than one whole note brings neither credit nor notice, and the fraction is not carried
    // over to the next run.
    if (amount < 1) continue;
    MainManager::Instance().AddBankNoteNum(amount);
    NoticeSystem::Instance().AddContent("[" + map->name + "]游客过闸收入" + std::to_string(amount));
  }
}

}  // namespace game
