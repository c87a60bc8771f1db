#pragma once
// Input: touches, mouse, wheel and keys, fed by injection (tests, the console, the host).
//
// Timing: anything injected becomes current at the next frame's start (BeginFrame, before
// physics and Update), never in the middle of a frame. Per-frame facts (button and key
// down/up, wheel, touch deltas and Began/Ended phases) last for that one frame: the frame's end
// clears them, drops ended touches and turns the rest Stationary.
//
// Gesture helpers (Tap, Drag, Pinch) spread their events over consecutive frames and queue
// behind any gesture already queued, so two taps in a row are two separate presses.
//
// Scene pointer routing: when the primary pointer (the first touch, else mouse button 0) goes
// down and the UI hook does not claim it, the scene picker hook finds the object under it (this
// runs in the frame's start after the UI has had the frame's pointer, so the UI comes first);
// components that want the pointer (on that object, or on the nearest parent that has any)
// get OnPointerDown, OnDrag while it moves held, OnPointerUp on release, and OnPointerClick
// when the release is over the same object. The hooks survive Reset (they are wiring).
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/math.h"

namespace eng {

class GameObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels from the bottom-left
  Vec2 deltaPosition;  // movement this frame
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// How the device delivers pointers: phone touches, a desktop mouse, or a web page (touches
// with a simulated mouse). The host picks it from a setting; the camera code reads it.
enum class InputMode { Touch, Mouse, Web };

enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Escape, Space, Return, Tab, Backspace,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, LeftControl,
  Count
};

class Input {
 public:
  static constexpr int kMaxTouches = 10;
  static constexpr int kMouseButtons = 3;

  // Touches of this frame, in the order their fingers went down.
  static int touchCount();
  static Touch GetTouch(int index);  // a default Touch for an index out of range
  static bool touchSupported();      // false in Mouse mode
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);  // when off, only the first finger counts
  // On by default: the first finger also presses, moves and releases mouse button 0.
  static bool simulateMouseWithTouches();
  static void SetSimulateMouseWithTouches(bool enabled);

  // Mouse, in screen pixels from the bottom-left (z is 0).
  static Vec3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);  // only in the frame of the press
  static bool GetMouseButtonUp(int button);    // only in the frame of the release
  static Vec2 mouseScrollDelta();              // this frame's wheel movement

  // The primary pointer: the first touch when a finger is down, else the mouse.
  static Vec2 pointerPosition();
  static bool GetPointerDown();  // the primary pointer went down this frame
  static bool GetPointerUp();    // the primary pointer went up this frame
  static bool GetPointer();      // the primary pointer is held

  // Keyboard (debug keys).
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static Key ParseKey(std::string_view name);  // "Q", "Escape", "Space", "1" ...; Key::None if unknown

  static InputMode mode();
  static void SetMode(InputMode m);

  // Injection: each event becomes current at the next frame's start.
  // A touch's delta is measured from its finger's last position; Ended in the frame the finger
  // began is held back one frame so every press is seen. Moved for an unknown finger begins it.
  static void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
  static void InjectMouseMove(Vec2 position);
  static void InjectMouseButton(int button, bool down);
  static void InjectScroll(Vec2 delta);
  static void InjectKey(Key key, bool down);

  // Gestures spread over frames, queued behind any gesture already queued.
  // Tap: press in one frame, release in the next (a touch in Touch and Web mode, the mouse in
  // Mouse mode). Drag: press at from, steps frames of moves ending at to, then a release.
  // Pinch: fingers 0 and 1 placed horizontally about centre, startDistance apart, spread or
  // closed to endDistance over steps frames, then lifted.
  static void Tap(Vec2 screen);
  static void Drag(Vec2 from, Vec2 to, int steps);
  static void Pinch(Vec2 centre, float startDistance, float endDistance, int steps);
  // Frames still holding queued events (0 when everything injected has been delivered).
  static int pendingFrames();

  // Wiring: who is under a world point in the scene, and whether a screen point is over the UI.
  using ScenePicker = std::function<GameObject*(Vec2 world)>;
  using UiHitTest = std::function<bool(Vec2 screen)>;
  static void SetScenePicker(ScenePicker picker);
  static void SetUiHitTest(UiHitTest hitTest);
  // The object receiving the current press (null when none).
  static GameObject* pointerTarget();
  // The scene object a press at the screen point would reach now, by the routing above: null
  // when the UI takes the point, no camera sees the scene, or nothing there wants the pointer.
  static GameObject* SceneReceiverAt(Vec2 screen);

  // Forget all input state and queued events (the hooks stay).
  static void Reset();
};

}  // namespace eng
