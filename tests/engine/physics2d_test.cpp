/*
 * Builds small scenes of colliders and rigidbodies, steps them in fixed steps of 0.02 s and
 * compares motion, query results and contact callbacks with values worked out by hand. Circle and
 * Box make the objects, Steps drives the application, and ContactLog or ContactCounter on an
 * object records what it hears. Queries see the poses of the last sync, so tests either step or
 * call SyncTransforms after moving a Transform, unless automatic sync is on. Tests with a case
 * table reset the engine for each case, which also drops layers and the collision matrix, so those
 * are defined again.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/physics2d_geometry.h"

using namespace eng;

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (no public header ships it): hooks every allocation, process-wide.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Global because the allocator hooks are plain function pointers without a context argument.
// Counting is switched on just around the measured frames.
bool g_counting = false;
long g_allocations = 0;
// Runs inside the allocator, so it must not allocate itself. Without the address sanitizer nothing
// refers to it, hence the attribute.
[[maybe_unused]] void CountMalloc(const volatile void*, size_t) {
  if (g_counting) ++g_allocations;
}
// The hooks are installed as a pair; frees are of no interest here.
[[maybe_unused]] void IgnoreFree(const volatile void*) {}

// Counts contact callbacks without allocating.
struct ContactCounter : Component {
  ENG_COMPONENT(ContactCounter)
  int events = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++events; }
  void OnTriggerStay2D(Collider2D*) override { ++events; }
  void OnTriggerExit2D(Collider2D*) override { ++events; }
};

// One application step of this length runs one physics step, which the exact stay counts below
// depend on.
constexpr float kDt = 0.02f;

// Records contacts as strings in order and as counters. A run of stays from one object is stored
// as a single entry, so a clean pass through a trigger leaves exactly enter, stay, exit, while
// triggerStay still counts every step.
struct ContactLog : Component {
  ENG_COMPONENT(ContactLog)
  std::vector<std::string> log;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0, collisionEnter = 0, collisionExit = 0;
  Collision2D lastCollision;
  std::function<void(Collider2D*)> onTriggerEnter;
  void OnTriggerEnter2D(Collider2D* o) override {
    ++triggerEnter;
    log.push_back("enter:" + o->gameObject()->name());
    // The hook comes last because it may destroy this component or its object, after which no
    // member may be used.
    if (onTriggerEnter) onTriggerEnter(o);
  }
  void OnTriggerStay2D(Collider2D* o) override {
    ++triggerStay;
    const std::string entry = "stay:" + o->gameObject()->name();
    if (log.empty() || log.back() != entry) log.push_back(entry);
  }
  void OnTriggerExit2D(Collider2D* o) override {
    ++triggerExit;
    log.push_back("exit:" + o->gameObject()->name());
  }
  void OnCollisionEnter2D(const Collision2D& c) override {
    ++collisionEnter;
    // Keeps a copy, so the test can look at the collision after the callback has returned.
    lastCollision = c;
  }
  void OnCollisionExit2D(const Collision2D&) override { ++collisionExit; }
};

// Pushes its body towards a point each physics step until it first gets within 0.1.
struct Pusher : Component {
  ENG_COMPONENT(Pusher)
  Vec2 target;
  float force = 30;
  bool cut = false;
  int cutStep = -1;
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    auto* rb = gameObject()->GetComponent<Rigidbody2D>();
    const Vec2 d = target - rb->position();
    // The distance is tested before pushing, so the step that first finds the body within 0.1 adds
    // no force. cut is never cleared here: the body coasts from then on, even if it leaves the
    // circle again.
    if (!cut && d.Length() <= 0.1f) {
      cut = true;
      cutStep = steps;
    }
    if (!cut) rb->AddForce(d.Normalized() * force);
  }
};

class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
  }
  void TearDown() override { ResetEngine(); }

  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Application::Get().Step(kDt);
  }
  // Leaving body empty gives a collider without a rigidbody of its own. The position is in world
  // space even under a parent, and the rigidbody is added before the collider so that the collider
  // goes straight onto it.
  static GameObject* Circle(const char* name, Vec2 pos, float radius, bool trigger = false,
                            std::optional<RigidbodyType2D> body = std::nullopt, Transform* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    if (body) go->AddComponent<Rigidbody2D>()->SetBodyType(*body);
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return go;
  }
  static GameObject* Box(const char* name, Vec2 pos, Vec2 size, bool trigger = false,
                         std::optional<RigidbodyType2D> body = std::nullopt) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    if (body) go->AddComponent<Rigidbody2D>()->SetBodyType(*body);
    auto* c = go->AddComponent<BoxCollider2D>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return go;
  }
  static std::vector<std::string> Names(std::span<Collider2D* const> hits) {
    std::vector<std::string> out;
    for (auto* c : hits) out.push_back(c->gameObject()->name());
    return out;
  }
};

// ---------------------------------------------------------------- bodies and mass

TEST_F(Physics2DTest, PushedBodyOfMassFiveArrivesThenCoastsUnderDamping) {
  auto* go = Circle("Tourist", {0, 0}, 0.3f, false, RigidbodyType2D::Dynamic);
  auto* rb = go->GetComponent<Rigidbody2D>();
  rb->SetMass(5);
  rb->SetLinearDrag(2);
  auto* push = go->AddComponent<Pusher>();
  push->target = {3, 4};
  Steps(1);  // Start runs after the first frame's physics, so the first push comes in frame 2
  Steps(1);
  // One step of F/m with Box2D's damping 1/(1 + h c): a wrong mass changes this at once.
  const float v1 = 30.0f / 5.0f * kDt / (1 + kDt * 2);
  EXPECT_NEAR(rb->velocity().Length(), v1, 1e-5f);
  // The push points at (3, 4) from the origin, so the velocity components stand as 3 to 4.
  EXPECT_NEAR(rb->velocity().x / rb->velocity().y, 0.75f, 1e-4f);

  // Push and damping balance at a speed of F / (m c) = 30 / (5 * 2) = 3, so the 5 units are
  // covered long before the 600 steps, 12 s, run out.
  for (int i = 0; i < 600 && !push->cut; ++i) Steps(1);
  ASSERT_TRUE(push->cut) << "never got within 0.1 of the target";
  const Vec2 cutPos = rb->position();
  const Vec2 cutVel = rb->velocity();
  // Pusher measures before the body moves, so in the step where it stops pushing the body travels
  // one more step at its current speed. The bound allows for that.
  EXPECT_LE(Vec2::Distance(cutPos, push->target), 0.1f + cutVel.Length() * kDt);
  EXPECT_GT(cutVel.Length(), 1.0f) << "should still be moving when the push stops";
  EXPECT_EQ(rb->accumulatedForce(), Vec2{}) << "forces last one step";

  // Unpushed, each step multiplies velocity by 1/(1 + h c); the body coasts v/c further.
  float prev = cutVel.Length();
  for (int i = 0; i < 10; ++i) {
    Steps(1);
    EXPECT_NEAR(rb->velocity().Length(), prev / (1 + kDt * 2), 1e-4f);
    prev = rb->velocity().Length();
  }
  Steps(1000);
  EXPECT_LT(rb->velocity().Length(), 1e-3f);
  // The steps after the cut add up to h v (1/1.04 + 1/1.04^2 + ...) = v / c, and with c = 2 that
  // is half the velocity at the cut.
  const Vec2 rest = cutPos + cutVel / 2.0f;
  EXPECT_NEAR(rb->position().x, rest.x, 1e-2f);
  EXPECT_NEAR(rb->position().y, rest.y, 1e-2f);
  EXPECT_NEAR(go->transform()->position().x, rb->position().x, 1e-5f) << "the Transform follows the body";
  EXPECT_NEAR(go->transform()->position().y, rb->position().y, 1e-5f);
}

TEST_F(Physics2DTest, ExplicitMassSurvivesTypeAndColliderChanges) {
  auto* go = Circle("Body", {0, 0}, 0.3f, false, RigidbodyType2D::Static);
  auto* rb = go->GetComponent<Rigidbody2D>();
  auto* circle = go->GetComponent<CircleCollider2D>();
  // Set while the body is static, where Box2D keeps no mass. Box2D also works the mass out again
  // from the shapes when the type or the shapes change, so the 5 has to be put back after each
  // change below.
  rb->SetMass(5);
  // The changes run in order on one body and build on each other: "collider removed" takes away
  // the box that "second collider" added, and the final scale acts on the radius of 0.9.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"static to dynamic", [&] { rb->SetBodyType(RigidbodyType2D::Dynamic); }},
      {"radius change", [&] { circle->SetRadius(0.9f); }},
      {"second collider", [&] { go->AddComponent<BoxCollider2D>()->SetSize({2, 1}); }},
      {"collider removed", [&] { Object::DestroyImmediate(go->GetComponent<BoxCollider2D>()); }},
      {"kinematic and back", [&] {
         rb->SetBodyType(RigidbodyType2D::Kinematic);
         rb->SetBodyType(RigidbodyType2D::Dynamic);
       }},
      {"freeze rotation", [&] { rb->SetFreezeRotation(true); }},
      {"collider disabled", [&] { circle->SetEnabled(false); }},
      {"collider enabled", [&] { circle->SetEnabled(true); }},
      {"scaled", [&] { go->transform()->SetLocalScale({3, 3, 1}); Physics2D::SyncTransforms(); }},
  };
  for (auto& [what, change] : changes) {
    change();
    ASSERT_NE(rb->body(), nullptr);
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 5.0f) << what;
    // The mass that counts: one step of force 30 changes the velocity by 30 / 5 * dt.
    rb->SetVelocity({});
    // Reading the mass back is not enough: 30 / 5 * 0.02 must give a velocity of 0.12. The
    // velocity is zeroed first so that the last change's push does not add to it.
    rb->AddForce({30, 0});
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 30.0f / 5.0f * kDt, 1e-5f) << what;
  }
  // The radius of 0.9 times the scale of 3.
  EXPECT_NEAR(circle->worldRadius(), 2.7f, 1e-5f);
}

TEST_F(Physics2DTest, TemplateFieldsBuildTheBody) {
  // The layer is defined before the template is built, because the template refers to it by name.
  Layers::Define("Tourist");
  const auto node = nlohmann::json::parse(R"({
    "name": "NormalTourist", "layer": "Tourist", "position": [1, 2, 0],
    "components": [
      {"type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 5, "linearDrag": 2, "gravityScale": 0},
      {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": true, "offset": [0, 0.5]}
    ]})");
  GameObject* go = InstantiateJson(node, nullptr);
  auto* rb = go->GetComponent<Rigidbody2D>();
  auto* c = go->GetComponent<CircleCollider2D>();
  ASSERT_TRUE(rb && c && rb->body());
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(rb->body()->GetMass(), 5.0f);
  EXPECT_FLOAT_EQ(rb->body()->GetLinearDamping(), 2.0f);
  EXPECT_FLOAT_EQ(rb->body()->GetGravityScale(), 0.0f);
  EXPECT_TRUE(c->isTrigger());
  EXPECT_EQ(c->attachedRigidbody(), rb);
  EXPECT_EQ(c->categoryBits(), 1u << Layers::NameToLayer("Tourist"));
  // The circle's centre is (1, 2) plus the offset (0, 0.5), so (1, 2.7) lies 0.2 from it and
  // inside the radius of 0.3. (1, 2.1) is 0.4 away, yet would be inside if the offset were
  // ignored.
  EXPECT_TRUE(c->OverlapPoint({1, 2.7f}));
  EXPECT_FALSE(c->OverlapPoint({1, 2.1f})) << "the offset moves the circle";
  Collider2D* buf[4];
  // The collider is found before any step has run: creating it puts it in the world at once. It is
  // a trigger, which queries hit unless told otherwise.
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({1, 2.5f}, 0.1f, buf, Layers::GetMask({"Tourist"})), 1);
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({1, 2.5f}, 0.1f, buf, Layers::GetMask({"Default"})), 0);
}

TEST_F(Physics2DTest, DefaultsAreGravityOneScaleInZeroGravityWorld) {
  auto* go = Circle("Ball", {0, 0}, 0.5f, false, RigidbodyType2D::Dynamic);
  auto* rb = go->GetComponent<Rigidbody2D>();
  EXPECT_FLOAT_EQ(rb->gravityScale(), 1.0f);
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
  Steps(10);
  EXPECT_EQ(rb->position(), (Vec2{0, 0})) << "the world has no gravity by default";
  Physics2D::SetGravity({0, -10});
  Steps(10);
  // Ten steps under -10 move the body by -10 * 0.02 * 0.02 * 55 = -0.22, so the limit of -0.1
  // leaves room for differences in integration.
  EXPECT_LT(rb->position().y, -0.1f);
}

TEST_F(Physics2DTest, ChildColliderRidesTheParentBodyAndLateBodyAdoptsColliders) {
  auto* parent = GameObject::Create("Parent");
  auto* rb = parent->AddComponent<Rigidbody2D>();
  rb->SetMass(2);
  // The child has a collider but no rigidbody, so its shape is attached to the nearest body above
  // it, one unit to the right of the parent's origin.
  auto* child = Circle("Child", {1, 0}, 0.25f, false, std::nullopt, parent->transform());
  auto* cc = child->GetComponent<CircleCollider2D>();
  EXPECT_EQ(cc->attachedRigidbody(), rb);
  EXPECT_EQ(cc->body(), rb->body());
  rb->SetVelocity({1, 0});
  // 50 steps are one second at speed 1: the parent reaches x = 1 and the child, one unit ahead, x
  // = 2.
  Steps(50);
  EXPECT_NEAR(child->transform()->position().x, 2.0f, 1e-3f);
  EXPECT_TRUE(cc->OverlapPoint({2.2f, 0}));
  // Moving the child on its parent moves its shape on the body.
  rb->SetVelocity({});
  child->transform()->SetLocalPosition({0, 1, 0});
  Steps(1);
  // Both points are taken relative to the body, since it has moved away from the origin. The first
  // is where the child now sits, the second where its shape was before.
  const Vec2 p = rb->position();
  EXPECT_TRUE(cc->OverlapPoint(p + Vec2{0, 1.2f}));
  EXPECT_FALSE(cc->OverlapPoint(p + Vec2{1, 0}));

  // A collider that went live first sits on a static body until a rigidbody arrives.
  auto* late = Box("Late", {5, 5}, {1, 1});
  auto* box = late->GetComponent<BoxCollider2D>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  ASSERT_NE(box->body(), nullptr);
  EXPECT_EQ(box->body()->GetType(), b2_staticBody);
  // The collider already sits on a body, so it has to be moved over to the new one, not just
  // created there.
  auto* lateRb = late->AddComponent<Rigidbody2D>();
  EXPECT_EQ(box->attachedRigidbody(), lateRb);
  EXPECT_EQ(box->body(), lateRb->body());
  // And falls back to a static body when the rigidbody goes.
  Object::DestroyImmediate(lateRb);
  ASSERT_NE(box->body(), nullptr);
  EXPECT_EQ(box->body()->GetType(), b2_staticBody);
  EXPECT_EQ(Physics2D::OverlapPoint({5.4f, 5.4f}), box);
}

TEST_F(Physics2DTest, StaticColliderFollowsItsTransformAndKinematicMovePosition) {
  auto* wall = Box("Wall", {0, 0}, {1, 1});
  wall->transform()->SetPosition({10, 0, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({10, 0}), nullptr) << "queries see the last synced pose";
  Steps(1);
  EXPECT_NE(Physics2D::OverlapPoint({10, 0}), nullptr);
  // With this on, the query itself brings the poses up to date, so the next move is seen without a
  // step.
  Physics2D::autoSyncTransforms = true;
  wall->transform()->SetPosition({20, 0, 0});
  EXPECT_NE(Physics2D::OverlapPoint({20, 0}), nullptr);

  auto* mover = Circle("Mover", {0, 0}, 0.5f, false, RigidbodyType2D::Kinematic);
  auto* rb = mover->GetComponent<Rigidbody2D>();
  // Carried out as the velocity that covers the distance in one step, here (25, 12.5) for 0.02 s.
  // It has to be cleared afterwards, or the five steps below would carry the body further on.
  rb->MovePosition({0.5f, 0.25f});
  Steps(1);
  EXPECT_NEAR(rb->position().x, 0.5f, 1e-5f);
  EXPECT_NEAR(rb->position().y, 0.25f, 1e-5f);
  EXPECT_EQ(rb->velocity(), (Vec2{})) << "MovePosition's velocity lasts one step";
  Steps(5);
  EXPECT_NEAR(mover->transform()->position().x, 0.5f, 1e-5f);
}

// ---------------------------------------------------------------- queries

TEST_F(Physics2DTest, OverlapCircleCapsMasksAndOrdersDeterministically) {
  const int tourist = Layers::Define("Tourist");
  auto build = [&] {
    // A ring of equal distances (ties), a nearer one, and a decoy on another layer.
    for (int i = 0; i < 6; ++i) {
      const float a = static_cast<float>(i) * mathf::kPi / 3;
      // Even numbers are triggers and odd ones solid, so exactly three of the six drop out when
      // triggers are excluded.
      auto* go = Circle(("Ring" + std::to_string(i)).c_str(), {std::cos(a), std::sin(a)}, 0.3f, i % 2 == 0,
                        RigidbodyType2D::Dynamic);
      go->SetLayer(tourist);
    }
    Circle("Near", {0.2f, 0}, 0.3f, false, RigidbodyType2D::Dynamic)->SetLayer(tourist);
    Circle("Decoy", {0, 0}, 0.3f, false, RigidbodyType2D::Dynamic);  // Default layer
  };
  const uint32_t mask = Layers::GetMask({"Tourist"});
  build();
  std::array<Collider2D*, 300> big{};
  const int all = Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, big, mask);
  // Six in the ring and Near; Decoy is closest of all but on another layer. With all layers
  // allowed it makes 8.
  ASSERT_EQ(all, 7);
  const auto first = Names({big.data(), static_cast<size_t>(all)});
  EXPECT_EQ(first.front(), "Near");
  EXPECT_EQ(std::count(first.begin(), first.end(), "Decoy"), 0);
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, big, Physics2D::kAllLayers), 8);

  std::array<Collider2D*, 2> small{};
  // The cap has to be applied after sorting. Stopping at the first two found would return
  // whichever the broad phase met first, and the ring's equal distances would make that hard to
  // notice.
  ASSERT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, small, mask), 2);
  EXPECT_EQ(Names(small), (std::vector<std::string>{first[0], first[1]})) << "the nearest, in the full order";

  Physics2D::queriesHitTriggers = false;
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, big, mask), 4) << "the three ring triggers drop out";
  // The switch is global state and the comparison run below needs the triggers, so it is put back
  // by hand.
  Physics2D::queriesHitTriggers = true;

  // A second identical run, built in a different world instance: the same order.
  ResetEngine();
  // The mask computed earlier is used again, so the layer must come out with the same index after
  // the reset.
  Layers::Define("Tourist");
  build();
  const int again = Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, big, mask);
  EXPECT_EQ(Names({big.data(), static_cast<size_t>(again)}), first);
}

TEST_F(Physics2DTest, OverlapCircleRejectsFatAabbNearMisses) {
  Circle("Round", {0, 0}, 0.5f);
  Box("Square", {5, 0}, {1, 1});
  Collider2D* buf[4];
  struct Case {
    Vec2 centre;
    int hits;
  };
  // Query radius 0.25: gaps of 0.05 are inside Box2D's 0.1 AABB margin, so only the exact test rejects them.
  const Case cases[] = {
      {{0.80f, 0}, 0}, {{0.70f, 0}, 1}, {{0, -0.80f}, 0}, {{5.80f, 0}, 0}, {{5.70f, 0}, 1}, {{5, 0.80f}, 0},
      {{5.712f, 0.712f}, 0}, {{5.65f, 0.65f}, 1},
  };
  // Round and query reach 0.5 + 0.25 = 0.75, so 0.80 misses and 0.70 hits. Square ends at x = 5.5.
  // Off its corner, (5.712, 0.712) is 0.212 away on each axis, about 0.30 in a straight line, and
  // misses; (5.65, 0.65) is about 0.21 away and hits. A test of the axes one by one would accept
  // both.
  for (const Case& c : cases)
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(c.centre, 0.25f, buf), c.hits) << c.centre.x << "," << c.centre.y;
}

TEST_F(Physics2DTest, CircleCastAndRaycastReportDistancesNormalsAndOrder) {
  Box("Far", {6, 0}, {1, 1});
  Box("Near", {3, 0}, {1, 1});
  Circle("Ball", {4.5f, 0}, 0.25f);
  Box("Inside", {0, 0}, {0.5f, 0.5f});
  std::array<RaycastHit2D, 8> hits{};
  const int n = Physics2D::CircleCastNonAlloc({0, 0}, 0.5f, {1, 0}, 10, hits);
  // The circle's front is 0.5 ahead of its centre. Near begins at 2.5, so the centre travels 2.0;
  // Ball begins at 4.25, giving 3.75; Far begins at 5.5, giving 5.0, a fraction of 0.5 of the 10.
  // Inside overlaps at the start and counts as distance 0. Creation order differs, so the results
  // have to be sorted by distance.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(hits[0].collider->gameObject()->name(), "Inside");
  EXPECT_EQ(hits[0].distance, 0.0f);
  EXPECT_EQ(hits[1].collider->gameObject()->name(), "Near");
  EXPECT_NEAR(hits[1].distance, 2.0f, 0.011f);
  EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hits[1].point.x, 2.5f, 0.011f);
  EXPECT_EQ(hits[2].collider->gameObject()->name(), "Ball");
  EXPECT_NEAR(hits[2].distance, 3.75f, 0.011f);
  EXPECT_EQ(hits[3].collider->gameObject()->name(), "Far");
  EXPECT_NEAR(hits[3].fraction, 0.5f, 0.002f);

  // Distance 0 is the overlap test.
  EXPECT_EQ(Physics2D::CircleCastNonAlloc({3, 0}, 0.5f, {0, 0}, 0, hits), 1);
  // The circle reaches left to 3.55 and Near ends at 3.5, so a gap of 0.05 has to count as a miss
  // here too.
  EXPECT_EQ(Physics2D::CircleCastNonAlloc({3.7f, 0}, 0.15f, {1, 0}, 0, hits), 0);

  // The direction has length 2, but distance stays in world units: from x = 1 to the face at 2.5
  // is 1.5. The limit of 1.4 further down ends just before it.
  const RaycastHit2D ray = Physics2D::Raycast({1, 0}, {2, 0}, 20);
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray.collider->gameObject()->name(), "Near");
  EXPECT_NEAR(ray.distance, 1.5f, 1e-4f);
  EXPECT_NEAR(ray.point.x, 2.5f, 1e-4f);
  EXPECT_NEAR(ray.normal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(Physics2D::Raycast({1, 0}, {0, 1}, 20));
  EXPECT_FALSE(Physics2D::Raycast({1, 0}, {1, 0}, 1.4f)) << "stops short";
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider->gameObject()->name(), "Inside") << "starts inside";
  // Near, Ball and Far. Inside ends at x = 0.25, behind the start of the ray.
  EXPECT_EQ(Physics2D::RaycastNonAlloc({1, 0}, {1, 0}, 20, hits), 3);
  EXPECT_FALSE(Physics2D::Raycast({1, 0}, {1, 0}, 20, Layers::GetMask({"Water"})));
}

TEST_F(Physics2DTest, OverlapPointOnRotatedBoxAndConcavePolygon) {
  auto* bar = Box("Bar", {0, 0}, {2, 0.5f});
  // Turned by 90 degrees the 2 by 0.5 bar is 0.5 wide and 2 high, so (0, 0.9) is in and (0.9, 0)
  // out, the reverse of the unturned box.
  bar->transform()->SetRotationZ(90);  // after creation: the collider test uses the current Transform
  auto* barCol = bar->GetComponent<BoxCollider2D>();
  // An L: the notch [1,2]x[1,2] is outside.
  auto* ell = GameObject::Create("Ell");
  ell->transform()->SetPosition({10, 0, 0});
  auto* poly = ell->AddComponent<PolygonCollider2D>();
  poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  // Box2D polygons are convex, so an outline with a notch needs at least two of them.
  EXPECT_GE(poly->pieceCount(), 2);
  struct Case {
    Vec2 p;
    bool inBar, inPoly;
  };
  const Case cases[] = {
      {{0, 0.9f}, true, false},     {{0.9f, 0}, false, false},   {{0.2f, -0.9f}, true, false},
      {{0.3f, 0}, false, false},    {{10.5f, 0.5f}, false, true}, {{11.5f, 0.5f}, false, true},
      {{10.5f, 1.5f}, false, true}, {{11.5f, 1.5f}, false, false}, {{11.05f, 1.05f}, false, false},
      {{12.1f, 0.5f}, false, false}, {{10.99f, 1.99f}, false, true},
  };
  Physics2D::SyncTransforms();
  for (const Case& c : cases) {
    EXPECT_EQ(barCol->OverlapPoint(c.p), c.inBar) << c.p.x << "," << c.p.y;
    EXPECT_EQ(poly->OverlapPoint(c.p), c.inPoly) << c.p.x << "," << c.p.y;
    const Collider2D* hit = Physics2D::OverlapPoint(c.p);
    // The world query must agree with the two collider tests. The cast gives the nested
    // conditional a common type, as the two collider pointers have none otherwise.
    EXPECT_EQ(hit, c.inBar ? static_cast<Collider2D*>(barCol) : c.inPoly ? poly : nullptr) << c.p.x << "," << c.p.y;
  }
  // Clockwise outlines and scaled objects work the same.
  poly->SetPoints({{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}});
  ell->transform()->SetLocalScale({2, 2, 1});
  Physics2D::SyncTransforms();
  EXPECT_TRUE(poly->OverlapPoint({13.5f, 1}));
  EXPECT_FALSE(poly->OverlapPoint({13.5f, 3}));
}

TEST_F(Physics2DTest, DecompositionCoversConcaveOutlinesWithConvexPieces) {
  using namespace physics2d_detail;
  std::vector<Vec2> star, comb;
  for (int i = 0; i < 14; ++i) {
    const float a = static_cast<float>(i) * mathf::kPi / 7;
    // Radii of 3 and 1 take turns over 14 corners, a star with seven points and an inward corner
    // between each two.
    const float r = i % 2 ? 1.0f : 3.0f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  comb = {{0, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 1}, {5, 1}, {5, 3}, {4, 3},
          {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Vec2> withNoise = {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}};  // duplicate, straight point
  for (const auto* outline : {&star, &comb, &withNoise}) {
    std::vector<std::vector<Vec2>> pieces;
    // Eight is the largest number of corners Box2D takes in one polygon. The float is the
    // tolerance for points that are nearly equal or on a line.
    DecomposePolygon(*outline, 8, 1e-4f, pieces);
    ASSERT_FALSE(pieces.empty());
    float sum = 0;
    for (auto& p : pieces) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_GE(p.size(), 3u);
      const size_t n = p.size();
      for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        // The cross product of two edges in a row is positive for a left turn. Demanding more than
        // 0 at each corner rules out inward corners, clockwise order and points on a straight
        // edge.
        EXPECT_GT((b - a).x * (c - b).y - (b - a).y * (c - b).x, 0) << "convex and counter-clockwise";
      }
      sum += SignedArea2(p);
    }
    // Convexity alone would not show a gap or an overlap, so the areas are added up. The pieces
    // have positive area, while the outline may run either way, hence the absolute value.
    EXPECT_NEAR(sum, std::fabs(SignedArea2(*outline)), 1e-3f) << "pieces tile the outline";
    // Cutting an outline of n corners into triangles gives n - 2 of them, 12 for the star, so
    // fewer pieces means some were joined.
    EXPECT_LT(pieces.size(), outline->size() - 2) << "triangles were merged";
  }
  std::vector<std::vector<Vec2>> none;
  DecomposePolygon(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}, 8, 1e-4f, none);
  EXPECT_TRUE(none.empty()) << "a straight outline has no area";
}

TEST_F(Physics2DTest, PointPickTakesTheTopmostCollider) {
  auto* back = Box("Back", {0, 0}, {2, 2});
  auto* front = Box("Front", {0, 0}, {1, 1});
  EXPECT_EQ(Physics2D::PickGameObject({0, 0}), front) << "later in scene order draws over";
  EXPECT_EQ(Physics2D::PickGameObject({0.8f, 0}), back);
  back->transform()->SetPosition({0, 0, -1});
  EXPECT_EQ(Physics2D::PickGameObject({0, 0}), back) << "nearer the camera wins first";
  // The layer takes Back out of picking altogether, so Front is returned even though Back is still
  // nearer.
  back->SetLayer(Layers::NameToLayer("Ignore Raycast"));
  EXPECT_EQ(Physics2D::PickGameObject({0, 0}), front);
  // A child comes after its parent; a later root after an earlier root's children.
  back->transform()->SetPosition({0, 0, 0});
  back->SetLayer(0);
  auto* kid = Box("Kid", {0, 0}, {0.5f, 0.5f});
  // Scene order is now Back, Kid, Front, which leaves Front on top although Kid was created last.
  kid->transform()->SetParent(back->transform());
  EXPECT_EQ(Physics2D::PickGameObject({0, 0}), front);
  // Scene order becomes Front, Back, Kid: moving a root first is enough to put Kid, inside Back,
  // on top.
  front->transform()->SetAsFirstSibling();
  EXPECT_EQ(Physics2D::PickGameObject({0, 0}), kid);
  EXPECT_EQ(Physics2D::PickGameObject({7, 7}), nullptr);
}

// ---------------------------------------------------------------- filtering

TEST_F(Physics2DTest, IgnoringATouchingPairLetsItFallThrough) {
  struct Case {
    const char* what;
    std::function<void(GameObject* ground, GameObject* crate)> ignore;
  };
  const int crates = Layers::Define("Crates");
  const int floor = Layers::Define("Floor");
  const Case cases[] = {
      {"pair", [](GameObject* g, GameObject* c) {
         Physics2D::IgnoreCollision(g->GetComponent<Collider2D>(), c->GetComponent<Collider2D>());
       }},
      {"layer matrix", [&](GameObject*, GameObject*) { Physics2D::IgnoreLayerCollision(crates, floor); }},
      {"layer change", [&](GameObject*, GameObject* c) { c->SetLayer(19); }},
  };
  for (const Case& tc : cases) {
    // The layer indexes were captured before this reset and the lambdas use them, so defining the
    // layers again has to yield the same ones.
    ResetEngine();
    Layers::Define("Crates");
    Layers::Define("Floor");
    Physics2D::SetGravity({0, -10});
    Physics2D::IgnoreLayerCollision(floor, 19);  // nothing is on layer 19 until the "layer change" case
    auto* ground = Box("Ground", {0, 0}, {10, 1});
    ground->SetLayer(floor);
    // The crate drops 0.2 and comes to rest at y = 1: half the ground's height plus half its own.
    auto* crate = Box("Crate", {0, 1.2f}, {1, 1}, false, RigidbodyType2D::Dynamic);
    crate->SetLayer(crates);
    auto* log = crate->AddComponent<ContactLog>();
    Steps(60);
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.02f) << tc.what << ": rests on the ground";
    EXPECT_EQ(log->collisionEnter, 1) << tc.what;
    EXPECT_EQ(log->lastCollision.collider, ground->GetComponent<Collider2D>()) << tc.what;
    // collider is the other side and otherCollider the listener's own. rigidbody belongs to the
    // other side too, and is null because the ground has none.
    EXPECT_EQ(log->lastCollision.otherCollider, crate->GetComponent<Collider2D>()) << tc.what;
    EXPECT_EQ(log->lastCollision.rigidbody, nullptr) << tc.what;
    // The pair is touching when the rule changes, so the existing contact has to be dropped and
    // not just new ones refused. The crate may be asleep by then and has to wake to fall.
    tc.ignore(ground, crate);
    Steps(30);
    // 30 steps are 0.6 s, in which free fall covers about 1.8 units from y = 1.
    EXPECT_LT(crate->transform()->position().y, 0.0f) << tc.what << ": passes through";
    EXPECT_EQ(log->collisionExit, 1) << tc.what;
  }
  // Layer 19 was set after the last reset, so it is still ignored. Crates against floor was set in
  // the middle case and must have gone with the reset that followed.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(floor, 19));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(floor, crates)) << "Reset clears the matrix";
}

// ---------------------------------------------------------------- triggers

TEST_F(Physics2DTest, BodyPassingATriggerEntersAndExitsOnce) {
  struct Case {
    const char* what;
    std::function<Collider2D*(GameObject*)> area;
  };
  const Case cases[] = {
      {"box", [](GameObject* g) {
         auto* b = g->AddComponent<BoxCollider2D>();
         b->SetSize({1, 2});
         return b;
       }},
      {"concave polygon", [](GameObject* g) {
         // A zig-zag band the walker crosses through several pieces.
         auto* p = g->AddComponent<PolygonCollider2D>();
         // The band is concave and is built from several convex pieces. The walker enters one
         // piece before it has left another, and must still count as a single pair with one enter
         // and one exit.
         p->SetPoints({{-2, -1}, {-1, 0.5f}, {0, -1}, {1, 0.5f}, {2, -1},
                       {2, 1}, {1, 1.5f}, {0, 1}, {-1, 1.5f}, {-2, 1}});
         return p;
       }},
  };
  for (const Case& tc : cases) {
    ResetEngine();
    auto* gate = GameObject::Create("Gate");
    Collider2D* area = tc.area(gate);
    area->SetIsTrigger(true);
    auto* gateLog = gate->AddComponent<ContactLog>();
    auto* walker = Circle("Walker", {-4, 0.4f}, 0.2f, false, RigidbodyType2D::Dynamic);
    auto* walkerLog = walker->AddComponent<ContactLog>();
    walker->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
    // 4 s at speed 2 take the walker from -4 to 4, past both areas.
    Steps(200);
    EXPECT_GT(walker->transform()->position().x, 3.0f) << tc.what << ": a trigger does not block";
    for (ContactLog* log : {gateLog, walkerLog}) {
      EXPECT_EQ(log->triggerEnter, 1) << tc.what;
      EXPECT_EQ(log->triggerExit, 1) << tc.what;
      EXPECT_GT(log->triggerStay, 10) << tc.what;
      // Three entries because ContactLog joins the run of stays. An enter or exit in the middle
      // would break the run and add more.
      ASSERT_EQ(log->log.size(), 3u) << tc.what;
      EXPECT_EQ(log->log[0].substr(0, 6), "enter:");
      EXPECT_EQ(log->log[1].substr(0, 5), "stay:");
      EXPECT_EQ(log->log[2].substr(0, 5), "exit:");
    }
    EXPECT_EQ(gateLog->log[0], "enter:Walker");
    EXPECT_EQ(walkerLog->log[0], "enter:Gate");
    EXPECT_EQ(gateLog->collisionEnter, 0);
  }
}

// Contact events skip objects with no component to call: whoever does listen still hears every
// event, on the collider's own object, on its body's object, or added while the contact lasts.
TEST_F(Physics2DTest, ContactsReachListenersWhereverTheySit) {
  // A walker whose collider sits on a child of its body, through a trigger gate, into a wall.
  auto* gate = Box("Gate", {0, 0}, {1, 4}, true);
  auto* wall = Box("Wall", {3, 0}, {0.5f, 4});
  auto* walker = GameObject::Create("Walker");
  walker->transform()->SetPosition({-3, 0, 0});
  walker->AddComponent<Rigidbody2D>()->SetVelocity({3, 0});
  auto* feet = GameObject::Create("Feet", walker->transform());
  feet->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
  auto* onBody = walker->AddComponent<ContactLog>();  // the body's object, not the collider's
  // 0.8 s at speed 3 bring the walker to x = -0.6. Its circle reaches -0.3, past the gate's edge
  // at -0.5.
  Steps(40);  // inside the gate
  ASSERT_EQ(onBody->triggerEnter, 1);
  auto* late = feet->AddComponent<ContactLog>();  // joins while the walker is in the gate
  auto* gateLate = gate->AddComponent<ContactLog>();
  // The walker leaves the gate and runs into the wall. The late listeners get no enter for a
  // contact that began before them, but do get its stays and its exit.
  Steps(200);
  EXPECT_GT(onBody->triggerStay, 5);
  EXPECT_EQ(onBody->triggerExit, 1);
  EXPECT_EQ(onBody->collisionEnter, 1) << "the wall, heard on the body's object";
  EXPECT_EQ(onBody->lastCollision.gameObject(), wall);
  EXPECT_EQ(late->triggerEnter, 0);
  EXPECT_GT(late->triggerStay, 0);
  EXPECT_EQ(late->triggerExit, 1);
  EXPECT_EQ(late->collisionEnter, 1);
  EXPECT_EQ(gateLate->triggerEnter, 0);
  EXPECT_GT(gateLate->triggerStay, 0);
  EXPECT_EQ(gateLate->triggerExit, 1);
  // One listener taken off while the contact lasts: the others still hear it.
  const int stays = onBody->triggerStay;
  Object::DestroyImmediate(late);
  // Puts the walker back in the gate for a new contact. Removing the listener on the child must
  // not mark the whole pair as unheard while the one on the body's object remains.
  walker->transform()->SetPosition({0, 0, 0});
  Steps(5);
  EXPECT_GT(onBody->triggerStay, stays);
}

TEST_F(Physics2DTest, TriggerPairsNeedADynamicSide) {
  struct Case {
    const char* what;
    std::optional<RigidbodyType2D> mover;
    bool moverTrigger;
    std::optional<RigidbodyType2D> area;
    int expectEnter;
  };
  // Box2D makes no contact between two bodies unless one is dynamic, and a collider without a
  // rigidbody sits on a static body. The last two rows fix that result as expected behaviour.
  const Case cases[] = {
      {"dynamic trigger vs static trigger", RigidbodyType2D::Dynamic, true, std::nullopt, 1},
      {"dynamic trigger vs dynamic trigger", RigidbodyType2D::Dynamic, true, RigidbodyType2D::Dynamic, 1},
      {"kinematic trigger vs dynamic trigger", RigidbodyType2D::Kinematic, true, RigidbodyType2D::Dynamic, 1},
      {"kinematic solid vs static trigger (no event in Box2D)", RigidbodyType2D::Kinematic, false, std::nullopt, 0},
      {"kinematic trigger vs static trigger (no event in Box2D)", RigidbodyType2D::Kinematic, true, std::nullopt, 0},
  };
  for (const Case& tc : cases) {
    ResetEngine();
    auto* area = Circle("Area", {0, 0}, 1.0f, true, tc.area);
    auto* areaLog = area->AddComponent<ContactLog>();
    auto* mover = Circle("Mover", {-3, 0}, 0.3f, tc.moverTrigger, tc.mover);
    mover->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
    // 2 s at speed 3 carry the mover from -3 to 3, right through the area of radius 1, so each
    // enter must be matched by an exit.
    Steps(100);
    EXPECT_EQ(areaLog->triggerEnter, tc.expectEnter) << tc.what;
    EXPECT_EQ(areaLog->triggerExit, tc.expectEnter) << tc.what;
  }
}

// Adds a listener to another object at its first trigger stay.
struct StayAdder : Component {
  ENG_COMPONENT(StayAdder)
  GameObject* target = nullptr;
  ContactLog** out = nullptr;
  void OnTriggerStay2D(Collider2D*) override {
    // out is tested first, so repeated stays add one listener in all. The pointer goes back to the
    // test through out.
    if (!*out) *out = target->AddComponent<ContactLog>();
  }
};

// A pair that has touched for a while with no one to hear its stays: a listener that comes to
// either side, or to the object of a body the collider comes under, hears the stays from the next
// step on, and one added by a stay callback hears the same step's stays of the pairs after it.
TEST_F(Physics2DTest, StaysReachListenersThatComeToASilentPair) {
  enum class Where { ColliderObject, OtherSide, NewBodyObject, FromAStayCallback };
  for (Where where : {Where::ColliderObject, Where::OtherSide, Where::NewBodyObject, Where::FromAStayCallback}) {
    SCOPED_TRACE(static_cast<int>(where));
    ResetEngine();
    // A dynamic trigger resting over a collider on a child of a plain object.
    auto* area = Circle("Area", {0, 0}, 1.0f, true, RigidbodyType2D::Dynamic);
    auto* holder = GameObject::Create("Holder");
    Circle("Feet", {0.2f, 0}, 0.3f, false, std::nullopt, holder->transform());
    auto* second = Circle("Second", {5, 0}, 0.3f, false, std::nullopt);
    Steps(5);
    // Second starts out of reach and is moved in after the first pair exists, which fixes the
    // order of the two pairs that the callback case relies on.
    second->transform()->SetPosition({-0.2f, 0, 0});  // its pair comes after the first one
    Steps(15);  // both touching, silent
    ContactLog* log = nullptr;
    ContactLog* spawned = nullptr;
    switch (where) {
      case Where::ColliderObject: log = holder->transform()->Find("Feet")->gameObject()->AddComponent<ContactLog>(); break;
      case Where::OtherSide: log = area->AddComponent<ContactLog>(); break;
      case Where::NewBodyObject:
        log = holder->AddComponent<ContactLog>();  // no body yet: nothing reaches it
        Steps(5);
        ASSERT_EQ(log->triggerStay, 0);
        // Feet has no body of its own and now comes under Holder's. Log, on Holder, becomes the
        // listener on the body's object without having been touched.
        holder->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        break;
      case Where::FromAStayCallback: {
        // The first pair's stay adds a listener on the second collider's object.
        auto* adder = holder->transform()->Find("Feet")->gameObject()->AddComponent<StayAdder>();
        adder->target = second;
        adder->out = &spawned;
        break;
      }
    }
    Steps(1);
    if (where == Where::FromAStayCallback) {
      ASSERT_NE(spawned, nullptr);
      // The first pair's callback adds the listener while stays are being handed out. The second
      // pair comes later in the same step, so its stay is already heard; three more steps make 4.
      EXPECT_EQ(spawned->triggerStay, 1) << "the second pair's stay of the same step";
      Steps(3);
      EXPECT_EQ(spawned->triggerStay, 4);
      continue;
    }
    Steps(3);
    // Four steps have run. At least 3 is asked for, since a contact rebuilt under the new body may
    // spend one of them on its enter.
    EXPECT_GE(log->triggerStay, 3);
    // Coming under a body builds the collider's shapes anew: the old contact ends there.
    if (where != Where::NewBodyObject) EXPECT_EQ(log->triggerExit, 0);
  }
}

// Stays go out while any component anywhere takes them: listeners that come and go elsewhere
// (removed, or destroyed with their object) leave the ones on a touching pair hearing every step.
TEST_F(Physics2DTest, StaysKeepComingWhileListenersElsewhereComeAndGo) {
  auto* area = Circle("Area", {0, 0}, 1.0f, true, RigidbodyType2D::Dynamic);
  Circle("Feet", {0.2f, 0}, 0.3f);
  auto* log = area->AddComponent<ContactLog>();
  Steps(3);
  int stays = log->triggerStay;
  EXPECT_GT(stays, 0);
  auto* elsewhere = GameObject::Create("Elsewhere");
  auto* other = elsewhere->AddComponent<ContactLog>();
  // Two listeners on one object let the next lines remove one by itself and the other together
  // with its object, two ways in which a count of listeners could go wrong.
  elsewhere->AddComponent<ContactLog>();
  Object::DestroyImmediate(other);  // one removed
  Steps(3);
  // Exactly one stay per step: losing one would mean the departure elsewhere had switched stays
  // off, if only for a moment.
  EXPECT_EQ(log->triggerStay, stays + 3);
  Object::DestroyImmediate(elsewhere);  // the other destroyed with its object
  Steps(3);
  EXPECT_EQ(log->triggerStay, stays + 6);
  Object::DestroyImmediate(log);  // the last one: nothing to hear, then one comes back
  Steps(3);
  log = area->AddComponent<ContactLog>();
  Steps(3);
  // The pair has touched all along, unheard for three steps. The new log starts at 0 and gets one
  // stay for each of its own three steps.
  EXPECT_EQ(log->triggerStay, 3);
}

// Sixty walkers in lanes cross twelve gates, staggered, so dozens of pairs touch at once and
// pairs begin and end in every order: each walker meets each gate exactly once, and what the
// colliders report as touching is what their shapes say wherever that is clear.
TEST_F(Physics2DTest, ManyPairsBeginAndEndInAnyOrder) {
  constexpr int kGates = 12, kWalkers = 60;
  constexpr float kGateHalf = 0.75f, kRadius = 0.3f;
  std::vector<GameObject*> gates, walkers;
  for (int g = 0; g < kGates; ++g) {
    gates.push_back(Box("Gate", {2.0f * static_cast<float>(g), 0}, {2 * kGateHalf, 200}, true));
    gates.back()->AddComponent<ContactLog>();
  }
  for (int w = 0; w < kWalkers; ++w) {
    // Lanes are 1 apart and the circles 0.6 across, so walkers do not meet each other. The 0.37
    // spacing does not fit the gates' 2, which spreads begins and ends over different steps.
    walkers.push_back(Circle("Walker", {-3.0f - 0.37f * static_cast<float>(w), static_cast<float>(w - kWalkers / 2)},
                             kRadius, false, RigidbodyType2D::Dynamic));
    walkers.back()->AddComponent<ContactLog>();
    walkers.back()->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
  }
  int clearChecks = 0;
  for (int step = 0; step < 900; ++step) {
    Steps(1);
    if (step % 7) continue;
    for (GameObject* w : walkers)
      for (GameObject* g : gates) {
        // Negative means overlap: a walker at x = 0.5 has a gap of 0.5 - 0.75 - 0.3 = -0.55 to the
        // gate at 0. Comparing x alone is enough because the gates are 200 high and reach across
        // all lanes.
        const float gap = std::fabs(w->transform()->position().x - g->transform()->position().x) - kGateHalf - kRadius;
        if (std::fabs(gap) < 0.1f) continue;  // at an edge: the step decides
        ++clearChecks;
        ASSERT_EQ(w->GetComponent<Collider2D>()->IsTouching(g->GetComponent<Collider2D>()), gap < 0)
            << "step " << step << " gap " << gap;
      }
  }
  // 129 sampled steps of 60 walkers and 12 gates make 92880 pairs. The bound makes sure that
  // skipping the edges has not emptied the test.
  EXPECT_GT(clearChecks, 50000);
  for (GameObject* w : walkers) {
    // 18 s at speed 3 are 54 units, and the last walker starts near -24.8, so it ends near 29. The
    // last gate, at 22, is cleared at about 23.05.
    EXPECT_GT(w->transform()->position().x, 2.0f * kGates) << "every walker passed every gate";
    EXPECT_EQ(w->GetComponent<ContactLog>()->triggerEnter, kGates);
    EXPECT_EQ(w->GetComponent<ContactLog>()->triggerExit, kGates);
  }
  for (GameObject* g : gates) {
    EXPECT_EQ(g->GetComponent<ContactLog>()->triggerEnter, kWalkers);
    EXPECT_EQ(g->GetComponent<ContactLog>()->triggerExit, kWalkers);
  }
}

TEST_F(Physics2DTest, TriggerToggleAtRunTimeChangesTheContactKind) {
  Physics2D::SetGravity({0, -10});
  auto* ground = Box("Ground", {0, 0}, {10, 1});
  auto* log = ground->AddComponent<ContactLog>();
  auto* ball = Circle("Ball", {0, 1}, 0.5f, false, RigidbodyType2D::Dynamic);
  Steps(30);
  EXPECT_EQ(log->collisionEnter, 1);
  EXPECT_EQ(log->lastCollision.rigidbody, ball->GetComponent<Rigidbody2D>());
  EXPECT_EQ(log->lastCollision.gameObject(), ball);
  EXPECT_TRUE(ground->GetComponent<Collider2D>()->IsTouching(ball->GetComponent<Collider2D>()));
  // The ball is resting on the ground at this point. The one contact has to end as a collision and
  // begin as a trigger, so both an exit and an enter are due although nothing moved.
  ground->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
  Steps(5);
  EXPECT_EQ(log->collisionExit, 1);
  EXPECT_EQ(log->triggerEnter, 1);
  Steps(30);
  // About 0.7 s of free fall from y = 1 covers some 2.4 units.
  EXPECT_LT(ball->transform()->position().y, -0.5f) << "the ground stopped blocking";
}

TEST_F(Physics2DTest, InactiveObjectsLeaveQueriesAndContacts) {
  // Two pooled maps at the origin: only the active one may be seen.
  auto* mapA = GameObject::Create("MapA");
  auto* mapB = GameObject::Create("MapB");
  auto* exitA = Circle("ExitA", {0, 0}, 1.0f, true, std::nullopt, mapA->transform());
  Circle("ExitB", {0, 0}, 1.0f, true, std::nullopt, mapB->transform());
  auto* exitLog = exitA->AddComponent<ContactLog>();
  mapB->SetActive(false);
  Collider2D* buf[4];
  ASSERT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 0.5f, buf), 1);
  EXPECT_EQ(buf[0]->gameObject(), exitA);

  auto* tourist = Circle("Tourist", {0, 0}, 0.2f, false, RigidbodyType2D::Dynamic);
  auto* touristRb = tourist->GetComponent<Rigidbody2D>();
  auto* touristLog = tourist->AddComponent<ContactLog>();
  Steps(2);
  EXPECT_EQ(exitLog->triggerEnter, 1);
  tourist->SetActive(false);
  // The body is kept and only disabled, so the same pointer can be used again when the object
  // comes back.
  EXPECT_FALSE(touristRb->body()->IsEnabled());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, Physics2D::kAllLayers), exitA->GetComponent<Collider2D>());
  // Checked before any step: deactivation takes effect in queries at once, while the exit is
  // reported by the steps that follow.
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 0.1f, buf), 1) << "the tourist left the world";
  Steps(2);
  EXPECT_EQ(exitLog->triggerExit, 1) << "the other side hears the exit";
  tourist->SetActive(true);
  EXPECT_TRUE(touristRb->body()->IsEnabled());
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 0.1f, buf), 2);
  Steps(2);
  EXPECT_EQ(exitLog->triggerEnter, 2);

  mapA->SetActive(false);
  mapB->SetActive(true);
  // The point is about 0.71 from the origin, outside the tourist's radius of 0.2 but inside both
  // exits, so the one hit can be checked by name.
  ASSERT_EQ(Physics2D::OverlapCircleNonAlloc({0.5f, 0.5f}, 0.1f, buf), 1);
  EXPECT_EQ(buf[0]->gameObject()->name(), "ExitB");
  Steps(1);
  EXPECT_EQ(exitLog->triggerExit, 1) << "an inactive object hears nothing";
  ASSERT_GE(touristLog->log.size(), 2u);
  // Leaving one map and entering the other fall in the same step, and the exit has to come first.
  EXPECT_EQ(touristLog->log[touristLog->log.size() - 2], "exit:ExitA") << "the active side still does";
  EXPECT_EQ(touristLog->log.back(), "enter:ExitB");

  const int bodies = PhysicsWorld2D::Get().bodyCount();
  Object::Destroy(tourist);
  // Destroy gives the body back at once, without waiting for the end of a frame.
  EXPECT_EQ(PhysicsWorld2D::Get().bodyCount(), bodies - 1);
  ResetEngine();
  EXPECT_EQ(PhysicsWorld2D::Get().bodyCount(), 0);
}

TEST_F(Physics2DTest, ChangesInsideContactCallbacksAreSafe) {
  struct Case {
    const char* what;
    std::function<void(ContactLog* gate, Collider2D* other)> react;
    bool walkerSurvives;
  };
  // Each reaction alters something the step still has in hand: the other side, its body alone, the
  // listener itself, or the list of bodies. The flag tells whether an object named Walker should
  // still exist.
  const Case cases[] = {
      {"Destroy other", [](ContactLog*, Collider2D* o) { Object::Destroy(o->gameObject()); }, false},
      {"DestroyImmediate other", [](ContactLog*, Collider2D* o) { Object::DestroyImmediate(o->gameObject()); }, false},
      {"DestroyImmediate its body only",
       [](ContactLog*, Collider2D* o) { Object::DestroyImmediate(o->attachedRigidbody()); }, true},
      {"DestroyImmediate self", [](ContactLog* g, Collider2D*) { Object::DestroyImmediate(g->gameObject()); }, true},
      {"deactivate other", [](ContactLog*, Collider2D* o) { o->gameObject()->SetActive(false); }, true},
      {"retype and resize other", [](ContactLog*, Collider2D* o) {
         o->attachedRigidbody()->SetBodyType(RigidbodyType2D::Kinematic);
         static_cast<CircleCollider2D*>(o)->SetRadius(0.4f);
       }, true},
      {"spawn a body",
       [](ContactLog*, Collider2D*) { Circle("Spawned", {20, 0}, 0.5f, false, RigidbodyType2D::Dynamic); }, true},
  };
  for (const Case& tc : cases) {
    ResetEngine();
    auto* gate = Box("Gate", {0, 0}, {1, 1}, true);
    auto* gateLog = gate->AddComponent<ContactLog>();
    gateLog->onTriggerEnter = [&](Collider2D* o) {
      // The callback runs while the world is handing out events, when bodies and shapes may not be
      // changed freely. Changes made now may have to be put off.
      EXPECT_TRUE(PhysicsWorld2D::Get().busy());
      tc.react(gateLog, o);
    };
    // Two walkers enter in the same step, so the callback runs while more events wait.
    for (auto [name, y] : {std::pair{"Walker", 0.2f}, std::pair{"Walker2", -0.2f}})
      Circle(name, {-1, y}, 0.2f, false, RigidbodyType2D::Dynamic)->GetComponent<Rigidbody2D>()->SetVelocity({4, 0});
    Steps(60);
    // FindAny also sees inactive objects, so the walker that was merely deactivated counts as
    // surviving.
    EXPECT_EQ(GameObject::FindAny("Walker") != nullptr, tc.walkerSurvives) << tc.what;
    // The flag must drop again whatever the callback destroyed, or later changes would go on being
    // put off.
    EXPECT_FALSE(PhysicsWorld2D::Get().busy());
    if (GameObject* s = GameObject::Find("Spawned")) {
      auto* rb = s->GetComponent<Rigidbody2D>();
      ASSERT_NE(rb->body(), nullptr) << tc.what << ": the deferred body exists after the step";
      EXPECT_NE(Physics2D::OverlapPoint({20, 0}), nullptr);
    }
  }
}

// ---------------------------------------------------------------- cost

TEST_F(Physics2DTest, StepsAndQueriesDoNotAllocateInSteadyState) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocation counting uses the sanitizer runtime's hooks";
#else
  // Static, so the hooks are installed once even if the test is repeated in one process.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
  ASSERT_TRUE(hooked);
  const int tourist = Layers::Define("Tourist");
  const uint32_t mask = 1u << tourist;
  auto* area = Box("Area", {0, 0}, {30, 30}, true);
  auto* areaCount = area->AddComponent<ContactCounter>();
  std::vector<Rigidbody2D*> bodies;
  for (int i = 0; i < 60; ++i) {
    // Rows of ten, 1 apart with radius 0.3, so no two touch at the start. All get the same push
    // and keep their spacing, which leaves the trigger contacts with the area as the only ones.
    auto* t = Circle("T", {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 3}, 0.3f, false,
                     RigidbodyType2D::Dynamic);
    t->SetLayer(tourist);
    t->AddComponent<ContactCounter>();
    bodies.push_back(t->GetComponent<Rigidbody2D>());
  }
  // Result buffers live outside the frame. The queries fill the caller's memory, so any allocation
  // counted comes from the engine or Box2D.
  std::array<Collider2D*, 2> two{};
  std::array<Collider2D*, 300> many{};
  std::array<RaycastHit2D, 16> casts{};
  auto& world = PhysicsWorld2D::Get();
  auto frame = [&] {
    for (auto* rb : bodies) rb->AddForce({0.5f, 0.1f});
    // Steps the physics world directly, which keeps the rest of the application's frame out of the
    // count.
    world.FixedStep(kDt);
    for (auto* rb : bodies) {
      Physics2D::OverlapCircleNonAlloc(rb->position(), 1.2f, two, mask);
      Physics2D::CircleCastNonAlloc(rb->position(), 0.3f, {1, 0}, 0, casts, mask);
    }
    Physics2D::OverlapCircleNonAlloc({0, 0}, 50, many, mask);
    Physics2D::CircleCastNonAlloc({-9, 0}, 0.5f, {1, 0}, 20, casts, mask);
    Physics2D::Raycast({-9, 0.1f}, {1, 0}, 20, mask);
    Physics2D::OverlapPoint({0, 0});
    Physics2D::PointPick({0, 0});
  };
  for (int i = 0; i < 5; ++i) frame();  // scratch buffers reach their working size
  const int before = areaCount->events;
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) frame();
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  // One stay per tourist and step. This also proves that callbacks did run during the count, so
  // the zero above was not reached by doing nothing.
  EXPECT_EQ(areaCount->events - before, 20 * 60) << "every tourist stays in the area each step";
#endif
}

// Between steps the world follows whatever code did to a transform chain: the body's own
// object, an ancestor moved, rotated or scaled, or a move to another parent.
TEST_F(Physics2DTest, BodiesAndShapesFollowTransformChainsChangedBetweenSteps) {
  struct Case {
    const char* what;
    std::function<void(GameObject* root, GameObject* mid, GameObject* body, GameObject* other)> change;
    Vec2 expected;    // where the body's shape then answers a point query
    float radius;     // and with what radius
  };
  const std::vector<Case> cases = {
      {"own position", [](auto*, auto*, GameObject* b, auto*) { b->transform()->SetPosition({5, 5, 0}); }, {5, 5}, 0.5f},
      {"root moved", [](GameObject* r, auto*, auto*, auto*) { r->transform()->SetLocalPosition({2, 0, 0}); }, {3, 0}, 0.5f},
      {"middle rotated", [](auto*, GameObject* m, auto*, auto*) { m->transform()->SetLocalRotationZ(90); }, {0, 1}, 0.5f},
      {"root scaled", [](GameObject* r, auto*, auto*, auto*) { r->transform()->SetLocalScale({2, 2, 1}); }, {2, 0}, 1.0f},
      {"new parent",
       [](auto*, auto*, GameObject* b, GameObject* o) {
         // With false the local pose is kept instead of the world one; the next line sets it
         // anyway. The expected place is (-4, 0) + (1, 1) = (-3, 1).
         b->transform()->SetParent(o->transform(), false);
         b->transform()->SetLocalPosition({1, 1, 0});
       },
       {-3, 1}, 0.5f},
      {"new parent, which then moves",
       [](auto*, auto*, GameObject* b, GameObject* o) {
         b->transform()->SetParent(o->transform(), false);
         b->transform()->SetLocalPosition({1, 1, 0});
         // A step in between lets the world settle under the new parent, so the move that follows
         // has to be noticed through that parent and not through the change of parent itself.
         Steps(1);
         o->transform()->SetPosition({-6, 0, 0});
       },
       {-5, 1}, 0.5f},
      {"moved while its collider was off",
       [](auto*, auto*, GameObject* b, auto*) {
         auto* collider = b->GetComponent<CircleCollider2D>();
         collider->SetEnabled(false);
         // Steps on both sides of the move, so the change falls wholly in the time when there is
         // no shape to update. Switching the collider on has to read the pose afresh.
         Steps(1);
         b->transform()->SetPosition({5, 5, 0});
         Steps(1);
         collider->SetEnabled(true);
       },
       {5, 5}, 0.5f},
      {"moved while inactive",
       [](auto*, auto*, GameObject* b, auto*) {
         b->SetActive(false);
         Steps(1);
         b->transform()->SetPosition({-2, 3, 0});
         Steps(1);
         b->SetActive(true);
       },
       {-2, 3}, 0.5f},
      {"moved next to a body moved and destroyed",
       [](auto*, GameObject* m, GameObject* b, auto*) {
         auto* gone = Circle("Gone", {8, 8}, 0.5f, false, RigidbodyType2D::Kinematic, m->transform());
         Steps(1);
         // Both siblings have moved and not been synced when one of them is destroyed. The update
         // waiting for the other must not be lost with it.
         gone->transform()->SetPosition({9, 9, 0});
         b->transform()->SetPosition({5, 5, 0});
         Object::DestroyImmediate(gone);
       },
       {5, 5}, 0.5f},
  };
  for (const auto& c : cases) {
    ResetEngine();
    auto* root = GameObject::Create("Root");
    auto* mid = GameObject::Create("Mid", root->transform());
    auto* other = GameObject::Create("Other");
    other->transform()->SetPosition({-4, 0, 0});
    auto* body = Circle("Body", {1, 0}, 0.5f, false, RigidbodyType2D::Kinematic, mid->transform());
    // Local (1, 0) under Mid is what the expected places come from: Root at 2 gives (3, 0), Mid
    // turned by 90 degrees gives (0, 1), Root scaled by 2 gives (2, 0) with a radius of 1.
    body->transform()->SetLocalPosition({1, 0, 0});
    Steps(3);  // settled: later steps check nothing but the clocks
    c.change(root, mid, body, other);
    Steps(2);
    Collider2D* buf[4] = {};
    // Probing at 95 % of the radius fails if the shape stayed too small. The probe just beyond 110
    // % fails if it grew too large, so both together pin down the scale.
    const Vec2 edge = c.expected + Vec2{c.radius * 0.95f, 0};
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(c.expected, 0.01f, buf), 1) << c.what;
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(edge, 0.01f, buf), 1) << c.what << ": radius";
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(c.expected + Vec2{c.radius * 1.1f + 0.02f, 0}, 0.01f, buf), 0)
        << c.what << ": not larger";
    // The body is checked as well as the shape, since a shape could be put in the right place on a
    // body left behind.
    const Vec2 p = body->GetComponent<Rigidbody2D>()->position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.what;
  }
}

}  // namespace

namespace {

// Bodies at rest fall asleep; whatever code then does near a sleeping body still reaches it.
TEST_F(Physics2DTest, SleepingBodiesWakeForWhatCodeDoesAroundThem) {
  struct Case {
    const char* what;
    // Acts on the sleeping tourist and a trigger area placed 3 to its right (no rigidbody).
    std::function<void(GameObject* tourist, GameObject* area)> act;
    int enters;  // trigger enters the area reports afterwards
  };
  // The area has no rigidbody, so its body is static, and Box2D does not update contacts of a
  // sleeping body with a static one. Each act therefore has to wake the tourist. Grown to 3.5 the
  // area reaches from x = 3 to -0.5, over the tourist at 0. The last row does nothing and shows
  // that the enters come from the acts.
  const std::vector<Case> cases = {
      {"the area moved onto it", [](auto*, GameObject* a) { a->transform()->SetPosition({0, 0, 0}); }, 1},
      {"the area grown over it", [](auto*, GameObject* a) { a->GetComponent<CircleCollider2D>()->SetRadius(3.5f); }, 1},
      {"the area enabled on it",
       [](auto*, GameObject* a) {
         a->SetActive(false);
         a->transform()->SetPosition({0, 0, 0});
         a->SetActive(true);
       },
       1},
      {"the tourist placed in the area",
       [](GameObject* t, auto*) { t->GetComponent<Rigidbody2D>()->SetPosition({3, 0}); }, 1},
      {"the tourist's transform moved into the area", [](GameObject* t, auto*) { t->transform()->SetPosition({3, 0, 0}); },
       1},
      {"nothing", [](auto*, auto*) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    auto* tourist = Circle("Tourist", {0, 0}, 0.3f, false, RigidbodyType2D::Dynamic);
    auto* area = Circle("Area", {3, 0}, 0.5f, true);
    auto* log = area->AddComponent<ContactLog>();
    Steps(100);  // two seconds at rest
    b2Body* body = nullptr;
    // Goes through Box2D's own list; the tourist's is the one dynamic body in this scene.
    for (b2Body* b = PhysicsWorld2D::Get().world()->GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_dynamicBody) body = b;
    ASSERT_NE(body, nullptr);
    // A precondition, not the point of the test: with an awake body the cases would pass without
    // any waking.
    ASSERT_FALSE(body->IsAwake()) << "a body at rest sleeps";
    c.act(tourist, area);
    Steps(2);
    EXPECT_EQ(log->triggerEnter, c.enters);
  }
}

}  // namespace
