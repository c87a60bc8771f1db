/*
 * Moves and zooms the virtual camera from touch and pointer input, frame by frame. Update runs the
 * pinch before the drag, so a drag starts from the position the pinch has already corrected. A
 * drag leaves its speed in speed_, and after release the same field drives the glide until it
 * decays below the stop speed.
 */
#include "park/follow.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "park/camera_control.h"

namespace game {

using eng::Input;
using eng::Vec2;
using eng::Vec3;

namespace {

// v within lo..hi; the band's middle when it is empty.
float InBand(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; }

float Aspect() { return static_cast<float>(eng::ScreenSize::width()) / static_cast<float>(eng::ScreenSize::height()); }

}  // namespace

void Follow::Awake() {
  if (eng::GameObject* go = eng::GameObject::Find("Main Camera")) m_camera = go->GetComponent<eng::Camera>();
  if (eng::GameObject* go = eng::GameObject::Find("VirtualCamera")) virtualCamera = go->GetComponent<eng::VirtualCamera>();
  if (!m_camera || !virtualCamera) {
    eng::Log::Error("Follow: \"Main Camera\" or \"VirtualCamera\" is missing");
    return;
  }
  virtualCamera->transform()->SetPosition(kStartPosition);
  virtualCamera->orthographicSize = kStartSize;
}

void Follow::Update() {
  if (!m_camera || !virtualCamera) return;
  if (CameraControl::InputBlocked()) return;
  OrthographicPattern();
  HandleMoveInput(eng::Time::deltaTime());
}

void Follow::OrthographicPattern() {
  if (isTest) {
    virtualCamera->orthographicSize = std::clamp(testSize, cameraSizeMin, cameraSizeMax);
    return;
  }
  if (Input::touchCount() != 2) {
    initLine = {};
    return;
  }
  const Vec2 line = Input::GetTouch(0).position - Input::GetTouch(1).position;
  if (initLine.x == 0 && initLine.y == 0) {
    initLine = line;
    return;
  }
  // Fingers on one spot give no ratio: the size waits for them to part.
  const float distance = line.Length();
  if (distance <= 0) return;
  // The start offset stays fixed, so the step repeats each frame: fingers that began 200 pixels
  // apart and are now 100 apart add 200 / 100 - 1 = 1 to the size per frame, and at 400 apart they
  // take off 0.5.
  float size = virtualCamera->orthographicSize + (initLine.Length() / distance - 1) * cameraSizeChangeBase;
  size = std::clamp(size, cameraSizeMin, cameraSizeMax);
  virtualCamera->orthographicSize = size;

  eng::Transform* t = virtualCamera->transform();
  Vec3 p = t->position();
  const float h = size * Aspect();
  // With aspect 0.5 and size 12, h is 6 and x stays within -3..3; at size 20, h is 10, the band is
  // empty and x becomes 0.
  p.x = InBand(p.x, -9 + h, 9 - h);
  if (size <= 12) {
    const float s = m_camera->orthographicSize;
    p.y = InBand(p.y, -11.5f + s, 11.5f - s);
  } else {
    p.y = InBand(p.y, -19 + size, 22 - size);
  }
  t->SetPosition(p);
}

Vec3 Follow::WorldOfScreen(Vec2 screen) const { return m_camera->ScreenToWorldPoint({screen.x, screen.y, 0}); }

void Follow::PlaceForDrag(Vec3 p) {
  const float s = m_camera->orthographicSize;
  const float h = s * Aspect();
  p.x = InBand(p.x, -10 + h, 10 - h);
  p.y = s <= 12 ? InBand(p.y, -12.5f + s, 12.5f - s) : 0;
  virtualCamera->transform()->SetPosition(p);
}

void Follow::HandleMoveInput(float dt) {
  if (Input::GetPointerDown()) {
    // The press frame only stores the pointer; measuring from the last drag's end would make the
    // camera jump.
    lastPointer_ = Input::pointerPosition();
    dragging_ = true;
    return;
  }
  if (!Input::GetPointer()) dragging_ = false;
  // A frame without time gives no speed.
  if (dt <= 0) return;
  const Vec3 p = virtualCamera->transform()->position();
  if (dragging_) {
    // The pointer's own movement in the world, measured through the view as it stands now.
    const Vec2 pointer = Input::pointerPosition();
    // Both points go through the same view, so the camera's own shift since the last frame does
    // not count as pointer movement.
    const Vec3 moved = WorldOfScreen(pointer) - WorldOfScreen(lastPointer_);
    lastPointer_ = pointer;
    const Vec2 frameSpeed{moved.x / dt, moved.y / dt};
    if (frameSpeed.x == 0 && frameSpeed.y == 0) return;
    speed_ = frameSpeed;
    PlaceForDrag({p.x - frameSpeed.x * dt, p.y - frameSpeed.y * dt, p.z});
    return;
  }
  if (speed_.x == 0 && speed_.y == 0) return;
  // Raising the rate to dt makes the decay independent of the frame rate: at the default rate 10
  // units per second fall to about 3.2 after half a second, and the glide ends after about one.
  speed_ = speed_ * std::pow(decelerationRate, dt);
  if (speed_.Length() < kStopSpeed) {
    speed_ = {};
    return;
  }
  PlaceForDrag({p.x - speed_.x * dt, p.y - speed_.y * dt, p.z});
}

}  // namespace game
