#pragma once
// Object paths as a person types them: from a scene root, from the canvas, or as a unique tail.
#include <string>
#include <vector>

namespace eng {
class GameObject;
}

namespace host {

struct Resolved {
  eng::GameObject* object = nullptr;
  std::vector<std::string> candidates;  // several objects fit: their indexed paths
};

// In order: the full path from a root (GameObject::Find's rules, with "Name[k]" indexes), the
// path from a root canvas ("MainPanel/DeviceBtn"), then any tail of the full paths
// ("DeviceBtn", "AwardDetail[2]/ReceiveBtn"). With activeOnly only objects active in the
// hierarchy count; otherwise, of several fitting objects, the active ones are preferred.
Resolved Resolve(const std::string& path, bool activeOnly);

// The path a person would type: from its root canvas for UI objects, else from its root, with
// "[k]" where siblings share a name.
std::string ShortPath(eng::GameObject* go);

// The shortest tail of the object's path that Resolve takes to it alone (when active).
std::string TypedPath(eng::GameObject* go);

struct Control {
  eng::GameObject* object;
  std::string path;   // TypedPath
  std::string kind;   // "button", "toggle", "control" (a pointer handler) or "world"
  std::string label;  // the first text shown on it, if any
};

// The controls a tap at their centre would press now: UI controls that the hit test reaches
// (so nothing covers them) and scene objects a touch through the main camera would reach.
std::vector<Control> ListControls();

// ShortPath of every object active in the hierarchy, for completion.
std::vector<std::string> ShownPaths();

}  // namespace host
