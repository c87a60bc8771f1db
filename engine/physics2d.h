#pragma once
// 2D physics over Box2D 2.4: rigid bodies, colliders, triggers, layer filtering and queries.
//
// One physics step (PhysicsWorld2D::FixedStep, run by the frame loop after components' FixedUpdate):
//   1. bodies whose Transform was moved by code since the last step follow it; a collider whose
//      GameObject changed layer is refiltered, one whose scale, or pose relative to the
//      rigidbody's object carrying it, changed is reshaped;
//   2. forces added since the last step and MovePosition targets act for this step; the world steps;
//   3. dynamic and kinematic bodies write their position (and z rotation unless frozen) back; a
//      body asleep through the whole step writes nothing;
//   4. contact events reach every component of both objects (and of the rigidbody's object when it
//      is another one): Enter and Exit in the order they happened, then Stay for each trigger pair
//      already touching before this step. Objects inactive at delivery get nothing; an event whose
//      collider was destroyed is dropped. Disabled components are called too; only components
//      waiting to be destroyed are skipped.
// While the world steps or delivers events, creating, removing, enabling or retyping bodies and
// fixtures is deferred until the delivery ends (Box2D asserts on changes while it is locked).
//
// Bodies: a collider sits on the body of the Rigidbody2D on its object or nearest parent; without
// one it gets a static body of its own that follows its Transform. Geometry is given in the
// collider's local space and scaled by its Transform's lossy scale.
// Layers: a collider's layer is its GameObject's layer (category bit 1 << layer). Box2D's filter
// fields are 16 bits wide, so the layer matrix and ignored pairs live in our contact filter.
// Contacts need a dynamic body on at least one side (Box2D): a kinematic body passing a static
// trigger raises no events; make such a mover dynamic with gravity scale 0. Two triggers do meet
// when one of them is on a dynamic body.
// Sleeping: bodies at rest fall asleep (Box2D: once a body and every body in solid contact with
// it have rested for half a second); Box2D updates no contact between two bodies that are both
// asleep or static.
// Whatever code does that may change what a body touches wakes it: moving its Transform,
// SetPosition, reshaping, refiltering (a layer change or an ignore rule), enabling, a force, a
// torque or an impulse. A dynamic or kinematic body wakes itself; a static one (a Static rigidbody
// or a collider without one) wakes every body its shapes' bounding boxes overlap. So a trigger
// moved onto a resting body still reports.
// Queries see the world as of the last step plus changes made through this API; a Transform moved
// by code reaches its body at the next step, at Physics2D::SyncTransforms(), or before every query
// when Physics2D::autoSyncTransforms is set (off by default).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

class b2Body;
class b2Fixture;
class b2World;

namespace eng {

class Rigidbody2D;
class PhysicsImpl;
struct ColliderTag;

// What a component's collision callbacks receive, seen from the receiving object.
struct Collision2D {
  Collider2D* collider = nullptr;       // the other object's collider
  Collider2D* otherCollider = nullptr;  // the collider on the receiving object
  Rigidbody2D* rigidbody = nullptr;     // the other collider's rigidbody (null for a static collider)
  GameObject* gameObject() const;       // the other collider's object
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;         // where the ray or cast shape meets the collider
  Vec2 normal;        // surface normal at point, pointing back towards the caster
  float distance = 0; // travel along the direction until the hit (0 for a start inside)
  float fraction = 0; // distance / the query's distance
  Rigidbody2D* rigidbody = nullptr;
  explicit operator bool() const { return collider != nullptr; }
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
 public:
  ENG_COMPONENT(Rigidbody2D)
  // {"bodyType": "Dynamic"|"Kinematic"|"Static" (or 0/1/2), "mass", "linearDrag" (or "drag"),
  //  "angularDrag", "gravityScale", "freezeRotation", "simulated", "velocity": [x, y]}
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  std::string Describe() const override;

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D t);
  // Explicit mass: kept across type changes and collider changes (centre and inertia follow the shapes).
  float mass() const { return mass_; }
  void SetMass(float m);
  float linearDrag() const { return linear_drag_; }  // Box2D linear damping
  void SetLinearDrag(float d);
  float angularDrag() const { return angular_drag_; }
  void SetAngularDrag(float d);
  float gravityScale() const { return gravity_scale_; }  // 1 by default; the world's gravity is 0
  void SetGravityScale(float s);
  bool freezeRotation() const { return freeze_rotation_; }
  void SetFreezeRotation(bool f);
  // When false the body and its colliders leave the world, as when the object is inactive.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool s);

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  // Force: accumulates and acts during the next physics step only. Impulse: changes velocity now.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force) {
    if (type_ != RigidbodyType2D::Dynamic) return;
    if (mode == ForceMode2D::Force) {
      force_ += force;  // steering pushes every tourist's body many times a second: no call
      return;
    }
    AddImpulse(force);
  }
  void AddTorque(float torque);
  Vec2 accumulatedForce() const { return force_; }
  // Moves to the point during the next physics step (sweeping, so contacts see the move).
  void MovePosition(Vec2 position);
  Vec2 position() const;
  void SetPosition(Vec2 p);  // teleports the body and its Transform
  float rotation() const;    // degrees

  // Engine internals and tests.
  b2Body* body() const { return body_; }
  int attachedColliderCount() const { return static_cast<int>(colliders_.size()); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Rigidbody2D() override;

 private:
  friend class PhysicsImpl;
  friend class Collider2D;
  void AddImpulse(Vec2 impulse);

  // What the physics step and the steering read and write for every body, in one cache line.
  alignas(64) b2Body* body_ = nullptr;
  Transform* stepped_ = nullptr;  // its transform, kept from when it joins the world
  Vec2 force_;
  float torque_ = 0;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  Vec2 synced_pos_;
  float synced_rot_ = 0;
  bool has_move_ = false;
  bool slept_ = false;  // asleep when the current step began
  bool freeze_rotation_ = false;
  uint64_t synced_clock_ = 0;  // Transform::changeClock() when the pose above was last checked
  Vec2 move_target_;

  Vec2 saved_velocity_;
  float mass_ = 1;
  float linear_drag_ = 0;
  float angular_drag_ = 0.05f;
  float gravity_scale_ = 1;
  bool simulated_ = true;
  Vec2 velocity_;
  float angular_velocity_ = 0;  // degrees per second, while there is no body
  bool gone_ = false;  // OnDestroy ran; colliders no longer attach
  std::vector<Collider2D*> colliders_;
  int world_index_ = -1;
};

