/*
 * Checks how cameras map between screen, viewport and world, which camera counts as main, and how
 * virtual cameras drive the real one. On each Frame a CameraBrain takes the live VirtualCamera,
 * applies its follow target and copies the view onto the Camera beside it, while a
 * CameraConfiner2D on the virtual camera limits the copied position. Edits therefore show on the
 * Camera after the next Frame, and the tests always step once before reading it. The shape reader
 * and screen size are shared static state, which teardown and ResetEngine put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics2d.h"

using namespace eng;

namespace {
// The value is 0.5625: a camera of orthographicSize 5 sees 5 units up and down from its centre,
// but only 2.8125 to each side.
constexpr float kAspect = 1080.0f / 1920.0f;  // the default portrait screen

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
  }
  void TearDown() override {
    // The reader is static and would otherwise stay installed for the tests that follow.
    CameraConfiner2D::SetShapeReader(nullptr);
    ResetEngine();
  }
  // The tag matters: Camera::main() passes over a camera tagged otherwise, which one test uses on
  // purpose.
  static Camera* MakeCamera(const char* name, Vec3 pos, float size, const char* tag = "MainCamera") {
    auto* go = GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(pos);
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = size;
    return cam;
  }
  static void Frame() { Application::Get().Step(1.0f / 60); }
};

// Compares by component with a tolerance, since the expected points go through float divisions by
// the screen size and aspect.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(CameraTest, ScreenWorldViewportMapping) {
  Camera* cam = MakeCamera("Main Camera", {3, -2, -10}, 5);
  ASSERT_EQ(ScreenSize::width(), 1080);
  ASSERT_EQ(ScreenSize::height(), 1920);
  const float halfW = 5 * kAspect;
  struct Case {
    Vec3 screen, world;
  };
  // Each pair is checked in both directions. Screen z is the distance in front of the camera, so z
  // 10 from a camera at -10 lands on world z 0, and z 0 stays on the camera's own plane.
  const Case cases[] = {
      {{540, 960, 10}, {3, -2, 0}},            // centre, 10 in front of the camera
      {{540, 1920, 10}, {3, 3, 0}},            // top edge
      {{0, 0, 10}, {3 - halfW, -7, 0}},        // bottom-left corner
      {{1080, 960, 0}, {3 + halfW, -2, -10}},  // right edge on the camera plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.y);
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
  }
  ExpectNear(cam->WorldToViewportPoint({3, -2, 0}), {0.5f, 0.5f, 10});
  ExpectNear(cam->WorldToViewportPoint({3 + halfW, 3, 0}), {1, 1, 10});
  // Half of each half extent left of and below the centre is a quarter of the way across the view:
  // 0.5 - 0.25 = 0.25.
  ExpectNear(cam->WorldToViewportPoint({3 - halfW / 2, -2 - 2.5f, 0}), {0.25f, 0.25f, 10});
  ExpectNear(cam->ViewportToWorldPoint({0.25f, 0.75f, 10}), {3 - halfW / 2, 0.5f, 0});

  const Ray r = cam->ScreenPointToRay({540, 960});
  // The ray starts on the near clip plane, not at the camera's own position.
  ExpectNear(r.origin, {3, -2, -10 + cam->nearClipPlane});
  EXPECT_EQ(r.direction, Vec3(0, 0, 1));
  EXPECT_EQ(cam->forward(), Vec3(0, 0, 1));

  // A square screen changes the width only; the reset brings the portrait screen back.
  ScreenSize::Set(1000, 1000);
  // With an aspect of 1 the half width equals the size, so the right edge is at 3 + 5 = 8, while y
  // 500 is still the centre.
  ExpectNear(cam->ScreenToWorldPoint({1000, 500, 10}), {8, -2, 0});
  ResetEngine();
  EXPECT_EQ(ScreenSize::width(), 1080);
}

TEST_F(CameraTest, MainIsTheActiveTaggedCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Other", {}, 5, "Untagged");
  // An enabled camera without the tag does not qualify, even when it is the only one.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("A", {}, 5);
  Camera* b = MakeCamera("B", {}, 5);
  EXPECT_EQ(Camera::main(), a);
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), b);
  a->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), b) << "the cached camera stands while it qualifies";
  Object::DestroyImmediate(b->gameObject());
  // Destroying the cached camera forces a new search, which finds A active again.
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  // Disabling the component is enough to disqualify a camera; its object is still active here.
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, BrainShowsTheLiveFollowCamera) {
  Camera* cam = MakeCamera("Main Camera", {0, 0, -10}, 5);
  auto* brain = cam->gameObject()->AddComponent<CameraBrain>();
  auto* vcGo = GameObject::Create("VirtualCamera");
  auto* vc = vcGo->AddComponent<VirtualCamera>();
  vc->orthographicSize = 12;
  vcGo->transform()->SetPosition({4, 1, -10});
  // Enabled later but of lower priority: not live.
  auto* lowGo = GameObject::Create("Low");
  auto* low = lowGo->AddComponent<VirtualCamera>();
  // This is below the priority that vc keeps by default, so it goes live only once vc is out of
  // the way.
  low->priority = 5;
  low->orthographicSize = 8;
  lowGo->transform()->SetPosition({-2, 0, -10});

  Frame();
  EXPECT_EQ(brain->activeVirtualCamera(), vc);
  EXPECT_EQ(cam->transform()->position(), Vec3(4, 1, -10));
  EXPECT_FLOAT_EQ(cam->orthographicSize, 12);

  // Moved during Update (as a tween does), shown the same frame.
  struct Mover : Component {
    Transform* target = nullptr;
    // Shifts the target by one unit a frame. The brain has to read the virtual camera after Update
    // has run, or the Camera would lag a frame behind at x 4.
    void Update() override { target->SetPosition(target->position() + Vec3(1, 0, 0)); }
  };
  auto* mover = GameObject::Create("Mover")->AddComponent<Mover>();
  mover->target = vcGo->transform();
  Frame();
  EXPECT_EQ(cam->transform()->position(), Vec3(5, 1, -10));
  // Stops the shifting so that later frames have fixed expected positions.
  mover->SetEnabled(false);

  // Deactivating the object takes its virtual camera out of the running, and the next in priority
  // takes over with its own position and size.
  vcGo->SetActive(false);
  Frame();
  EXPECT_EQ(brain->activeVirtualCamera(), low);
  EXPECT_EQ(cam->transform()->position(), Vec3(-2, 0, -10));
  EXPECT_FLOAT_EQ(cam->orthographicSize, 8);

  auto* target = GameObject::Create("Target");
  target->transform()->SetPosition({7, -3, 0});
  low->SetFollow(target->transform());
  low->followOffset = {0, 1, 0};
  Frame();
  // Target (7, -3, 0) plus offset (0, 1, 0) gives x 7 and y -2; taking z from the target as well
  // would put the camera at 0, in the plane of the scene.
  EXPECT_EQ(lowGo->transform()->position(), Vec3(7, -2, -10)) << "follow keeps the camera's own z";
  EXPECT_EQ(cam->transform()->position(), Vec3(7, -2, -10));
  Object::DestroyImmediate(target);
  // follow() must report null after the target is destroyed rather than hand out a dead pointer.
  EXPECT_EQ(low->follow(), nullptr);

  // The brain's camera replaced: the new one gets the view.
  GameObject* camGo = cam->gameObject();
  Object::DestroyImmediate(cam);
  // The brain stays on the object while its Camera is exchanged, so it has to look the component
  // up again instead of holding on to the destroyed one.
  auto* replacement = camGo->AddComponent<Camera>();
  Frame();
  EXPECT_FLOAT_EQ(replacement->orthographicSize, 8);
}

TEST_F(CameraTest, ConfinerKeepsTheViewInsideTheBorder) {
  Camera* cam = MakeCamera("Main Camera", {0, 0, -10}, 5);
  cam->gameObject()->AddComponent<CameraBrain>();
  auto* vcGo = GameObject::Create("VirtualCamera");
  auto* vc = vcGo->AddComponent<VirtualCamera>();
  auto* confiner = vcGo->AddComponent<CameraConfiner2D>();
  // A 20 x 40 border as a polygon: view half widths are size * 0.5625.
  confiner->SetBoundingPoints({{-10, -20}, {10, -20}, {10, 20}, {-10, 20}});
  struct Case {
    Vec3 pos;
    float size;
    Vec3 expect;
  };
  const float w5 = 5 * kAspect;
  // The allowed centre range on each axis is the border shrunk by half a view. At size 15 the half
  // width is 8.4375, so x 5 is held at 1.5625 and y 9 at 20 - 15 = 5. At size 19 the half width of
  // 10.6875 exceeds 10, the x range turns inside out, and the centre of the border is used for
  // that axis alone.
  const Case cases[] = {
      {{1, 2, -10}, 5, {1, 2, -10}},                   // inside: unchanged
      {{9, 0, -10}, 5, {10 - w5, 0, -10}},             // past the right side
      {{-30, -30, -10}, 5, {-10 + w5, -15, -10}},      // past a corner
      {{0, 18, -10}, 5, {0, 15, -10}},                 // past the top
      {{5, 9, -10}, 15, {10 - 15 * kAspect, 5, -10}},  // large view still fits
      {{5, 9, -10}, 19, {0, 1, -10}},                  // too wide: centred on x, clamped on y
      {{5, 9, -10}, 25, {0, 0, -10}},                  // bigger than the border: centred
  };
  for (const Case& c : cases) {
    // Gives each row its own number in a failure message: x 9 at size 5 prints 509.
    SCOPED_TRACE(c.pos.x + c.size * 100);
    vcGo->transform()->SetPosition(c.pos);
    vc->orthographicSize = c.size;
    Frame();
    ExpectNear(cam->transform()->position(), c.expect);
    // The limit applies to the Camera only. Writing it back would lose the position the virtual
    // camera asked for.
    EXPECT_EQ(vcGo->transform()->position(), c.pos) << "the follow camera itself is not moved";
  }

  // A border given as an object's shape, read through the reader the physics layer installs.
  auto* border = GameObject::Create("CameraBorder");
  border->transform()->SetPosition({100, 0, 0});
  // Stands in for the physics layer with a triangle placed relative to the object. Its corners at
  // x 90, 100 and 110 show that the limit is the bounding box: the view is held at 90 plus half a
  // width, although the slanted side leaves little of the triangle there.
  CameraConfiner2D::SetShapeReader([](const GameObject* g, std::vector<Vec2>& out) {
    const Vec3 p = g->transform()->position();
    // Points already in the vector would otherwise widen the box.
    out.clear();
    for (Vec2 local : {Vec2(-10, -20), Vec2(0, 25), Vec2(10, -20)}) out.push_back(Vec2(p.x, p.y) + local);
    return true;
  });
  confiner->SetBoundingShape(border);
  vcGo->transform()->SetPosition({0, 0, -10});
  vc->orthographicSize = 5;
  Frame();
  ExpectNear(cam->transform()->position(), {90 + w5, 0, -10});
  border->transform()->SetPosition({200, 0, 0});  // the shape is read each frame
  Frame();
  ExpectNear(cam->transform()->position(), {190 + w5, 0, -10});

  confiner->ClearBoundingShape();
  Frame();
  ExpectNear(cam->transform()->position(), {0, 0, -10});

  // A border removed, then another added: the camera goes by the one there now.
  Object::DestroyImmediate(confiner);
  vcGo->transform()->SetPosition({30, 0, -10});
  Frame();
  ExpectNear(cam->transform()->position(), {30, 0, -10});
  vcGo->AddComponent<CameraConfiner2D>()->SetBoundingPoints({{-10, -20}, {10, -20}, {10, 20}, {-10, 20}});
  Frame();
  ExpectNear(cam->transform()->position(), {10 - w5, 0, -10});
}

// A border read from a polygon collider is read again after every change that moves its box and
// kept between them: each edit below shows in the very next frame.
TEST_F(CameraTest, ShapeBorderFollowsEveryChangeOfItsPolygon) {
  CameraConfiner2D::SetShapeReader(PolygonWorldPoints);
  Camera* cam = MakeCamera("Main Camera", {0, 0, -10}, 5);
  cam->gameObject()->AddComponent<CameraBrain>();
  auto* vcGo = GameObject::Create("VirtualCamera");
  vcGo->transform()->SetPosition({0, 0, -10});
  vcGo->AddComponent<VirtualCamera>()->orthographicSize = 5;
  auto* confiner = vcGo->AddComponent<CameraConfiner2D>();
  auto* holder = GameObject::Create("Holder");
  // The border is a child, so that moving and scaling the parent can be tested as changes to its
  // box too.
  auto* border = GameObject::Create("CameraBorder", holder->transform());
  auto* poly = border->AddComponent<PolygonCollider2D>();
  poly->SetPoints({{20, -20}, {40, -20}, {40, 20}, {20, 20}});
  confiner->SetBoundingShape(border);
  const float w5 = 5 * cam->aspect();
  // The camera sits left of the box: it is held at the box's left edge plus half a view.
  auto leftEdge = [&] { return cam->transform()->position().x - w5; };
  Frame();
  EXPECT_NEAR(leftEdge(), 20, 1e-3f);
  Frame();  // nothing changed: the same answer
  EXPECT_NEAR(leftEdge(), 20, 1e-3f);

  struct Step {
    const char* what;
    std::function<void()> edit;
    float left;  // the box's left edge after it (NAN: no border, the camera stands free)
  };
  // Declared outside the steps because one step creates this object and a later one destroys it.
  GameObject* other = nullptr;
  // Steps build on one another. With the holder at -10 and scale 2, and the border at local x 5, a
  // left point at 20 lands at -10 + 2 * (5 + 20) = 40; points from 30 give 60, and an offset of 1
  // adds 2 because it is scaled as well.
  const Step steps[] = {
      {"border moved", [&] { border->transform()->SetLocalPosition({5, 0, 0}); }, 25},
      {"parent moved", [&] { holder->transform()->SetPosition({-10, 0, 0}); }, 15},
      {"parent scaled", [&] { holder->transform()->SetLocalScale({2, 2, 1}); }, 40},
      {"points set", [&] { poly->SetPoints({{30, -20}, {40, -20}, {40, 20}, {30, 20}}); }, 60},
      {"offset set", [&] { poly->SetOffset({1, 0}); }, 62},
      {"collider removed", [&] { Object::DestroyImmediate(poly); }, NAN},
      {"collider added", [&] { border->AddComponent<PolygonCollider2D>()->SetPoints({{20, -20}, {40, -20}, {40, 20}, {20, 20}}); }, 40},
      {"another border",
       [&] {
         other = GameObject::Create("Other");
         other->AddComponent<PolygonCollider2D>()->SetPoints({{7, -20}, {40, -20}, {40, 20}, {7, 20}});
         confiner->SetBoundingShape(other);
       },
       7},
      {"border destroyed", [&] { Object::DestroyImmediate(other); }, NAN},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit();
    Frame();
    // NAN needs its own branch, as no comparison with it succeeds. Without a border the camera
    // stands at the virtual camera's own x, 0.
    if (std::isnan(s.left)) {
      EXPECT_NEAR(cam->transform()->position().x, 0, 1e-3f);
    } else {
      EXPECT_NEAR(leftEdge(), s.left, 1e-3f);
    }
  }
}

TEST_F(CameraTest, CamerasLoadFromTemplates) {
  // Hero comes after the camera that refers to it, so the reference has to resolve to an object
  // further on in the template.
  const auto node = nlohmann::json::parse(R"({
    "name": "Cameras",
    "children": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 7}, {"type": "CameraBrain"}]},
      {"name": "VirtualCamera", "position": [50, 50, -10],
       "components": [{"type": "VirtualCamera", "orthographicSize": 6, "priority": 20, "follow": {"ref": "Hero"}},
                      {"type": "CameraConfiner2D", "points": [[-8, -8], [8, -8], [8, 8], [-8, 8]]}]},
      {"name": "Hero", "position": [3, 100, 0]}
    ]
  })");
  GameObject* root = InstantiateJson(node, nullptr);
  auto* vc = root->transform()->Find("VirtualCamera")->gameObject()->GetComponent<VirtualCamera>();
  ASSERT_NE(vc, nullptr);
  EXPECT_EQ(vc->priority, 20);
  ASSERT_NE(vc->follow(), nullptr);
  EXPECT_EQ(vc->follow()->gameObject()->name(), "Hero");
  ASSERT_NE(Camera::main(), nullptr);
  // No frame has run yet, so the Camera still has its own size of 7; the brain brings in the 6
  // below.
  EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 7);
  Frame();
  // Following Hero asks for (3, 100). The half width of 3.375 allows x up to 4.625, so 3 stands,
  // while y is held at 8 - 6 = 2.
  ExpectNear(Camera::main()->transform()->position(), {3, 8 - 6, -10});
  EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 6);
}
