#pragma once
// A count that moves on every change of any object's layer: the physics sync refilters colliders
// after a layer change, and while the count stands still it need not look at any layer.
#include <cstdint>

namespace eng::detail {
extern uint64_t g_layer_changes;
}  // namespace eng::detail
