/*
 * Turns queued input events into per-frame touch, mouse and key state, and routes one primary
 * pointer into the scene. Injected events and synthetic gestures are stamped with a future frame.
 * BeginFrame applies those that are due, SceneRouting then sends the pointer callbacks, and
 * EndFrame clears the one-frame edges and drops finished touches. All of this lives in a single
 * InputSystem reached through Sys(), so injected input doesn't alter the values of the frame it is
 * called in.
 */
#include "engine/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/object.h"
#include "engine/time.h"

namespace eng {
namespace {
// A second press within this time and distance of the last release counts as a multi-tap.
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 80;
constexpr int kMouseId = -1;  // pointer id of mouse button 0 in pointer events
constexpr int kMaxTouches = Input::kMaxTouches;
constexpr int kMouseButtons = Input::kMouseButtons;

enum class EvType : uint8_t { Touch, MouseMove, MouseButton, Scroll, Key };

// One shape serves all event types, and each reads just the fields it needs: Scroll uses v alone,
// MouseButton uses code and down, and a touch goes by phase rather than down.
struct Event {
  int64_t frame;  // the frame (count of frames begun) in which it becomes current
  EvType type;
  int code;  // finger, button or key
  TouchPhase phase;
  bool down;
  Vec2 v;
};

using Handler = void (Component::*)(const PointerEventData&);

// held and keyHeld last as long as the press, while down, up, keyDown and keyUp mark a change and
// are cleared by EndFrame. touches keeps its fingers in order of arrival, so entry 0 is the
// primary pointer.
class InputSystem : public FrameSystem {
 public:
  InputSystem() {
    queue.reserve(256);
    deferred.reserve(kMaxTouches);
  }
  int Order() const override { return 10; }

  // Applies due events in the order they were pushed and packs the rest to the front. With frame
  // at 5 and events for 5, 6 and 5, the first and third are applied and the queue keeps the one
  // for 6.
  void BeginFrame() override {
    ++frame;
    size_t keep = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
      if (queue[i].frame <= frame) {
        Apply(queue[i]);
      } else {
        queue[keep++] = queue[i];
      }
    }
    queue.resize(keep);
    // Lifts put off by ApplyTouch join the queue only now. Pushing them during the loop could
    // reallocate the queue under the event being applied.
    for (const Event& e : deferred) queue.push_back(e);
    deferred.clear();
  }

  // A finished touch stays readable for the whole frame in which it ended and is dropped here. The
  // others become Stationary with no delta, so a finger that sends no event next frame reads as
  // resting.
  void EndFrame() override {
    down.fill(false);
    up.fill(false);
    keyDown.fill(false);
    keyUp.fill(false);
    scroll = {};
    int n = 0;
    for (int i = 0; i < count; ++i) {
      Touch t = touches[i];
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      t.phase = TouchPhase::Stationary;
      t.deltaPosition = {};
      touches[n++] = t;
    }
    count = n;
  }

  // The scene picker and UI hit test stay installed. lastEndPos needs no clearing, because a
  // negative lastEndTime already switches the multi-tap test off.
  void Reset() override {
    frame = 0;
    gestureEnd = 0;
    queue.clear();
    deferred.clear();
    count = 0;
    mouse = {};
    held.fill(false);
    down.fill(false);
    up.fill(false);
    scroll = {};
    keyHeld.fill(false);
    keyDown.fill(false);
    keyUp.fill(false);
    mode = InputMode::Touch;
    multiTouch = true;
    simulateMouse = true;
    mouseFinger = kNoFinger;
    lastEndTime = -1;
    lastTapCount = 0;
    route = {};
  }

