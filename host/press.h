#pragma once
#include <string>
#include <vector>

namespace host {
// A finger held over frames: down on the first path's object, moved in straight lines through the
// others over `seconds` of game time (frames of 1/fps), lifted at the last. A screen control is
// pressed at its centre, a scene object where the main camera shows it. Reports what took the press.
bool PressAlong(const std::vector<std::string>& paths, double seconds, int fps, std::string& report, std::string& error);
// The console command: "PATH [PATH ...] SECONDS".
bool PressCommand(const std::string& args, int fps, std::string& report, std::string& error);
}  // namespace host
