#pragma once
#include <string>

namespace host {
// Presses the control at a scene path as a finger would (so whatever lies in front takes it).
bool TapAt(const std::string& path, std::string& receiver, std::string& error);
}  // namespace host