  // ---- queueing
  void Push(int64_t at, EvType type, int code, TouchPhase phase, bool isDown, Vec2 v) {
    queue.push_back({at, type, code, phase, isDown, v});
  }
  int64_t Next() const { return frame + 1; }
  // Lets gestures queue one after another. At frame 10 a Tap presses in 11 and releases in 12; a
  // second Tap called right away starts at max(11, 13) = 13.
  int64_t GestureStart() const { return std::max(frame + 1, gestureEnd + 1); }
  bool GestureUsesMouse() const { return mode == InputMode::Mouse; }
  // In mouse mode the move goes first, so the position is already right when the button press is
  // routed.
  void PushPress(int64_t at, Vec2 p) {
    if (GestureUsesMouse()) {
      Push(at, EvType::MouseMove, 0, TouchPhase::Began, false, p);
      Push(at, EvType::MouseButton, 0, TouchPhase::Began, true, p);
    } else {
      Push(at, EvType::Touch, 0, TouchPhase::Began, true, p);
    }
  }
  void PushMove(int64_t at, Vec2 p) {
    if (GestureUsesMouse()) {
      Push(at, EvType::MouseMove, 0, TouchPhase::Moved, false, p);
    } else {
      Push(at, EvType::Touch, 0, TouchPhase::Moved, true, p);
    }
  }
  void PushRelease(int64_t at, Vec2 p) {
    if (GestureUsesMouse()) {
      Push(at, EvType::MouseMove, 0, TouchPhase::Ended, false, p);
      Push(at, EvType::MouseButton, 0, TouchPhase::Ended, false, p);
    } else {
      Push(at, EvType::Touch, 0, TouchPhase::Ended, false, p);
    }
  }

  // ---- applying
  int FindTouch(int finger) const {
    for (int i = 0; i < count; ++i)
      if (touches[i].fingerId == finger) return i;
    return -1;
  }

  // Edges are set only on a real change, so a repeated press gives no second down. Press and
  // release within one frame leave held false with both down and up true.
  void SetMouseButton(int b, bool isDown) {
    if (b < 0 || b >= kMouseButtons) return;
    if (isDown && !held[b]) {
      held[b] = true;
      down[b] = true;
    } else if (!isDown && held[b]) {
      held[b] = false;
      up[b] = true;
    }
  }

  void Apply(const Event& e) {
    switch (e.type) {
      case EvType::Touch: ApplyTouch(e); break;
      case EvType::MouseMove: mouse = {e.v.x, e.v.y, 0}; break;
      case EvType::MouseButton: SetMouseButton(e.code, e.down); break;
      // Several scroll events in one frame add up, whereas for mouse moves the last one wins.
      case EvType::Scroll: scroll += e.v; break;
      case EvType::Key: {
        const int k = e.code;
        if (k <= 0 || k >= static_cast<int>(Key::Count)) break;
        // A key that is already held gives no new keyDown, so repeated press events count once.
        if (e.down && !keyHeld[k]) keyDown[k] = true;
        if (!e.down && keyHeld[k]) keyUp[k] = true;
        keyHeld[k] = e.down;
        break;
      }
    }
  }

  // Drops the finger when the table is full, or when multi-touch is off and another touch is
  // listed. Otherwise it counts taps: after a single tap ended at 1.0 s, a press at 1.4 s and 30
  // pixels away gets tapCount 2, while one at 1.6 s starts again at 1.
  void Begin(int finger, Vec2 pos) {
    if (count >= kMaxTouches || (!multiTouch && count > 0)) return;
    int taps = 1;
    const double now = Time::unscaledTime();
    if (lastEndTime >= 0 && now - lastEndTime <= kMultiTapSeconds && Vec2::Distance(pos, lastEndPos) <= kMultiTapPixels)
      taps = lastTapCount + 1;
    touches[count++] = {finger, pos, {}, TouchPhase::Began, taps};
    // The first free finger drives the simulated mouse and keeps it until it lifts; other fingers
    // leave the mouse alone meanwhile.
    if (simulateMouse && mouseFinger == kNoFinger) {
      mouseFinger = finger;
      mouse = {pos.x, pos.y, 0};
      SetMouseButton(0, true);
    }
  }

