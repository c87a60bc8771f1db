/*
 * Keeps the enabled cameras, follow cameras and brains in one system and runs the view pass over
 * them after late update. Follow cameras move first, then each brain picks one of them and writes
 * its confined position and its size onto the Camera on the brain's own object. Components join
 * the lists in OnEnable and leave in OnDisable and again on destruction, so the raw pointers held
 * there do not outlive their objects. Confiners are not listed: a follow camera finds the one on
 * its own object, and the brain applies it.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/app.h"
#include "engine/layer_clock.h"
#include "engine/registry.h"
#include "engine/serialize.h"

namespace eng {
namespace {
constexpr int kDefaultWidth = 1080;
constexpr int kDefaultHeight = 1920;

// An item that is not in the list is no error, so a component can leave on disable and again in
// its destructor.
template <class T>
void EraseFrom(std::vector<T*>& v, T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

// Skips duplicates and keeps the order of joining, which decides priority ties between follow
// cameras and the search order of Camera::main.
template <class T>
void AddOnce(std::vector<T*>& v, T* item) {
  if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
}

// The camera pass and the registries of live cameras.
class CameraSystem : public FrameSystem {
 public:
  int Order() const override { return 900; }

  void AfterLateUpdate() override {
    // Follow cameras go first because the brains read their positions; the other way round the
    // view would trail its target by a frame. The index loops read the size again at each step, so
    // a list that grows during the pass does not break them.
    for (size_t i = 0; i < vcams.size(); ++i) vcams[i]->ApplyFollow();
    for (size_t i = 0; i < brains.size(); ++i) brains[i]->UpdateNow();
  }

  // The shape reader and its counter are left alone, so a reader installed once still works after
  // a reset.
  void Reset() override {
    cameras.clear();
    vcams.clear();
    brains.clear();
    main.Reset();
    width = kDefaultWidth;
    height = kDefaultHeight;
  }

  std::vector<Camera*> cameras;
  std::vector<VirtualCamera*> vcams;
  std::vector<CameraBrain*> brains;
  Ref<Camera> main;
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  CameraConfiner2D::ShapeReader reader;
  uint64_t readers = 0;  // moves with every reader set
};

// Never destroyed: components torn down at exit still unregister from it.
CameraSystem& Sys() {
  static CameraSystem* sys = [] {
    auto* s = new CameraSystem;
    s->cameras.reserve(8);
    s->vcams.reserve(8);
    s->brains.reserve(4);
    Application::Get().Register(s);
    return s;
  }();
  return *sys;
}

// Accepts null, so Camera::main can pass its remembered reference without a check of its own.
bool IsMainCandidate(const Camera* c) {
  return c && c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera");
}

std::string Fmt(const char* format, double a, double b, double c, double d) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b, c, d);
  return buf;
}
}  // namespace

// ---------------------------------------------------------------- ScreenSize

int ScreenSize::width() { return Sys().width; }
int ScreenSize::height() { return Sys().height; }
// Sizes below 1 become 1, because aspect and ScreenToViewportPoint divide by them.
void ScreenSize::Set(int w, int h) {
  Sys().width = std::max(1, w);
  Sys().height = std::max(1, h);
}

// ---------------------------------------------------------------- Camera

Camera::~Camera() { EraseFrom(Sys().cameras, this); }

void Camera::Load(const nlohmann::json& j, LoadContext&) {
  orthographicSize = ser::Float(j, "orthographicSize", orthographicSize);
  orthographic = ser::Bool(j, "orthographic", orthographic);
  nearClipPlane = ser::Float(j, "nearClipPlane", nearClipPlane);
  farClipPlane = ser::Float(j, "farClipPlane", farClipPlane);
}

void Camera::OnEnable() { AddOnce(Sys().cameras, this); }
void Camera::OnDisable() { EraseFrom(Sys().cameras, this); }

std::string Camera::Describe() const {
  const Vec3 p = transform()->position();
  return Fmt("orthographicSize=%g position=(%g, %g, %g)", orthographicSize, p.x, p.y, p.z);
}

float Camera::aspect() const {
  return static_cast<float>(ScreenSize::width()) / static_cast<float>(ScreenSize::height());
}

// On a 1080x1920 screen with size 5 the half width is 2.8125, so a point that far right of the
// camera's centre gets viewport x = 1. Points outside the view give values outside 0..1; nothing
// is clamped.
Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
  const Vec3 p = transform()->position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * aspect();
  // A size of zero would divide by zero and a negative one would mirror the view, so x and y fall
  // back to the middle of the screen.
  if (halfH <= 0) return {0.5f, 0.5f, w.z - p.z};
  return {(w.x - p.x) / (2 * halfW) + 0.5f, (w.y - p.y) / (2 * halfH) + 0.5f, w.z - p.z};
}

// Undoes WorldToViewportPoint while the size is positive: 0.5 maps back to the camera's own x and
// y, and the depth is added to the camera's z.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  const Vec3 p = transform()->position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * aspect();
  return {p.x + (v.x - 0.5f) * 2 * halfW, p.y + (v.y - 0.5f) * 2 * halfH, p.z + v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }
Vec3 Camera::WorldToScreenPoint(Vec3 w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

Ray Camera::ScreenPointToRay(Vec2 s) const {
  // The near distance is passed as the depth, which puts the origin at the camera's z plus
  // nearClipPlane.
  return {ScreenToWorldPoint({s.x, s.y, nearClipPlane}), forward()};
}

Camera* Camera::main() {
  CameraSystem& sys = Sys();
  // The remembered camera is tested again on each call, so one that was disabled or lost its tag
  // is given up and the list searched anew. While it still qualifies it is kept, even if another
  // candidate stands earlier in the list.
  if (Camera* c = sys.main.get(); IsMainCandidate(c)) return c;
  sys.main.Reset();
  for (Camera* c : sys.cameras) {
    if (IsMainCandidate(c)) {
      sys.main = c;
      return c;
    }
  }
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Sys().cameras; }

// ---------------------------------------------------------------- VirtualCamera

VirtualCamera::~VirtualCamera() { EraseFrom(Sys().vcams, this); }

void VirtualCamera::Load(const nlohmann::json& j, LoadContext& ctx) {
  orthographicSize = ser::Float(j, "orthographicSize", orthographicSize);
  priority = ser::Int(j, "priority", priority);
  followOffset = ser::V3(j, "followOffset", followOffset);
  // Without the field the present target stays; a reference that gives no object clears it.
  if (auto it = j.find("follow"); it != j.end()) {
    GameObject* target = ctx.Object(*it);
    SetFollow(target ? target->transform() : nullptr);
  }
}

void VirtualCamera::OnEnable() { AddOnce(Sys().vcams, this); }
void VirtualCamera::OnDisable() { EraseFrom(Sys().vcams, this); }

std::string VirtualCamera::Describe() const {
  const Vec3 p = transform()->position();
  return Fmt("orthographicSize=%g position=(%g, %g, %g)", orthographicSize, p.x, p.y, p.z);
}

Transform* VirtualCamera::follow() const {
  GameObject* g = follow_.get();
  return g ? g->transform() : nullptr;
}

void VirtualCamera::SetFollow(Transform* target) { follow_ = target ? target->gameObject() : nullptr; }

void VirtualCamera::ApplyFollow() {
  Transform* target = follow();
  if (!target) return;
  const Vec3 t = target->position();
  // The camera keeps its own depth, so the z of followOffset has no effect.
  const float z = transform()->position().z;
  transform()->SetPosition({t.x + followOffset.x, t.y + followOffset.y, z});
}

const std::vector<VirtualCamera*>& VirtualCamera::all() { return Sys().vcams; }

CameraConfiner2D* VirtualCamera::confiner() {
  // Nothing is remembered while no confiner is found, so one added later is picked up on the next
  // call.
  if (!confiner_) confiner_ = gameObject()->GetComponent<CameraConfiner2D>();
  return confiner_.get();
}

// ---------------------------------------------------------------- CameraConfiner2D

void CameraConfiner2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  // When both fields are given the bounding shape wins, because it is set second and clears the
  // points. Entries that are not arrays of at least two elements are skipped.
  if (auto it = j.find("points"); it != j.end() && it->is_array()) {
    std::vector<Vec2> pts;
    for (auto& p : *it)
      if (p.is_array() && p.size() >= 2) pts.push_back({p[0].get<float>(), p[1].get<float>()});
    SetBoundingPoints(std::move(pts));
  }
  if (auto it = j.find("boundingShape"); it != j.end() && !it->is_null()) SetBoundingShape(ctx.Object(*it));
}

std::string CameraConfiner2D::Describe() const {
  if (!hasBoundingShape()) return "no border";
  if (use_object_) return "border=" + shape_object_->transform()->Path();
  return "border points=" + std::to_string(points_.size());
}

// Points and a shape object exclude each other: each setter drops the other's data, and
// use_object_ tells which source counts.
void CameraConfiner2D::SetBoundingPoints(std::vector<Vec2> worldPoints) {
  points_ = std::move(worldPoints);
  shape_object_.Reset();
  use_object_ = false;
}

// Passing null leaves no border at all, since the points are cleared as well.
void CameraConfiner2D::SetBoundingShape(GameObject* shapeObject) {
  points_.clear();
  shape_object_ = shapeObject;
  use_object_ = shapeObject != nullptr;
}

void CameraConfiner2D::ClearBoundingShape() {
  points_.clear();
  shape_object_.Reset();
  use_object_ = false;
}

// Tells whether a border was given, not whether it can be read: an object without a polygon still
// counts here, while GetBounds returns false for it.
bool CameraConfiner2D::hasBoundingShape() const { return use_object_ ? bool(shape_object_) : !points_.empty(); }

bool CameraConfiner2D::GetBounds(Vec2& min, Vec2& max) {
  // Plain points are scanned on each call; the stored box serves shape objects only.
  const std::vector<Vec2>* pts = &points_;
  if (use_object_) {
    GameObject* shape = shape_object_.get();
    if (!shape) return false;
    // Read every frame by the camera: the shape's world points are worked out again only once
    // something they come from changed.
    if (box_.shape.get() == shape && box_.shapes == detail::g_collider_shape_changes && box_.readers == Sys().readers &&
        shape->transform()->ChainChangedAt() <= box_.clock) {
      min = box_.min;
      max = box_.max;
      return true;
    }
    // Forgets the old box before reading, so a failed read cannot leave one behind that a later
    // call would accept.
    box_.shape.Reset();
    const auto& reader = Sys().reader;
    if (!reader || !reader(shape, scratch_)) return false;
    pts = &scratch_;
  }
  if (pts->empty()) return false;
  // Starts from the first point and not from zero, which would stretch a border lying away from
  // the origin.
  min = max = (*pts)[0];
  for (const Vec2& p : *pts) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  if (use_object_)
    box_ = {shape_object_, Transform::changeClock(), detail::g_collider_shape_changes, Sys().readers, min, max};
  return true;
}

Vec3 CameraConfiner2D::Confine(Vec3 centre, float orthoSize, float aspect) {
  Vec2 lo, hi;
  if (!GetBounds(lo, hi)) return centre;
  // In a box from 0 to 20 with half size 5, a centre of 18 is moved to 15. In a box from 0 to 8
  // the view of 10 does not fit and the centre becomes 4. The fit test is also needed because
  // clamp is undefined when its low bound exceeds its high one.
  auto axis = [](float c, float half, float a, float b) {
    if (2 * half <= b - a) return std::clamp(c, a + half, b - half);
    return (a + b) * 0.5f;
  };
  const float halfH = orthoSize;
  const float halfW = orthoSize * aspect;
  return {axis(centre.x, halfW, lo.x, hi.x), axis(centre.y, halfH, lo.y, hi.y), centre.z};
}

void CameraConfiner2D::SetShapeReader(ShapeReader reader) {
  Sys().reader = std::move(reader);
  // Function objects cannot be compared, so the counter is what makes boxes read through the
  // former reader stale.
  ++Sys().readers;
}

// ---------------------------------------------------------------- CameraBrain

CameraBrain::~CameraBrain() { EraseFrom(Sys().brains, this); }
void CameraBrain::OnEnable() { AddOnce(Sys().brains, this); }
void CameraBrain::OnDisable() { EraseFrom(Sys().brains, this); }

VirtualCamera* CameraBrain::activeVirtualCamera() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : Sys().vcams) {
    if (!v->isActiveAndEnabled()) continue;
    // The >= lets a later entry win a tie: with priorities 10, 20, 20 the third is chosen.
    if (!best || v->priority >= best->priority) best = v;
  }
  return best;
}

void CameraBrain::UpdateNow() {
  if (!camera_) camera_ = gameObject()->GetComponent<Camera>();
  Camera* cam = camera_.get();
  VirtualCamera* v = activeVirtualCamera();
  // Without a live follow camera the rendering camera keeps the view it last had.
  if (!cam || !v) return;
  Vec3 pos = v->transform()->position();
  const float size = v->orthographicSize;
  // Only the copy in pos is confined. The follow camera keeps its own unconfined position, and the
  // aspect comes from the camera that shows the view.
  if (auto* confiner = v->confiner(); confiner && confiner->isActiveAndEnabled())
    pos = confiner->Confine(pos, size, cam->aspect());
  cam->transform()->SetPosition(pos);
  cam->orthographicSize = size;
}

void RegisterCameraComponents() {
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<VirtualCamera>("VirtualCamera");
  ComponentRegistry::Register<CameraConfiner2D>("CameraConfiner2D");
  ComponentRegistry::Register<CameraBrain>("CameraBrain");
}

}  // namespace eng
