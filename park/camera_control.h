#pragma once
// The park camera: pans and zooms the follow camera ("VirtualCamera") with the player's gestures,
// and keeps it inside the border of the map in front.
//
// Input handling by device: the engine's input mode setting (eng::Input::mode()) decides:
//   InputMode::Mouse -> mouse handling: button-0 drag, wheel zoom;
//   InputMode::Web, or GameSetting::assetLoadPathType == WebGLPath -> web touch handling
//     (drag and pinch in the opposite sense, pinch gated by isMove);
//   InputMode::Touch otherwise -> phone touch handling.
// The wheel axis ("Mouse ScrollWheel") gives 0.1 per wheel notch.
#include "app/singleton_object.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/physics2d.h"

namespace game {

enum class CameraInputKind { Phone, Web, Mouse };

class CameraControl : public SingletonObject<CameraControl> {
 public:
  ENG_COMPONENT(CameraControl)

  static constexpr eng::Vec3 kStartPosition{-2, 0, -10};
  static constexpr float kStartSize = 12;
  static constexpr float kWheelAxisPerNotch = 0.1f;

  eng::Ref<eng::Camera> m_camera;          // "Main Camera"
  eng::Ref<eng::VirtualCamera> virtualCamera;  // "VirtualCamera"
  eng::Ref<eng::CameraConfiner2D> virtualCameraConfiner;
  bool isEnterDrag = false;
  float dragSpeed = 0.3f;
  float zoomSpeed = 2;
  float minZoom = 6;
  float maxZoom = 23;
  eng::Vec3 dragOrigin{};
  // Where camera flights go; other parts write x and y and keep z.
  eng::Vec3 targetPostion = kStartPosition;
  bool isMove = false;  // a two-finger pinch is under way (web input)

  // Finds the cameras and puts the follow camera at its start position and size.
  void Init() override;
  void Update() override;

  // The confiner keeps the view inside the collider's shape (the map's "CameraBorder" polygon).
  // Null clears the border.
  void SetCameraBorder(eng::Collider2D* border);
  void ClearCameraBorder();

  // The handling the current settings select (see the top of this file).
  static CameraInputKind CurrentInputKind();
  // Gestures are ignored while a mini-game level is open or the pointer is over the screen UI.
  static bool InputBlocked();
  // False when this frame could change nothing (no pointer, wheel, drag or camera to snap).
  bool HasWork() const;

 private:
  void PhoneInput(float dt);
  void WebInput(float dt);
  void MouseInput(float dt);
  // sign +1: spreading the fingers zooms in (phone); -1: the web's opposite sense.
  void Pinch(float dt, float sign);
  void ZoomTowards(float target, float dt);
  void MoveBy(eng::Vec2 delta);
  // Puts the follow camera where the rendering camera is (the confiner may have held it back).
  void SnapToRenderingCamera(bool onlyWhenApart);
};

}  // namespace game
