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
// "physics2d": {"velocityIterations", "positionIterations"}). A missing file or key keeps the
// defaults. A value of the wrong type or outside its range keeps its default with a warning that
// names the key: the step lies in [1/1000, 1/4] s (shorter ones never drain a frame, longer ones
// leave physics idle), the solver passes are integers in [1, 50]. A file that is there but not a
// JSON object changes nothing and returns false, its reason in error (or warned when error is null).
inline constexpr double kMinFixedTimestep = 1.0 / 1000, kMaxFixedTimestep = 1.0 / 4;
inline constexpr int kMinSolverPasses = 1, kMaxSolverPasses = 50;
bool LoadProjectSettings(const std::string& path, std::string* error = nullptr);
// Everything back to a fresh start: scene, time, clock, random seed, every frame system.
void ResetEngine(uint64_t seed = 20261227);
}  // namespace eng
