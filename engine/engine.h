#pragma once
// One include for the whole engine layer, and its start and reset.
#include <string>

#include "engine/app.h"
#include "engine/asset.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/crypto.h"
#include "engine/input.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/serialize.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/task.h"
#include "engine/template.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace eng {
// Registers the engine's components (once) and joins its modules.
void InitEngine();
void WireEngineModules();
// The project's time and physics settings from a JSON file ("time": {"fixedTimestep"},
// "physics2d": {"velocityIterations", "positionIterations"}). A missing file keeps the defaults;
// a value that is missing, not a number or not positive keeps its default with a warning.
void LoadProjectSettings(const std::string& path);
// Everything back to a fresh start: scene, time, clock, random seed, every frame system.
void ResetEngine(uint64_t seed = 20261227);
}  // namespace eng