  void ApplyTouch(const Event& e) {
    const int idx = FindTouch(e.code);
    // Repairs odd sequences: a move of an unknown finger starts a touch, a second Began for a
    // listed finger counts as a move, and a lift of an unknown finger is ignored.
    if (e.phase == TouchPhase::Began || idx < 0) {
      if (idx < 0 && (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved ||
                      e.phase == TouchPhase::Stationary))
        Begin(e.code, e.v);
      else if (idx >= 0)
        MoveTouch(touches[idx], e.v, TouchPhase::Moved);
      return;
    }
    Touch& t = touches[idx];
    // The touch stays listed until EndFrame, so later moves or lifts for it in this frame must not
    // revive it or end it twice.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
    if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary) {
      MoveTouch(t, e.v, e.phase);
      return;
    }
    // Ended or Canceled: a finger that began this frame lifts in the next, so its press is seen.
    if (t.phase == TouchPhase::Began) {
      Event later = e;
      later.frame = frame + 1;
      deferred.push_back(later);
      return;
    }
    t.deltaPosition += e.v - t.position;
    t.position = e.v;
    t.phase = e.phase;
    // Kept for Begin, which compares the next press with this time and place to continue the tap
    // count. A cancelled touch is recorded too.
    lastEndTime = Time::unscaledTime();
    lastEndPos = e.v;
    lastTapCount = t.tapCount;
    if (mouseFinger == t.fingerId) {
      mouse = {e.v.x, e.v.y, 0};
      SetMouseButton(0, false);
      mouseFinger = kNoFinger;
    }
  }

  // Deltas add up over the frame: moves from 0 to 10 and then to 25 leave a delta of 25. Began is
  // kept even when the finger moves in the same frame, since Press in the routing looks for that
  // phase.
  void MoveTouch(Touch& t, Vec2 pos, TouchPhase requested) {
    t.deltaPosition += pos - t.position;
    t.position = pos;
    if (t.phase != TouchPhase::Began && requested == TouchPhase::Moved) t.phase = TouchPhase::Moved;
    if (mouseFinger == t.fingerId) mouse = {pos.x, pos.y, 0};
  }