class Collider2D : public Component {
 public:
  enum class Kind { Circle, Box, Polygon, Edge };
  ~Collider2D() override;

  // Shared template fields: {"isTrigger": bool, "offset": [x, y]} ("enabled" is the template's own).
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  std::string Describe() const override;

  bool isTrigger() const { return is_trigger_; }
  void SetIsTrigger(bool t);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 o);
  // Whether a world point is inside, using the current pose of the Transform the body follows.
  // False while the collider is not in the world.
  bool OverlapPoint(Vec2 worldPoint) const;
  // The rigidbody on this object or the nearest parent (null: the collider is static).
  Rigidbody2D* attachedRigidbody() const;
  // Whether the two colliders are touching (contact reported and not yet ended).
  bool IsTouching(const Collider2D* other) const;
  uint32_t categoryBits() const;  // 1 << the GameObject's layer
  // Stable creation order: queries use it to break ties.
  uint64_t instanceId() const { return id_; }
  Kind kind() const { return kind_; }

  // Engine internals and tests.
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  b2Body* body() const;
  bool inWorld() const { return live_; }  // built into the world (possibly with no valid piece)

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

 protected:
  explicit Collider2D(Kind k);
  // Geometry changed: the fixtures take the new shape (in place when the piece count allows).
  void ShapeChanged();

 private:
  friend class PhysicsImpl;
  friend class Rigidbody2D;
  Kind kind_;
  uint64_t id_;
  bool is_trigger_ = false;
  Vec2 offset_;

  std::unique_ptr<ColliderTag> tag_;
  bool live_ = false;
  std::vector<b2Fixture*> fixtures_;
  b2Body* own_body_ = nullptr;         // static body when no rigidbody carries the collider
  Rigidbody2D* attached_ = nullptr;    // the rigidbody whose body holds the fixtures
  float local_centre_[2] = {0, 0};     // geometry centre in body space (query ordering)
  int synced_layer_ = 0;
  Vec3 synced_scale_{1, 1, 1};
  Vec2 synced_pos_;                    // own body: last pose taken from the Transform
  float synced_rot_ = 0;
  Vec2 synced_rel_pos_;                // on a parent's body: pose relative to that body
  float synced_rel_rot_ = 0;
  uint64_t synced_clock_ = 0;          // Transform::changeClock() when the values above were checked
  int world_index_ = -1;
  mutable uint64_t query_stamp_ = 0;
  mutable int query_slot_ = -1;
};

class CircleCollider2D : public Collider2D {
 public:
  ENG_COMPONENT(CircleCollider2D)
  CircleCollider2D() : Collider2D(Kind::Circle) {}
  // {"radius": 0.5, plus the shared fields}
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  float radius() const { return radius_; }
  void SetRadius(float r);  // takes effect at once; contacts carry on
  // Radius in world units: radius times the larger of the lossy scale's x and y.
  float worldRadius() const;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  ENG_COMPONENT(BoxCollider2D)
  BoxCollider2D() : Collider2D(Kind::Box) {}
  // {"size": [1, 1], plus the shared fields}
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);

 private:
  Vec2 size_{1, 1};
};

