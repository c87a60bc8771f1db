#pragma once
#include "engine/task.h"

namespace game {
// Loads every configuration table's text through the asset service, in the fixed order, and
// fills the configuration registry. A missing or malformed table, or tables without a row the game
// needs (config/table_rules.h), fail the task.
eng::Task<void> LoadConfigTables();
}  // namespace game
