#pragma once
// The listeners a record keeps for the properties that notify when set.
#include "engine/listeners.h"

namespace game {

// Listeners of one record.
template <class... Args>
using RecordListeners = eng::Listeners<Args...>;

}  // namespace game
