#pragma once
#include "engine/task.h"

namespace game {
// Loads every configuration table's text through the asset service, in the fixed order, and
// fills the configuration registry. A missing or malformed table fails the task.
eng::Task<void> LoadConfigTables();
}  // namespace game
