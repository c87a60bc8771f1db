#pragma once
// What the console shows of the tutorials: the running one, its step, where the hand points and
// what to tap to follow it; and the open screens with the tutorial overlays among them.
#include <string>
#include <vector>

namespace host {

// Lines ending in '\n'.
std::string GuideLines();

// The open panels and the tutorial overlays that take taps (a step, the guide mask object),
// topmost first: a panel by its type name, an overlay by its object's name and what it is.
std::vector<std::string> ScreenNames();

}  // namespace host