  // ---- scene pointer routing
  static GameObject* Receiver(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
      for (const auto& c : g->components())
        if (c->isActiveAndEnabled() && c->WantsPointer()) return g;
    }
    return nullptr;
  }

  // A handler may destroy the target or change its component list. The guard is therefore tested
  // before each access, and the component is fetched again by index. An exception is reported and
  // the remaining components still get their call.
  static void Dispatch(GameObject* target, Handler h, const PointerEventData& data, const char* where) {
    Ref<GameObject> guard(target);
    for (size_t i = 0; guard && i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      if (c->destroyPending() || !c->isActiveAndEnabled() || !c->WantsPointer()) continue;
      try {
        (c->*h)(data);
      } catch (const std::exception& ex) {
        Application::ReportException(where, ex);
      }
    }
  }

  bool ToWorld(Vec2 screen, Vec3& world) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    world = {w.x, w.y, 0};
    return true;
  }

  // Reads touch and finger from route, so Press must fill the route before calling this.
  PointerEventData Data(Vec2 pos, Vec2 delta) {
    PointerEventData d;
    d.position = pos;
    d.delta = delta;
    ToWorld(pos, route.world);  // without a camera the last world point stands
    d.worldPosition = route.world;
    d.pointerId = route.touch ? route.finger : kMouseId;
    return d;
  }

  // The UI is asked first, and a point it claims never reaches the scene. ToWorld must run before
  // the picker, which reads the world point it fills in.
  GameObject* SceneTarget(Vec2 pos, Vec3& world) const {
    if (uiHitTest && uiHitTest(pos)) return nullptr;
    if (!scenePicker || !ToWorld(pos, world)) return nullptr;
    return Receiver(scenePicker({world.x, world.y}));
  }

  // The route is complete before OnPointerDown runs, so a handler asking for pointerTarget gets
  // this object. A press that hits nothing leaves the route idle, and sliding onto an object later
  // doesn't start one.
  void Press(Vec2 pos, bool touch, int finger) {
    Vec3 world;
    GameObject* target = SceneTarget(pos, world);
    if (!target) return;
    route.active = true;
    route.touch = touch;
    route.finger = finger;
    route.target = target;
    route.pos = pos;
    route.world = world;
    Dispatch(target, &Component::OnPointerDown, Data(pos, {}), "OnPointerDown");
  }

  // The route is cleared before the callbacks, so pointerTarget is null inside them. pressed is
  // tested again after OnPointerUp, which may have destroyed the object. Releasing over a
  // different receiver gives OnPointerUp but no OnPointerClick.
  void Release(Vec2 pos, bool canceled) {
    route.active = false;
    Ref<GameObject> pressed = route.target;
    route.target.Reset();
    GameObject* target = pressed.get();
    if (!target) return;
    const PointerEventData d = Data(pos, pos - route.pos);
    Dispatch(target, &Component::OnPointerUp, d, "OnPointerUp");
    if (canceled || !scenePicker || !pressed) return;
    if (Receiver(scenePicker({d.worldPosition.x, d.worldPosition.y})) == target)
      Dispatch(target, &Component::OnPointerClick, d, "OnPointerClick");
  }

  // A resting pointer sends no OnDrag. delta runs from the last position reported, not from the
  // press.
  void Moved(Vec2 pos) {
    if (pos == route.pos || !route.target) return;
    const Vec2 delta = pos - route.pos;
    route.pos = pos;
    Dispatch(route.target.get(), &Component::OnDrag, Data(pos, delta), "OnDrag");
  }

  // A route that ends in this call leaves room for a new press in the same frame. The mouse is
  // considered only with no touches listed; otherwise a finger simulating the mouse could start a
  // route as a mouse press.
  void RoutePointer() {
    if (route.active) FollowRoute();
    if (route.active) return;
    if (count > 0 && touches[0].phase == TouchPhase::Began) {
      Press(touches[0].position, true, touches[0].fingerId);
    } else if (count == 0 && down[0]) {
      Press(mouse.xy(), false, kMouseId);
      if (route.active && !held[0]) Release(mouse.xy(), false);  // pressed and released in one frame
    }
  }

  void FollowRoute() {
    if (route.touch) {
      const int idx = FindTouch(route.finger);
      // The finger vanished without a lift being seen, so the route ends as cancelled at its last
      // known position and no click follows.
      if (idx < 0) {
        Release(route.pos, true);
        return;
      }
      const Touch& t = touches[idx];
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        // The last stretch is reported as a drag before the release, so the target has seen the
        // final position.
        Moved(t.position);
        Release(t.position, t.phase == TouchPhase::Canceled);
      } else {
        Moved(t.position);
      }
      return;
    }
    Moved(mouse.xy());
    // Testing up as well catches a button released and pressed again within one frame, when held
    // is true once more.
    if (!held[0] || up[0]) Release(mouse.xy(), false);
  }

  // Marks the simulated mouse as free, so it must differ from every finger id that is injected.
  static constexpr int kNoFinger = -1000;

  int64_t frame = 0;
  int64_t gestureEnd = 0;
  std::vector<Event> queue;
  std::vector<Event> deferred;

  std::array<Touch, kMaxTouches> touches{};
  int count = 0;
  Vec3 mouse{};
  std::array<bool, kMouseButtons> held{}, down{}, up{};
  Vec2 scroll{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyHeld{}, keyDown{}, keyUp{};
  InputMode mode = InputMode::Touch;
  bool multiTouch = true;
  bool simulateMouse = true;
  int mouseFinger = kNoFinger;
  double lastEndTime = -1;
  Vec2 lastEndPos{};
  int lastTapCount = 0;

  // active can stay true after the target is destroyed; the Ref then reads as null and callbacks
  // stop, but the pointer is still followed until it lifts.
  struct Route {
    bool active = false;
    bool touch = false;
    int finger = 0;
    Ref<GameObject> target;
    Vec2 pos;
    Vec3 world;
  } route;

  Input::ScenePicker scenePicker;
  Input::UiHitTest uiHitTest;
};

InputSystem& Sys();

// Routes the frame's primary pointer into the scene after the UI's event system has taken the
// frame's pointer (order 11 in the wiring): the UI sees a touch first, and a scene handler that
// asks whether the pointer is over the UI is answered for this touch, not the one before.
class SceneRouting final : public FrameSystem {
 public:
  int Order() const override { return 12; }
  void BeginFrame() override { Sys().RoutePointer(); }
};

