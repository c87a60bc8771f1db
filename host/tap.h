#pragma once
#include <string>

namespace host {
// Presses the object at a path (see Resolve) as a finger would, so whatever lies in front takes
// it. A UI object is pressed at its rect's centre at once; a world object is touched through the
// main camera at its position by injected input, which takes the frames of frameDt a finger
// needs (press, release), so the touch goes the way every touch goes: the UI first, then the scene.
bool TapAt(const std::string& path, float frameDt, std::string& receiver, std::string& error);
}  // namespace host
