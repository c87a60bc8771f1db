#pragma once
// The UI hit test and pointer dispatch.
//
// Hit test: the topmost Graphic under a screen point, in draw order (see engine/ui.h), that is a
// raycast target, enabled, on an active object under an enabled canvas, inside every Mask or
// RectMask2D above it, and not under a canvas group that lets raycasts through (effective value).
//
// Dispatch: from the hit graphic up through its parents, the first object with an active
// Button, Toggle or pointer-wanting component receives the press (a ScrollRect only drags; it
// never takes a click). On that object a Button is pressed, a Toggle flipped, and every
// pointer-wanting component gets OnPointerDown, OnPointerUp and OnPointerClick. A hit graphic
// with no control above it swallows the press. Drags go to the first pointer-wanting component
// above the hit; once the pointer moves kDragThreshold pixels from the press, the drag begins,
// its first OnDrag carries the whole movement since the press, and the click is cancelled.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace eng {

class GameObject;

struct TapResult {
  bool hit = false;                // a raycast target was under the point
  bool pressed = false;            // a control acted: a button pressed, a toggle flipped, a handler clicked
  GameObject* receiver = nullptr;  // the control's object, or the graphic that swallowed the tap
  std::string receiverPath;        // its indexed path from the scene root (valid even if the tap destroyed it)
  std::string error;               // why nothing could be tapped, or what a handler threw
};

class EventSystem {
 public:
  static constexpr float kDragThreshold = 10;  // pixels

  static GameObject* RaycastUI(Vec2 screenPoint);
  // The same at many points (out[i] for points[i], out as long as points): one walk of the UI
  // lists what can be hit, and each point tries it from the top down (a listing of every control).
  static void RaycastUI(std::span<const Vec2> screenPoints, std::span<GameObject*> out);
  // The control a press at the point would reach (the dispatch rule above); null when the hit
  // graphic has no control above it or nothing is hit.
  static GameObject* ReceiverAt(Vec2 screenPoint);
  // The same at many points, as RaycastUI does them.
  static void ReceiversAt(std::span<const Vec2> screenPoints, std::span<GameObject*> out);
  // The same as if the subtrees of leftOut were not there: what lies under an overlay.
  static GameObject* ReceiverAt(Vec2 screenPoint, std::span<const GameObject* const> leftOut);
  static bool IsPointerOverUI(Vec2 screenPoint);
  // At the current pointer position.
  static bool IsPointerOverUI();
  // The input module reports the pointer here.
  static void SetPointerPosition(Vec2 screenPoint);
  static Vec2 pointerPosition();

  // A press and release at one point.
  static TapResult Tap(Vec2 screenPoint);
  // Taps the centre of the object's rect; the path runs from a scene root
  // ("GameController/Canvas/LoginPanel/StartGameButton"). The receiver may be something in front.
  static TapResult TapPath(std::string_view path);

  // A pointer press held over frames. PointerDown returns whether the UI took the press; Drag
  // whether a UI drag is under way; PointerUp reports the click, if the release landed on the
  // pressed control and no drag had begun.
  static bool PointerDown(Vec2 screenPoint);
  static bool Drag(Vec2 screenPoint);
  static TapResult PointerUp(Vec2 screenPoint);
  // What the last PointerUp reported (and the frame count when it did), for callers that drove
  // the press through Input rather than directly.
  static const TapResult& lastRelease();
  static int64_t lastReleaseFrame();
  static bool pressing();
  static bool dragging();

  // Forgets the pointer and any press in progress.
  static void Reset();
};

}  // namespace eng
