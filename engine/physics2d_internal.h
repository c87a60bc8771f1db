#pragma once
// What the physics2d_*.cpp files share: the world's state (PhysicsImpl) and the small conversions
// between our types and Box2D's. Nothing outside engine/physics2d_*.cpp includes this.
//
// The world is split by concept, each part's PhysicsImpl members in its own file:
//   physics2d_world.cpp     the world, registration, deferred changes, transform sync and the step
//   physics2d_body.cpp      Rigidbody2D and the b2Body behind it
//   physics2d_collider.cpp  Collider2D and its shapes, the fixtures built from them
//   physics2d_contacts.cpp  contact filtering, touching pairs and event delivery
//   physics2d_query.cpp     overlap, cast and ray queries, pointer picking
#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics2d.h"

namespace eng {

// Fixture user data: which collider a fixture belongs to. Outlives its collider while the
// collider's fixtures wait for a deferred destroy (collider is then null, id still names the pair).
struct ColliderTag {
  Collider2D* collider = nullptr;
  uint64_t id = 0;
};

namespace physics2d_detail {

constexpr float kRad2Deg = 180.0f / mathf::kPi;

// The last instance id handed to a collider; a world reset starts again from 0.
extern uint64_t g_next_collider_id;

inline b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
inline ColliderTag* TagOf(const b2Fixture* f) {
  return reinterpret_cast<ColliderTag*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline Collider2D* ColliderOf(const b2Fixture* f) {
  ColliderTag* t = TagOf(f);
  return t ? t->collider : nullptr;
}
// Unordered pair of instance ids as (low, high).
inline std::pair<uint64_t, uint64_t> PairKey(uint64_t x, uint64_t y) {
  return x < y ? std::pair(x, y) : std::pair(y, x);
}
inline int ClampLayer(int l) { return (l >= 0 && l < 32) ? l : 0; }
inline uint32_t LayerBit(int l) { return 1u << ClampLayer(l); }

struct Pose {
  Vec2 p;
  float rot = 0;  // degrees
};
inline Pose WorldPose(const Transform* t) { return {t->position().xy(), t->rotationZ()}; }
inline Vec2 InvRotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  const float r = -degrees * mathf::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// One piece of a collider's geometry in body space.
struct ShapeDef {
  enum Type { Circle, Polygon, Edge } type = Circle;
  b2Vec2 v[b2_maxPolygonVertices];
  int count = 0;
  float radius = 0;
};

}  // namespace physics2d_detail

class PhysicsImpl final : public b2ContactListener, public b2ContactFilter {
 public:
  using Pose = physics2d_detail::Pose;
  using ShapeDef = physics2d_detail::ShapeDef;

  struct Pair {
    uint64_t lo = 0, hi = 0;
    Ref<Collider2D> a, b;  // a has id lo
    int touching = 0;      // fixture contacts touching (a concave polygon has several pieces)
    bool trigger = false;
    int64_t enter_step = 0;
    // detail::g_contact_receiver_changes when neither side was found to take a stay: while the
    // count stands, the stay loop passes the pair without reading either collider.
    uint64_t no_stay_as_of = ~uint64_t{0};
  };
  enum class EventKind : uint8_t { Enter, Exit, Stay };
  struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider2D> a, b;
  };
  struct Pending {
    Ref<Component> c;
    bool body;
  };
  struct Orphans {
    std::vector<b2Fixture*> fixtures;
    b2Body* body = nullptr;  // a collider's own body: destroying it takes the fixtures
    std::unique_ptr<ColliderTag> tag;
    Ref<Rigidbody2D> rb;     // mass to re-apply once the fixtures are gone
  };
  struct Hit {
    Collider2D* c;
    float key;
    uint64_t id;
    bool operator<(const Hit& o) const { return key != o.key ? key < o.key : id < o.id; }
  };

  std::unique_ptr<b2World> world;
  Vec2 gravity;
  std::vector<Rigidbody2D*> bodies;   // rigidbodies that have a b2Body
  std::vector<Collider2D*> colliders; // colliders seen by the world (first enable to destroy)
  std::array<uint32_t, 32> layer_matrix{};
  std::vector<std::pair<uint64_t, uint64_t>> ignored;  // sorted (lo, hi) instance ids
  std::vector<Pair> pairs;
  // Where each pair sits in `pairs`, by its ids (open addressing; -1 free, -2 freed): a contact's
  // begin or end finds its pair without a scan. Grows with the pairs, so a step does not allocate.
  std::vector<int32_t> pair_slots;
  size_t pair_slots_taken = 0;  // live and freed
  std::vector<Event> events, delivering_events;
  int64_t step = 0;
  uint64_t synced_layer_changes = ~uint64_t{0};  // detail::g_layer_changes at the last sync
  bool delivering = false;
  bool quiet = false;  // teardown: no contact bookkeeping

  std::vector<Pending> pending;
  std::vector<Orphans> orphans;
  std::vector<b2Body*> doomed_bodies;

  std::vector<Hit> hits;
  std::vector<RaycastHit2D> casts;
  uint64_t query_stamp = 0;
  std::vector<ShapeDef> shapes;
  std::vector<std::vector<Vec2>> pieces;
  std::vector<Vec2> path_scratch;
  std::vector<Transform*> changed_scratch;
  std::vector<int> body_scratch, collider_scratch;

