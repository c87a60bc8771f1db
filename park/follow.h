#pragma once
// An alternative park camera with inertia and fixed bounds instead of the map's border: the drag
// keeps gliding after release and slows down, the pinch scales the view by the fingers' distance
// ratio. It acts only on an object that carries it; the game itself uses CameraControl.
//
// Bounds, with aspect = screen width / height:
//   pinch: x within -9 + h .. 9 - h, h = lens size * aspect; y within -11.5 + s .. 11.5 - s
//          (s the rendering camera's size) up to a lens size of 12, -19 + size .. 22 - size above;
//   drag:  x within -10 + h .. 10 - h, h = rendering camera's size * aspect; y within
//          -12.5 + s .. 12.5 - s up to a rendering size of 12, y = 0 above.
//   A band that is empty (the view wider or taller than the bounds) puts the camera on its
//   middle.
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace game {

class Follow : public eng::Component {
 public:
  ENG_COMPONENT(Follow)

  static constexpr eng::Vec3 kStartPosition{2, 0, -10};
  static constexpr float kStartSize = 12;
  static constexpr float cameraSizeMax = 20;
  static constexpr float cameraSizeMin = 6;
  static constexpr float cameraSizeChangeBase = 1;
  // Kept with the class's tuning values; no rule reads them.
  static constexpr float normalSizeStart = 100;
  static constexpr float normalSizeMax = 130;
  static constexpr float normalSizeMin = 80;
  // Below this speed (world units per second) a glide stops.
  static constexpr float kStopSpeed = 1;

  float decelerationRate = 0.1f;  // the share of the glide speed left after one second
  bool isTest = false;            // the lens is held at testSize (within the size limits)
  float testSize = 2;

  eng::Ref<eng::Camera> m_camera;              // "Main Camera"
  eng::Ref<eng::VirtualCamera> virtualCamera;  // "VirtualCamera"
  eng::Vec2 initLine{};  // the fingers' offset when the pinch began; zero while none runs

  // Finds the cameras and puts the follow camera at its start position and size.
  void Awake() override;
  // The pinch, then the drag; nothing while a mini-game level is open or the pointer is on the UI.
  void Update() override;

  eng::Vec2 speed() const { return speed_; }
  bool dragging() const { return dragging_; }

 private:
  void OrthographicPattern();
  void HandleMoveInput(float dt);
  // Puts the follow camera at p inside the drag's bounds.
  void PlaceForDrag(eng::Vec3 p);
  eng::Vec3 WorldOfScreen(eng::Vec2 screen) const;

  bool dragging_ = false;
  eng::Vec2 lastPointer_{};  // screen pixels
  eng::Vec2 speed_{};        // the last non-zero drag speed, world units per second
};

}  // namespace game
