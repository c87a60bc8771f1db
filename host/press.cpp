/*
 * Resolves object paths to screen points, plays a finger along them and tells what took the press.
 * PressCommand splits the text and hands the paths to PressAlong, which resolves every point
 * before the first event, so a bad path fails with nothing pressed. From then on each pointer
 * event is followed by one application step, so the touch, each move and the lift fall in frames
 * of their own.
 */
#include "host/press.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "host/console.h"
#include "host/paths.h"

namespace host {

namespace {

// A RectTransform's world centre serves directly as the screen point; an object without one is
// projected by the main camera. When the result is false, out is left untouched.
bool ScreenPoint(const std::string& path, eng::Vec2& out, std::string& error) {
  eng::GameObject* go = ResolveShown(path, error, true);
  if (!go) return false;
  if (auto* rt = go->GetComponent<eng::RectTransform>()) {
    eng::Canvas::PlaceAll();
    const eng::Vec3 c = rt->WorldCenter();
    out = {c.x, c.y};
    return true;
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) {
    error = "no main camera to show '" + path + "'";
    return false;
  }
  const eng::Vec3 s = cam->WorldToScreenPoint(go->transform()->position());
  out = {s.x, s.y};
  return true;
}

// The point a fraction t of the way along the polyline (by segment count).
eng::Vec2 Along(const std::vector<eng::Vec2>& pts, double t) {
  if (pts.size() == 1) return pts[0];
  // Each segment gets an equal share of the time, whatever its length. With three points and t =
  // 0.75, span is 1.5, so seg is 1 and f is 0.5: halfway from the second point to the third.
  const double span = t * static_cast<double>(pts.size() - 1);
  size_t seg = static_cast<size_t>(span);
  // At t = 1 seg is the last index, and pts[seg + 1] would lie past the end.
  if (seg >= pts.size() - 1) return pts.back();
  const float f = static_cast<float>(span - static_cast<double>(seg));
  return pts[seg] + (pts[seg + 1] - pts[seg]) * f;
}

void Finger(eng::TouchPhase phase, eng::Vec2 at) {
  if (eng::Input::mode() == eng::InputMode::Mouse) {
    eng::Input::InjectMouseMove(at);
    if (phase == eng::TouchPhase::Began) eng::Input::InjectMouseButton(0, true);
    if (phase == eng::TouchPhase::Ended) eng::Input::InjectMouseButton(0, false);
  } else {
    eng::Input::InjectTouch(0, phase, at);
  }
}

}  // namespace

bool PressAlong(const std::vector<std::string>& paths, double seconds, int fps, std::string& report, std::string& error) {
  if (paths.empty()) {
    error = "press needs a PATH";
    return false;
  }
  std::vector<eng::Vec2> pts;
  for (const auto& p : paths) {
    eng::Vec2 s;
    if (!ScreenPoint(p, s, error)) return false;
    pts.push_back(s);
  }
  const float dt = 1.0f / static_cast<float>(fps);
  // Zero seconds gives zero frames: the loop that divides by frames is skipped, leaving only the
  // touch and the lift, one step each.
  const int frames = static_cast<int>(std::lround(seconds * fps));
  auto& app = eng::Application::Get();
  // What the UI takes of the press, named before it runs: a control may close its own screen.
  eng::GameObject* ui = eng::EventSystem::RaycastUI(pts[0]);
  eng::GameObject* control = ui ? eng::EventSystem::ReceiverAt(pts[0]) : nullptr;
  const std::string uiReceiver = control ? control->transform()->IndexedPath()
                                 : ui    ? ui->transform()->IndexedPath() + " (it is not a control: the press stopped there)"
                                         : std::string();
  Finger(eng::TouchPhase::Began, pts[0]);
  app.Step(dt);
  eng::GameObject* target = eng::Input::pointerTarget();
  // Kept as text, since the steps that follow may destroy the object.
  const std::string receiver = target ? target->transform()->Path() : std::string();
  for (int k = 1; k <= frames; ++k) {
    Finger(eng::TouchPhase::Moved, Along(pts, static_cast<double>(k) / frames));
    app.Step(dt);
  }
  Finger(eng::TouchPhase::Ended, pts.back());
  app.Step(dt);
  char buf[96];
  std::snprintf(buf, sizeof buf, " for %d frames, lifted at (%.0f, %.0f)", frames, static_cast<double>(pts.back().x),
                static_cast<double>(pts.back().y));
  report = "pressed " + (!receiver.empty() ? receiver : !uiReceiver.empty() ? uiReceiver : paths[0] + " (nothing in the scene took it)") + buf;
  return true;
}

bool PressCommand(const std::string& args, int fps, std::string& report, std::string& error) {
  std::istringstream in(args);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  double seconds = -1;
  // A lone number is refused too, since a path must come before it. Resetting to -1 sends both
  // failures into the range test below.
  if (words.size() < 2 || !ParseNumber(words.back(), seconds)) seconds = -1;
  if (seconds < 0 || seconds > 600) {
    error = "press needs PATH [PATH ...] SECONDS (a number from 0 to 600)";
    return false;
  }
  words.pop_back();
  return PressAlong(words, seconds, fps, report, error);
}

}  // namespace host