  // ---------------------------------------------------------------- world (physics2d_world.cpp)

  PhysicsImpl();
  void NewWorld();
  bool Busy() const { return delivering || world->IsLocked(); }
  // A moving body wakes itself; a static one wakes every body its shapes' boxes overlap.
  void WakeAround(b2Body* b);

  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  void Register(Rigidbody2D* rb);
  void Unregister(Rigidbody2D* rb);

  // Changes to Box2D while it is locked or events are delivered wait for FlushPending.
  void RequestRefresh(Rigidbody2D* rb);
  void RequestRefresh(Collider2D* c);
  void FlushPending();

  // Bodies and colliders' own static bodies follow their Transform; a collider is refiltered after a
  // layer change and reshaped after a change of scale or of its pose relative to its body.
  void SyncBody(Rigidbody2D* rb);
  // Bodies, colliders, their Box2D bodies and objects lie all over the heap. The scans over them
  // ask for the entry eight ahead, and for the Box2D body and object of the one four ahead (whose
  // own record was asked for four entries ago). Only a hint: it reads nothing not yet asked for.
  static void Ahead(const std::vector<Rigidbody2D*>& v, size_t i);
  static void Ahead(const std::vector<Collider2D*>& v, size_t i);
  void SyncCollider(Collider2D* c, bool layersMoved);
  // Every body and collider after a change above them or of a layer, else those on the
  // transforms changed since the last sync.
  void SyncAll();
  void Step(float dt);
  void Reset();
  // Quiet removal for a component going without OnDestroy (program exit).
  void Forget(Collider2D* c);
  void Forget(Rigidbody2D* rb);

  // ---------------------------------------------------------------- bodies (physics2d_body.cpp)

  static bool Dying(const Component* c) {
    return c->destroyPending() || !c->gameObject() || c->gameObject()->destroyPending();
  }
  // The nearest rigidbody on the collider's object or above; withBody: only one that has its body.
  static Rigidbody2D* Resolve(const Collider2D* c, bool withBody);
  void ApplyMass(Rigidbody2D* rb);
  void CreateBody(Rigidbody2D* rb);
  void RefreshBody(Rigidbody2D* rb);
  void DestroyRigidbody(Rigidbody2D* rb);

  // ---------------------------------------------------------------- colliders (physics2d_collider.cpp)

  Pose OwnerPose(const Collider2D* c, const Rigidbody2D* rb) const;
  void MakeShapes(Collider2D* c, Pose pose, std::vector<ShapeDef>& out);
  static void Assign(const ShapeDef& d, b2CircleShape& circle, b2PolygonShape& poly, b2EdgeShape& edge);
  void CacheSyncState(Collider2D* c, Rigidbody2D* rb);
  void Build(Collider2D* c, Rigidbody2D* rb);
  void RemoveFixtures(Collider2D* c);
  void RefreshCollider(Collider2D* c);
  // New geometry for a collider in the world: in place when the pieces line up (contacts carry
  // on), else a rebuild.
  void Reshape(Collider2D* c);
  void DestroyCollider(Collider2D* c);

  // ---------------------------------------------------------------- contacts (physics2d_contacts.cpp)

  bool IsIgnored(uint64_t a, uint64_t b) const;
  void RemoveIgnores(uint64_t id);
  void Refilter(Collider2D* c);
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;

  Pair* FindPair(uint64_t x, uint64_t y);
  size_t PairSlot(uint64_t lo, uint64_t hi) const;  // the slot of (lo, hi), or the free one where it would go
  void IndexPair(int32_t index);                    // pairs[index] was just added
  void RemovePair(Pair* p);                         // drops it; the last pair takes its place
  void ClearPairs();
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  static void Send(EventKind kind, bool trigger, const Ref<Collider2D>& self, const Ref<Collider2D>& other);
  static bool Receives(const Collider2D* c, Component::Contact k);
  void Deliver();

  // ---------------------------------------------------------------- queries (physics2d_query.cpp)

  void PrepareQuery();
  // The collider a query may report for this fixture, or null.
  static Collider2D* Accept(const b2Fixture* f, uint32_t mask);
  static b2Vec2 CentreOf(const Collider2D* c, const b2Fixture* f);
  int EmitColliders(std::span<Collider2D*> results);
  void CollectCircle(Vec2 centre, float radius, uint32_t mask);
  void CollectPoint(Vec2 point, uint32_t mask);
  // Keeps the nearest hit per collider (a polygon has several pieces).
  void AddCast(const RaycastHit2D& h, uint64_t stamp);
  int EmitCasts(std::span<RaycastHit2D> results);
  RaycastHit2D StartHit(Collider2D* c, const b2Fixture* f, int32 child, b2Vec2 centre, Vec2 dir) const;
  void CollectCircleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t mask);
  void CollectRay(Vec2 origin, Vec2 direction, float distance, uint32_t mask, bool closestOnly);
};

namespace physics2d_detail {
// The world every component and query works on.
inline PhysicsImpl& W() { return PhysicsWorld2D::Get().impl(); }
}  // namespace physics2d_detail

}  // namespace eng
