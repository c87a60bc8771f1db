/*
 * Moves and zooms the follow camera from mouse or touch input. Update leaves early when a camera
 * is missing, when nothing can change or when the gesture is blocked, then hands the frame to the
 * handler for the current input kind. The handlers change the camera through MoveBy, Pinch and
 * ZoomTowards, and SnapToRenderingCamera brings it back to the rendered view once the gesture
 * ends. Init must have found both cameras before input has an effect.
 */
#include "park/camera_control.h"

#include <algorithm>

#include "app/game_setting.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "park/level_mode.h"

namespace game {

using eng::Input;
using eng::Touch;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

void CameraControl::Init() {
  if (eng::GameObject* go = eng::GameObject::Find("Main Camera")) m_camera = go->GetComponent<eng::Camera>();
  eng::GameObject* vgo = eng::GameObject::Find("VirtualCamera");
  if (vgo) virtualCamera = vgo->GetComponent<eng::VirtualCamera>();
  if (!m_camera || !virtualCamera) {
    eng::Log::Error("CameraControl: \"Main Camera\" or \"VirtualCamera\" is missing");
    return;
  }
  // The start scene may carry no confiner; the border needs one on the follow camera.
  auto* confiner = vgo->GetComponent<eng::CameraConfiner2D>();
  if (!confiner) confiner = vgo->AddComponent<eng::CameraConfiner2D>();
  virtualCameraConfiner = confiner;
  virtualCamera->transform()->SetPosition(kStartPosition);
  virtualCamera->orthographicSize = kStartSize;
  targetPostion = kStartPosition;
  // The view takes the start position now, so the first frame's re-alignment keeps it.
  if (auto* brain = m_camera->gameObject()->GetComponent<eng::CameraBrain>()) brain->UpdateNow();
}

void CameraControl::SetCameraBorder(eng::Collider2D* border) {
  if (!virtualCameraConfiner) return;
  if (border)
    virtualCameraConfiner->SetBoundingShape(border->gameObject());
  else
    virtualCameraConfiner->ClearBoundingShape();
}

void CameraControl::ClearCameraBorder() {
  if (virtualCameraConfiner) virtualCameraConfiner->ClearBoundingShape();
}

CameraInputKind CameraControl::CurrentInputKind() {
  const eng::InputMode mode = Input::mode();
  // Tested first, so mouse mode wins even with the WebGL asset path.
  if (mode == eng::InputMode::Mouse) return CameraInputKind::Mouse;
  if (mode == eng::InputMode::Web || GameSetting::assetLoadPathType == AssetLoadPathAndType::WebGLPath)
    return CameraInputKind::Web;
  return CameraInputKind::Phone;
}

bool CameraControl::InputBlocked() {
  return LevelMode::Open() || eng::EventSystem::IsPointerOverUI();
}

bool CameraControl::HasWork() const {
  // Both cameras are used below without a null check, so the caller must test them first, as
  // Update does.
  switch (CurrentInputKind()) {
    case CameraInputKind::Mouse: {
      // A size outside the limits counts as work because MouseInput runs the clamp even without
      // the wheel. The mouse branch returns either way and never reaches the touch test.
      const float size = virtualCamera->orthographicSize;
      if (Input::GetMouseButtonDown(0) || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0) || isEnterDrag ||
          Input::mouseScrollDelta().y != 0 || size < minZoom || size > maxZoom)
        return true;
      return false;
    }
    case CameraInputKind::Web:
      if (isMove) return true;
      break;
    case CameraInputKind::Phone: break;
  }
  if (Input::touchCount() > 0) return true;
  const Vec3 d = virtualCamera->transform()->position() - m_camera->transform()->position();
  // Compares squares: 1e-10 is a distance of 0.00001, the same limit SnapToRenderingCamera uses.
  return d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f;
}

void CameraControl::Update() {
  if (!virtualCamera || !m_camera) return;
  // The UI hit test costs more than the rest of an idle frame; with no pointer, no wheel and
  // no camera to snap back there is nothing for it to block.
  if (!HasWork()) return;
  if (InputBlocked()) return;
  const float dt = eng::Time::deltaTime();
  switch (CurrentInputKind()) {
    case CameraInputKind::Mouse: MouseInput(dt); break;
    case CameraInputKind::Web: WebInput(dt); break;
    case CameraInputKind::Phone: PhoneInput(dt); break;
  }
}