// Never destroyed, like the other engine modules' state.
InputSystem& Sys() {
  // The first call from anywhere creates the state and registers both frame systems, so no
  // separate start-up step is needed.
  static InputSystem* sys = [] {
    auto* s = new InputSystem;
    static SceneRouting routing;
    Application::Get().Register(s);
    Application::Get().Register(&routing);
    return s;
  }();
  return *sys;
}

bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
// Returns 0 for anything out of range, which the key queries also use as false. Slot 0 therefore
// never stands for a real key.
size_t KeyIndex(Key k) {
  const int i = static_cast<int>(k);
  return (i > 0 && i < static_cast<int>(Key::Count)) ? static_cast<size_t>(i) : 0;
}
}  // namespace

int Input::touchCount() { return Sys().count; }
Touch Input::GetTouch(int index) {
  const InputSystem& s = Sys();
  return (index >= 0 && index < s.count) ? s.touches[static_cast<size_t>(index)] : Touch{};
}
bool Input::touchSupported() { return Sys().mode != InputMode::Mouse; }
bool Input::multiTouchEnabled() { return Sys().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { Sys().multiTouch = enabled; }
bool Input::simulateMouseWithTouches() { return Sys().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool enabled) { Sys().simulateMouse = enabled; }

Vec3 Input::mousePosition() { return Sys().mouse; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && Sys().held[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && Sys().down[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && Sys().up[static_cast<size_t>(b)]; }
Vec2 Input::mouseScrollDelta() { return Sys().scroll; }

// A listed touch takes precedence over the mouse in all four pointer queries, even in the frame in
// which it ends.
Vec2 Input::pointerPosition() {
  const InputSystem& s = Sys();
  return s.count > 0 ? s.touches[0].position : s.mouse.xy();
}
bool Input::GetPointerDown() {
  const InputSystem& s = Sys();
  return s.count > 0 ? s.touches[0].phase == TouchPhase::Began : s.down[0];
}
bool Input::GetPointerUp() {
  const InputSystem& s = Sys();
  if (s.count > 0) return s.touches[0].phase == TouchPhase::Ended || s.touches[0].phase == TouchPhase::Canceled;
  return s.up[0];
}
bool Input::GetPointer() {
  const InputSystem& s = Sys();
  if (s.count > 0) return s.touches[0].phase != TouchPhase::Ended && s.touches[0].phase != TouchPhase::Canceled;
  return s.held[0];
}

bool Input::GetKey(Key k) { return KeyIndex(k) && Sys().keyHeld[KeyIndex(k)]; }
bool Input::GetKeyDown(Key k) { return KeyIndex(k) && Sys().keyDown[KeyIndex(k)]; }
bool Input::GetKeyUp(Key k) { return KeyIndex(k) && Sys().keyUp[KeyIndex(k)]; }

// Case is ignored. Letters and digits are computed by offset: "Alpha5" becomes "alpha5" and gives
// Alpha0 + 5. This needs the letter and digit keys to be consecutive in Key. Unknown names give
// Key::None.
Key Input::ParseKey(std::string_view name) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
  if (n.size() == 6 && n.rfind("alpha", 0) == 0 && n[5] >= '0' && n[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[5] - '0'));
  struct Named {
    const char* name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"escape", Key::Escape},       {"esc", Key::Escape},           {"space", Key::Space},
      {"return", Key::Return},       {"enter", Key::Return},         {"tab", Key::Tab},
      {"backspace", Key::Backspace}, {"up", Key::UpArrow},           {"uparrow", Key::UpArrow},
      {"down", Key::DownArrow},      {"downarrow", Key::DownArrow},  {"left", Key::LeftArrow},
      {"leftarrow", Key::LeftArrow}, {"right", Key::RightArrow},     {"rightarrow", Key::RightArrow},
      {"shift", Key::LeftShift},     {"leftshift", Key::LeftShift},  {"ctrl", Key::LeftControl},
      {"control", Key::LeftControl}, {"leftcontrol", Key::LeftControl},
  };
  for (const Named& k : kNames)
    if (n == k.name) return k.key;
  return Key::None;
}

InputMode Input::mode() { return Sys().mode; }
void Input::SetMode(InputMode m) { Sys().mode = m; }

// Takes effect when the next frame begins. Events injected in the same frame are applied in the
// order of the calls.
void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
  InputSystem& s = Sys();
  s.Push(s.Next(), EvType::Touch, fingerId, phase, phase == TouchPhase::Began, position);
}
void Input::InjectMouseMove(Vec2 position) {
  InputSystem& s = Sys();
  s.Push(s.Next(), EvType::MouseMove, 0, TouchPhase::Moved, false, position);
}
void Input::InjectMouseButton(int button, bool down) {
  InputSystem& s = Sys();
  s.Push(s.Next(), EvType::MouseButton, button, TouchPhase::Began, down, {});
}
void Input::InjectScroll(Vec2 delta) {
  InputSystem& s = Sys();
  s.Push(s.Next(), EvType::Scroll, 0, TouchPhase::Moved, false, delta);
}
void Input::InjectKey(Key key, bool down) {
  InputSystem& s = Sys();
  s.Push(s.Next(), EvType::Key, static_cast<int>(key), TouchPhase::Began, down, {});
}

