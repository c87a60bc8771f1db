#include "host/tap.h"


#include "engine/app.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "host/paths.h"

namespace host {

namespace {

bool TapUi(eng::GameObject* go, const std::string& path, std::string& receiver, std::string& error) {
  // Named before the tap: a handler may move the object (a list row back to its pool).
  const std::string mine = go->transform()->IndexedPath();
  eng::TapResult r = eng::EventSystem::TapPath(mine);
  if (!r.error.empty()) {
    error = r.error;
    return false;
  }
  if (!r.hit) {
    error = "nothing at '" + path + "' takes a tap";
    return false;
  }
  receiver = r.receiverPath.empty() ? path : r.receiverPath;
  // Something of another branch took it: a screen or overlay in front of the object.
  auto within = [](const std::string& inner, const std::string& outer) {
    return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == '/');
  };
  if (!r.receiverPath.empty() && !within(r.receiverPath, mine) && !within(mine, r.receiverPath))
    receiver += " (in front of " + mine + ")";
  if (!r.pressed) receiver += " (it is not a control: the tap stopped there)";
  return true;
}

bool TapWorld(eng::GameObject* go, float frameDt, std::string& receiver, std::string& error) {
  const std::string path = go->transform()->IndexedPath();
  eng::Camera* cam = eng::Camera::main();
  if (!cam) {
    error = "no main camera sees " + path;
    return false;
  }
  eng::Canvas::PlaceAll();
  const eng::Vec3 s = cam->WorldToScreenPoint(go->transform()->position());
  if (s.x < 0 || s.y < 0 || s.x > static_cast<float>(eng::ScreenSize::width()) ||
      s.y > static_cast<float>(eng::ScreenSize::height())) {
    error = path + " is outside the view (screen point " + Point(s) + ")";
    return false;
  }
  // What the touch will reach, named before it runs: a handler may remove its own object.
  eng::GameObject* ui = eng::EventSystem::RaycastUI({s.x, s.y});
  eng::GameObject* scene = ui ? nullptr : eng::Input::SceneReceiverAt({s.x, s.y});
  // Without a receiver the touch still lands on the topmost collider there, which game code that
  // reads the press picks itself (a stall's bubble); whether anything reacts is that code's.
  bool pickedOnly = false;
  if (!ui && !scene) {
    const eng::Ray ray = cam->ScreenPointToRay({s.x, s.y});
    scene = eng::Physics2D::PickGameObject({ray.origin.x, ray.origin.y});
    pickedOnly = scene != nullptr;
  }
  const std::string scenePath = scene ? scene->transform()->IndexedPath() : std::string();
  const int64_t before = eng::Time::frameCount();
  eng::Input::Tap({s.x, s.y});
  for (int i = 0; i < 8 && eng::Input::pendingFrames() > 0; ++i) eng::Application::Get().Step(frameDt);
  if (ui) {
    const eng::TapResult& r = eng::EventSystem::lastRelease();
    if (eng::EventSystem::lastReleaseFrame() <= before) {
      error = "the UI in front of " + path + " did not take the touch";
      return false;
    }
    if (!r.error.empty()) {
      error = r.error;
      return false;
    }
    receiver = r.receiverPath + " (in front of " + path + ")";
    if (!r.pressed) receiver += " (it is not a control: the tap stopped there)";
    return true;
  }
  if (!scene) {
    error = "nothing at " + path + " takes a touch " + Point(s);
    return false;
  }
  receiver = scenePath;
  if (scene != go) receiver += " (at " + path + ")";
  if (pickedOnly) receiver += " (the collider under the touch)";
  return true;
}

}  // namespace

bool TapAt(const std::string& path, float frameDt, std::string& receiver, std::string& error) {
  eng::GameObject* go = ResolveShown(path, error);
  if (!go) return false;
  if (go->GetComponent<eng::RectTransform>()) return TapUi(go, path, receiver, error);
  return TapWorld(go, frameDt, receiver, error);
}

}  // namespace host