void CameraControl::MoveBy(Vec2 delta) {
  eng::Transform* t = virtualCamera->transform();
  Vec3 p = t->position();
  t->SetPosition({p.x + delta.x, p.y + delta.y, p.z});
}

void CameraControl::ZoomTowards(float target, float dt) {
  // Covers a share of the gap each frame: at dt 0.02 the share is 0.2, so size 12 with target 10
  // becomes 11.6. From dt 0.1 up the share stays 1, which keeps a slow frame from overshooting.
  const float t = std::clamp(dt * 10.0f, 0.0f, 1.0f);
  float size = virtualCamera->orthographicSize;
  size += (target - size) * t;
  virtualCamera->orthographicSize = std::clamp(size, minZoom, maxZoom);
}

void CameraControl::Pinch(float dt, float sign) {
  const Touch a = Input::GetTouch(0);
  const Touch b = Input::GetTouch(1);
  // Taking each finger's last step back gives the spread one frame ago. With previous 100, current
  // 120, zoomSpeed 2, dt 0.02 and sign 1 the target is 0.8 below the size, and ZoomTowards covers
  // 0.16 of it. The caller must have two touches.
  const float previous = Vec2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
  const float current = Vec2::Distance(a.position, b.position);
  const float size = virtualCamera->orthographicSize;
  ZoomTowards(size + sign * (previous - current) * zoomSpeed * dt, dt);
}

void CameraControl::SnapToRenderingCamera(bool onlyWhenApart) {
  const Vec3 cam = m_camera->transform()->position();
  eng::Transform* t = virtualCamera->transform();
  const Vec3 d = t->position() - cam;
  if (onlyWhenApart && d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) return;
  t->SetPosition(cam);
}

void CameraControl::PhoneInput(float dt) {
  const int n = Input::touchCount();
  if (n == 1) {
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) dragOrigin = {touch.position.x, touch.position.y, 0};
    // The minus sign moves the camera against the finger, so the map follows it.
    if (touch.phase == TouchPhase::Moved) MoveBy(touch.deltaPosition * (-dragSpeed * dt));
  } else if (n == 2) {
    Pinch(dt, 1);
  } else if (n == 0) {
    SnapToRenderingCamera(true);
  }
}

void CameraControl::WebInput(float dt) {
  const int n = Input::touchCount();
  // After a pinch, isMove keeps the finger left on the screen from dragging the map. It clears
  // when no touch is left or when both end in the same frame.
  if (n == 1 && !isMove) {
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) dragOrigin = {touch.position.x, touch.position.y, 0};
    if (touch.phase == TouchPhase::Moved) MoveBy(touch.deltaPosition * (dragSpeed * dt));
  } else if (n == 2) {
    const TouchPhase a = Input::GetTouch(0).phase;
    const TouchPhase b = Input::GetTouch(1).phase;
    if (a == TouchPhase::Moved && b == TouchPhase::Moved) {
      isMove = true;
      Pinch(dt, -1);
    }
    if (a == TouchPhase::Ended && b == TouchPhase::Ended) isMove = false;
  } else if (n == 0) {
    SnapToRenderingCamera(true);
    isMove = false;
  }
}

void CameraControl::MouseInput(float dt) {
  const Vec3 mouse = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    dragOrigin = mouse;
    isEnterDrag = true;
  } else if (Input::GetMouseButton(0) && isEnterDrag) {
    // dragOrigin is renewed each frame, so this is the step since the last one; measured from the
    // press, the whole offset would be added again every frame.
    const Vec3 d = mouse - dragOrigin;
    MoveBy(Vec2{d.x, d.y} * (-dragSpeed * dt));
    dragOrigin = mouse;
  }
  // A scroll of 1 gives 0.1, which with zoomSpeed 2 puts the target 20 away; at dt 0.02 size 12
  // becomes 8. With no wheel the target is the size itself and only the clamp acts.
  const float axis = Input::mouseScrollDelta().y * kWheelAxisPerNotch;
  ZoomTowards(virtualCamera->orthographicSize - axis * zoomSpeed * 100.0f, dt);
  if (Input::GetMouseButtonUp(0)) {
    // Snaps on release, so the next drag starts from the view on screen and not from a place the
    // confiner held back.
    SnapToRenderingCamera(false);
    isEnterDrag = false;
  }
}

}  // namespace game