// Outlines may be concave; each is split into convex pieces (ear clipping, then merging). Paths
// are separate solid areas (holes are not supported).
class PolygonCollider2D : public Collider2D {
 public:
  ENG_COMPONENT(PolygonCollider2D)
  PolygonCollider2D() : Collider2D(Kind::Polygon) {}
  // {"points": [[x, y], ...]} or {"paths": [[[x, y], ...], ...]}, plus the shared fields
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  const std::vector<Vec2>& points() const;  // the first path
  void SetPoints(std::vector<Vec2> pts);    // replaces all paths with one
  int pathCount() const { return static_cast<int>(paths_.size()); }
  const std::vector<Vec2>& GetPath(int index) const;
  void SetPath(int index, std::vector<Vec2> pts);  // grows the path list when needed
  int pieceCount() const { return static_cast<int>(fixtures().size()); }

 private:
  std::vector<std::vector<Vec2>> paths_;
};

// The first path of the object's own polygon collider in world space (out cleared first); false
// without one. The cameras read their borders' shapes through it.
bool PolygonWorldPoints(const GameObject* go, std::vector<Vec2>& out);

// An open chain of two-sided segments.
class EdgeCollider2D : public Collider2D {
 public:
  ENG_COMPONENT(EdgeCollider2D)
  EdgeCollider2D() : Collider2D(Kind::Edge) {}
  // {"points": [[x, y], ...], plus the shared fields}
  void Load(const nlohmann::json& j, LoadContext& ctx) override;
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> pts);

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

// World queries and settings. Every NonAlloc query writes at most results.size() hits and returns
// their count; it allocates nothing in steady state. Hit order is deterministic: nearest first
// (distance from the query centre to the collider's geometry centre; for casts and rays the
// travel distance), ties by instanceId. Triggers count unless queriesHitTriggers is false.
class Physics2D {
 public:
  static constexpr uint32_t kAllLayers = ~0u;
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"

  static inline bool queriesHitTriggers = true;
  static inline bool queriesStartInColliders = true;  // a ray starting inside a collider hits it at 0
  static inline bool autoSyncTransforms = false;
  // Solver passes per step; the project's settings choose them (back to 8 and 3 on a reset).
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;
  // Moves every body to its Transform now (what each step does first).
  static void SyncTransforms();

  static Vec2 gravity();
  static void SetGravity(Vec2 g);

  // Layer collision matrix (all pairs collide by default); takes effect on touching pairs too.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // Per pair of colliders, until either is destroyed; refilters pairs already touching.
  static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);

  // Colliders overlapping a circle: broad phase, then Box2D's exact overlap test.
  static int OverlapCircleNonAlloc(Vec2 centre, float radius, std::span<Collider2D*> results,
                                   uint32_t layerMask = kAllLayers);
  static Collider2D* OverlapCircle(Vec2 centre, float radius, uint32_t layerMask = kAllLayers);
  // A circle swept along direction for distance; distance 0 is the overlap test (hits at fraction 0).
  // Colliders the circle overlaps at the start are hits at distance 0.
  static int CircleCastNonAlloc(Vec2 origin, float radius, Vec2 direction, float distance,
                                std::span<RaycastHit2D> results, uint32_t layerMask = kAllLayers);
  static RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                 uint32_t layerMask = kAllLayers);
  static Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers);
  static int OverlapPointNonAlloc(Vec2 point, std::span<Collider2D*> results, uint32_t layerMask = kAllLayers);
  // The closest hit along the ray (direction need not be unit length).
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                              float distance = std::numeric_limits<float>::infinity(),
                              uint32_t layerMask = kAllLayers);
  static int RaycastNonAlloc(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                             uint32_t layerMask = kAllLayers);
  // The topmost collider at a world point (pointer picking): the smallest Transform z (nearest a
  // camera looking along +z) wins, then the object later in scene order (drawn over the earlier),
  // then the later collider on one object. Syncs transforms first.
  static Collider2D* PointPick(Vec2 worldPoint, uint32_t layerMask = kDefaultRaycastLayers);
  static GameObject* PickGameObject(Vec2 worldPoint, uint32_t layerMask = kDefaultRaycastLayers);
};

// The physics world as a frame-loop module (order 100). Registers itself on first use.
class PhysicsWorld2D final : public FrameSystem {
 public:
  static PhysicsWorld2D& Get();

  int Order() const override { return 100; }
  void FixedStep(float dt) override;
  // Destroys the world state: bodies, contacts, pending events, ignore lists, layer matrix,
  // gravity and the query settings go back to their defaults.
  void Reset() override;

  void SetGravity(Vec2 g);
  Vec2 gravity() const;

  // Tests and diagnostics.
  b2World* world() const;
  int bodyCount() const;
  int64_t stepCount() const;
  // True while the world steps or delivers events (changes to bodies are deferred).
  bool busy() const;

  PhysicsImpl& impl() { return *impl_; }

  // Benchmarks: called with the Box2D world right before it steps, once the step's syncs, forces
  // and moves have reached its bodies (a recorder sees exactly what the world is given).
  static inline std::function<void(b2World&, float dt)> beforeWorldStep;

 private:
  PhysicsWorld2D();
  std::unique_ptr<PhysicsImpl> impl_;
};

// Registers the physics components with the component registry.
void RegisterPhysicsComponents();

}  // namespace eng