// Press and release fall in neighbouring frames, so code that checks once per frame sees both.
void Input::Tap(Vec2 screen) {
  InputSystem& s = Sys();
  const int64_t at = s.GestureStart();
  s.PushPress(at, screen);
  s.PushRelease(at + 1, screen);
  s.gestureEnd = at + 1;
}

// From x = 0 to 100 in 4 steps, the press is at frame at, moves to 25, 50, 75 and 100 follow in
// the next four, and the release comes at at + 5. Zero or negative steps count as 1.
void Input::Drag(Vec2 from, Vec2 to, int steps) {
  InputSystem& s = Sys();
  steps = std::max(steps, 1);
  const int64_t at = s.GestureStart();
  s.PushPress(at, from);
  for (int k = 1; k <= steps; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(steps);
    s.PushMove(at + k, from + (to - from) * t);
  }
  s.PushRelease(at + steps + 1, to);
  s.gestureEnd = at + steps + 1;
}

// Pushes touches even in mouse mode. A distance of 200 around x = 300 puts finger 0 at 200 and
// finger 1 at 400. Finger 0 goes first and so becomes the primary pointer if no other touch is
// down; with multi-touch off, finger 1 is dropped.
void Input::Pinch(Vec2 centre, float startDistance, float endDistance, int steps) {
  InputSystem& s = Sys();
  steps = std::max(steps, 1);
  const int64_t at = s.GestureStart();
  auto fingers = [&](int64_t frame, TouchPhase phase, float distance) {
    const Vec2 half{distance * 0.5f, 0};
    s.Push(frame, EvType::Touch, 0, phase, phase == TouchPhase::Began, centre - half);
    s.Push(frame, EvType::Touch, 1, phase, phase == TouchPhase::Began, centre + half);
  };
  fingers(at, TouchPhase::Began, startDistance);
  for (int k = 1; k <= steps; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(steps);
    fingers(at + k, TouchPhase::Moved, mathf::Lerp(startDistance, endDistance, t));
  }
  fingers(at + steps + 1, TouchPhase::Ended, endDistance);
  s.gestureEnd = at + steps + 1;
}

// The number of frames to run until everything queued has been applied: at frame 10 with a release
// due in 12 it is 2, and with an empty queue 0.
int Input::pendingFrames() {
  const InputSystem& s = Sys();
  int64_t last = s.frame;
  for (const Event& e : s.queue) last = std::max(last, e.frame);
  return static_cast<int>(last - s.frame);
}

// Uses the same test as a real press, so a point covered by the UI gives null here too.
GameObject* Input::SceneReceiverAt(Vec2 screen) {
  Vec3 world;
  return Sys().SceneTarget(screen, world);
}
void Input::SetScenePicker(ScenePicker picker) { Sys().scenePicker = std::move(picker); }
void Input::SetUiHitTest(UiHitTest hitTest) { Sys().uiHitTest = std::move(hitTest); }
// Also null while a route is still active but its target has been destroyed.
GameObject* Input::pointerTarget() {
  const InputSystem& s = Sys();
  return s.route.active ? s.route.target.get() : nullptr;
}

void Input::Reset() { Sys().Reset(); }

}  // namespace eng
