#pragma once
// One include for the whole engine layer, and its start and reset.
#include "engine/app.h"
#include "engine/asset.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/serialize.h"
#include "engine/template.h"
#include "engine/time.h"

namespace eng {
// Registers the engine's components (once) and its frame systems.
void InitEngine();
// Everything back to a fresh start: scene, time, clock, random seed, every frame system.
void ResetEngine(uint64_t seed = 20261227);
}  // namespace eng
