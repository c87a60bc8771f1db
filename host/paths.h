#pragma once
// Object paths as a person types them: from a scene root, from the canvas, or as a unique tail.
#include <string>
#include <vector>

namespace eng {
class GameObject;
struct Vec3;
}

namespace host {

struct Resolved {
  eng::GameObject* object = nullptr;
  std::vector<std::string> candidates;  // several objects fit: their indexed paths
};

// Shown: active in the hierarchy and not under a canvas group whose alpha is 0 (a hidden panel
// keeps its objects active). What is not shown cannot be tapped.
bool OnScreen(const eng::GameObject* go);
// Why an object is not shown, naming the outermost object that hides it
// ("GameController/Canvas/EmployeePopup is hidden"); empty when it is shown.
std::string HiddenReason(const eng::GameObject* go);

// In order: the full path from a root (GameObject::Find's rules, with "Name[k]" indexes), the
// path from a root canvas ("MainPanel/DeviceBtn"), then any tail of the full paths
// ("DeviceBtn", "AwardDetail[2]/ReceiveBtn"). With shownOnly only shown objects count;
// otherwise, of several fitting objects, the shown ones are preferred.
Resolved Resolve(const std::string& path, bool shownOnly);

// The one shown object at path, or null with a one-line error: nothing there, several shown
// objects fit, or what fits is not shown (naming what hides it); quoted puts the path in quotes.
eng::GameObject* ResolveShown(const std::string& path, std::string& error, bool quoted = false);

// The path a person would type: from its root canvas for UI objects, else from its root, with
// "[k]" where siblings share a name.
std::string ShortPath(eng::GameObject* go);

// The shortest tail of the object's path that Resolve takes to it alone (when shown).
std::string TypedPath(eng::GameObject* go);

struct Control {
  eng::GameObject* object;
  std::string path;   // TypedPath
  std::string kind;   // "button", "toggle", "control" (a pointer handler) or "world"
  std::string label;  // the first text shown on it, if any, quoted as dump writes it (one line)
  std::string where;  // a world object outside the view: "outside the view at (x, y)"
};

// The controls a tap at their centre would press now: UI controls that the hit test reaches
// (so nothing covers them) and scene objects a touch through the main camera would reach or
// that game code picks under the touch (a stall's bubble), those outside the view included.
std::vector<Control> ListControls();

// ShortPath of every shown object, for completion.
std::vector<std::string> ShownPaths();

// A screen point as the messages show it: "(x, y)" in whole pixels.
std::string Point(eng::Vec3 p);

}  // namespace host
