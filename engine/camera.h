#pragma once
// Cameras of a 2D scene: the orthographic rendering camera, follow cameras with a 2D confiner,
// and the brain that makes the rendering camera take the live follow camera's view.
//
// Conventions: screen points are pixels from the bottom-left of a ScreenSize screen, viewport
// points run 0..1 over the same area, and a point's z is its distance in front of the camera
// (world z minus camera z). Cameras look along +z and never rotate, so rotation is ignored.
//
// Each frame, after every LateUpdate, the camera pass (AfterLateUpdate) moves follow cameras
// onto their targets, then each brain copies the live follow camera's confined position and
// orthographic size onto its camera. Moving or tweening a follow camera thus moves the view
// in the same frame.
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace eng {

// The screen in pixels (portrait 1080x1920 unless set; Reset restores it).
struct ScreenSize {
  static int width();
  static int height();
  static void Set(int w, int h);
};

struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  ENG_COMPONENT(Camera)
  ~Camera() override;
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;
  std::string Describe() const override;

  // Half the view height in world units.
  float orthographicSize = 5;
  bool orthographic = true;  // always drawn orthographically; kept for code that asks
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  float aspect() const;  // screen width / height
  int pixelWidth() const { return ScreenSize::width(); }
  int pixelHeight() const { return ScreenSize::height(); }
  Vec3 forward() const { return {0, 0, 1}; }

  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // Starts on the near plane under the screen point and runs along forward.
  Ray ScreenPointToRay(Vec2 screen) const;

  // The first active, enabled camera on an object tagged "MainCamera" (null when none).
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();
};

class CameraConfiner2D;

// A follow camera: a view (its own position and lens size) that a CameraBrain shows.
class VirtualCamera : public Component {
 public:
  ENG_COMPONENT(VirtualCamera)
  ~VirtualCamera() override;
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;
  std::string Describe() const override;

  float orthographicSize = 5;  // the lens
  // The live camera is the active one with the highest priority (the later enabled on a tie).
  int priority = 10;
  // With a target, the camera's x and y sit on the target plus the offset each frame (its z stays).
  Vec3 followOffset{};
  Transform* follow() const;
  void SetFollow(Transform* target);

  // Puts the camera on its follow target now (the camera pass does it each frame).
  void ApplyFollow();

  static const std::vector<VirtualCamera*>& all();
  // The border on this object (null when none); kept while it lives.
  CameraConfiner2D* confiner();

 private:
  Ref<GameObject> follow_;
  Ref<CameraConfiner2D> confiner_;
};

// Keeps a follow camera's view inside a border. It sits on the follow camera's object.
//
// The rule: only the border's axis-aligned bounding box counts (borders are rectangles or
// convex shapes close to them). The view is half height orthographicSize and half width
// orthographicSize * aspect about the camera's centre. On each axis, when the view fits in the
// box the centre is clamped so the view stays inside; when it does not fit, the centre goes to
// the middle of the box. Without a border the position passes unchanged.
class CameraConfiner2D : public Component {
 public:
  ENG_COMPONENT(CameraConfiner2D)
  // Fields: "points": [[x, y], ...] (a world-space polygon) or "boundingShape": {"ref": path}
  // (an object whose polygon the shape reader gives).
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  std::string Describe() const override;

  // The border as world-space polygon points.
  void SetBoundingPoints(std::vector<Vec2> worldPoints);
  // The border as an object's shape (a polygon collider, say), read again whenever the object's
  // transforms or any collider changed since the last read.
  void SetBoundingShape(GameObject* shapeObject);
  void ClearBoundingShape();
  bool hasBoundingShape() const;
  GameObject* boundingShapeObject() const { return shape_object_.get(); }

  // The border's box; false without a (usable) border.
  bool GetBounds(Vec2& min, Vec2& max);
  // The confined centre for a view of that size and aspect; z passes unchanged.
  Vec3 Confine(Vec3 centre, float orthoSize, float aspect);

  // Reads an object's polygon in world space into out (cleared first); false when it has none.
  // The physics layer installs the reader for its polygon colliders.
  using ShapeReader = std::function<bool(const GameObject* shape, std::vector<Vec2>& out)>;
  static void SetShapeReader(ShapeReader reader);

 private:
  std::vector<Vec2> points_;
  Ref<GameObject> shape_object_;
  bool use_object_ = false;
  std::vector<Vec2> scratch_;
  // The shape's box as last read: it stands while the same shape's transforms, the colliders
  // (their shapes, and which objects have one) and the reader all stay as they were.
  struct Box {
    Ref<GameObject> shape;
    uint64_t clock = 0, shapes = 0, readers = 0;
    Vec2 min, max;
  };
  Box box_;
};

// On the rendering camera: shows the live follow camera.
class CameraBrain : public Component {
 public:
  ENG_COMPONENT(CameraBrain)
  ~CameraBrain() override;
  void OnEnable() override;
  void OnDisable() override;

  // The follow camera shown now (null when none is active).
  VirtualCamera* activeVirtualCamera() const;
  // Takes the live camera's view at once (the camera pass does it each frame).
  void UpdateNow();

 private:
  // Found once and kept while it lives: a component search costs a type check per component.
  Ref<Camera> camera_;
};

void RegisterCameraComponents();

}  // namespace eng
