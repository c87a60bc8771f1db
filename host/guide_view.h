#pragma once
// What the console shows of the tutorials: the running one, its step, where the hand points and
// what to tap to follow it.
#include <string>

namespace host {

// Lines ending in '\n'.
std::string GuideLines();

}  // namespace host
