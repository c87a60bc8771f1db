#pragma once
// The tutorial's answer to the cues of the screens and objects below it (app/guide_hooks.h): the
// hand-off flags stay here, and so does which step a cue spawns.
#include <cstdint>

#include "app/guide_hooks.h"

namespace game {

bool AnswerGuideCue(GuideCue cue, int32_t detail);

}  // namespace game
