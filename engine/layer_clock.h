#pragma once
// Counts by which an answer worked out once stands while they stand still.
#include <cstdint>

namespace eng::detail {
// Moves on every change of any object's layer: the physics sync refilters colliders after a layer
// change, and while the count stands still it need not look at any layer.
extern uint64_t g_layer_changes;
// Moves whenever a contact callback could reach an object it did not before: a component with
// contact callbacks added or removed, a collider attached to another body. While it stands still,
// a pair found with no one to call has no one to call.
extern uint64_t g_contact_receiver_changes;
// How many components attached to an object take trigger stays: while none does, the physics
// world sends no stays and need not look at its touching pairs for them.
extern uint64_t g_trigger_stay_receivers;
// Moves on every change of a collider's shape (points, paths, size, radius, offset) and whenever a
// collider joins or leaves an object.
extern uint64_t g_collider_shape_changes;
}  // namespace eng::detail
