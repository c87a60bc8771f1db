#include "engine/registry.h"

namespace eng {

// Each module registers its own component classes.
void RegisterEngineComponents() {}

}  // namespace eng
