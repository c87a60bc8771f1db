/*
 * Mirrors scene rigidbodies and colliders into a Box2D world, reports their contacts and answers
 * overlap and ray queries. Component setters and lifecycle callbacks store their values and ask
 * PhysicsImpl to create, rebuild or drop bodies and fixtures; requests that would change Box2D
 * while it steps or while callbacks run are queued. A step flushes that queue, copies changed
 * transforms into Box2D, applies forces, steps, writes poses back and delivers the contact events
 * gathered meanwhile. Queries collect into scratch vectors of the single PhysicsImpl, sort them
 * and copy out what fits. Fixtures hold raw pointers to collider tags, so tags must outlive
 * fixtures.
 */
#include "engine/physics2d.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/physics2d_geometry.h"
#include "engine/serialize.h"

// Box2D reads the wall clock several times per island and step only to fill its profile, which
// nothing here reads; with a crowd of separate bodies that was a sixth of a step. The library's
// own calls resolve to these.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
// With a constant zero the timings in the world's step profile come out as zero as well.
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace eng {

// Fixture user data: which collider a fixture belongs to. Outlives its collider while the
// collider's fixtures wait for a deferred destroy (collider is then null, id still names the pair).
struct ColliderTag {
  Collider2D* collider = nullptr;
  // Kept apart from the pointer so that EndContact can still find the pair once collider has been
  // nulled.
  uint64_t id = 0;
};

namespace {

constexpr float kRad2Deg = 180.0f / mathf::kPi;
// Finite ceiling for cast lengths: a caller may pass infinity, and origin + dir * travel still
// gives Box2D a finite end point.
constexpr float kMaxRayLength = 1e6f;
// Incremented before use by the Collider2D constructor, so the first id is 1 and ids follow
// creation order. They break ties in query results and order the two sides of a pair.
uint64_t g_next_collider_id = 0;

b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
// The const_cast is needed for the accessor alone; the fixture is not modified.
ColliderTag* TagOf(const b2Fixture* f) {
  return reinterpret_cast<ColliderTag*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
// Null means either no tag or a collider destroyed while its fixtures wait for removal. Callers
// treat both as a fixture to be ignored.
Collider2D* ColliderOf(const b2Fixture* f) {
  ColliderTag* t = TagOf(f);
  return t ? t->collider : nullptr;
}
// Unordered pair of instance ids as (low, high).
std::pair<uint64_t, uint64_t> PairKey(uint64_t x, uint64_t y) { return x < y ? std::pair(x, y) : std::pair(y, x); }
// Out-of-range layers go to 0, not to the nearest valid layer: 40 and -1 both give 0. This keeps
// the shifts and the layer_matrix indexing defined.
int ClampLayer(int l) { return (l >= 0 && l < 32) ? l : 0; }
uint32_t LayerBit(int l) { return 1u << ClampLayer(l); }

struct Pose {
  Vec2 p;
  float rot = 0;  // degrees
};
Pose WorldPose(const Transform* t) { return {t->position().xy(), t->rotationZ()}; }
// Turns a world-space offset into the frame of something rotated by degrees. For v = (0, 1) and 90
// degrees, c is 0 and s is -1, which gives (1, 0). The early return merely saves the trigonometry.
Vec2 InvRotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  const float r = -degrees * mathf::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// One piece of a collider's geometry in body space.
struct ShapeDef {
  enum Type { Circle, Polygon, Edge } type = Circle;
  // A circle uses v[0] as its centre, an edge v[0] and v[1] as its ends, a polygon the first count
  // entries.
  b2Vec2 v[b2_maxPolygonVertices];
  int count = 0;
  float radius = 0;
};

// What b2PolygonShape::Set accepts without its (enabled) degenerate-polygon asserts: weld as it
// does (points closer than half the linear slop merge), then require a real area.
bool ValidPolygon(const b2Vec2* v, int n) {
  // The upper bound also keeps the kept array below from overflowing.
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  const float weld = 0.5f * b2_linearSlop;
  b2Vec2 kept[b2_maxPolygonVertices];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    bool dup = false;
    // Compares with the points already kept, so the first of a close group survives. With Box2D's
    // default slop of 0.005, points nearer than 0.0025 merge.
    for (int j = 0; j < m && !dup; ++j) dup = b2DistanceSquared(v[i], kept[j]) < weld * weld;
    if (!dup) kept[m++] = v[i];
  }
  if (m < 3) return false;
  // Shoelace sum: twice the signed area, so the fabs below accepts either winding. A right
  // triangle with legs of 0.004 survives the weld but has area 8e-6 and is refused.
  float area2 = 0;
  for (int i = 0; i < m; ++i) area2 += b2Cross(kept[i], kept[(i + 1) % m]);
  return std::fabs(area2) * 0.5f > 1e-5f;
}

// Depth-first scene order: true when a comes before b (a parent before its children).
int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}
bool SceneBefore(const Transform* a, const Transform* b) {
  if (a == b) return false;
  int da = Depth(a), db = Depth(b);
  const Transform* ua = a;
  const Transform* ub = b;
  // Lift the deeper of the two to the other's level; at most one of these loops runs.
  for (; da > db; --da) ua = ua->parent();
  for (; db > da; --db) ub = ub->parent();
  if (ua == ub) return ua == a;  // one contains the other: the ancestor comes first
  // Climb in step until the two are siblings. Two roots both have a null parent, which also ends
  // the loop, and are then compared by their sibling index.
  while (ua->parent() != ub->parent()) {
    ua = ua->parent();
    ub = ub->parent();
  }
  return ua->GetSiblingIndex() < ub->GetSiblingIndex();
}

}  // namespace

// ---------------------------------------------------------------- the world

class PhysicsImpl final : public b2ContactListener, public b2ContactFilter {
 public:
  // One record per two colliders, however many fixtures they have. It is in pairs from the first
  // fixture contact until touching falls back to 0.
  struct Pair {
    uint64_t lo = 0, hi = 0;
    Ref<Collider2D> a, b;  // a has id lo
    int touching = 0;      // fixture contacts touching (a concave polygon has several pieces)
    bool trigger = false;
    // Deliver sends Stay just to pairs from an earlier step: a trigger pair entered in step 7 gets
    // Enter then and its first Stay in step 8.
    int64_t enter_step = 0;
  };
  enum class EventKind : uint8_t { Enter, Exit, Stay };
  // Holds Refs because a callback may destroy either collider before the rest of the events are
  // sent; Send then finds null and drops the event.
  struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider2D> a, b;
  };
  // Records who needs a refresh, not what changed: the refresh reads the component's state at
  // flush time, so a repeated request just refreshes again. The body flag decides which type
  // FlushPending casts c to.
  struct Pending {
    Ref<Component> c;
    bool body;
  };
  // What a collider leaves in Box2D when it is destroyed while the world is busy. DestroyRigidbody
  // also parks entries with nothing but a tag, to keep it alive until the doomed body is gone.
  struct Orphans {
    std::vector<b2Fixture*> fixtures;
    b2Body* body = nullptr;  // a collider's own body: destroying it takes the fixtures
    std::unique_ptr<ColliderTag> tag;
    Ref<Rigidbody2D> rb;     // mass to re-apply once the fixtures are gone
  };
  // The key is the squared distance from the query point to the collider's centre. Equal keys fall
  // back to the id, which keeps the result order repeatable.
  struct Hit {
    Collider2D* c;
    float key;
    uint64_t id;
    bool operator<(const Hit& o) const { return key != o.key ? key < o.key : id < o.id; }
  };

  std::unique_ptr<b2World> world;
  // NewWorld hands this to the b2World it creates, so SetGravity has to write both this copy and
  // the live world.
  Vec2 gravity;
  std::vector<Rigidbody2D*> bodies;   // rigidbodies that have a b2Body
  std::vector<Collider2D*> colliders; // colliders seen by the world (first enable to destroy)
  // Bit j of row i is set while layers i and j collide. IgnoreLayerCollision edits both rows, so
  // the table stays symmetric and readers need to look at one row.
  std::array<uint32_t, 32> layer_matrix{};
  std::vector<std::pair<uint64_t, uint64_t>> ignored;  // sorted (lo, hi) instance ids
  std::vector<Pair> pairs;
  // Contact callbacks append to events; Deliver swaps it with delivering_events and walks that.
  // Exits raised by the flush after delivery land in events again and go out with the next step.
  std::vector<Event> events, delivering_events;
  int64_t step = 0;
  bool delivering = false;
  bool quiet = false;  // teardown: no contact bookkeeping

  // The three queues below fill while Busy() and are emptied by FlushPending.
  std::vector<Pending> pending;
  std::vector<Orphans> orphans;
  std::vector<b2Body*> doomed_bodies;

  // Scratch shared by the queries. Its contents last until the next query clears it, so a query
  // must be emitted before another starts.
  std::vector<Hit> hits;
  std::vector<RaycastHit2D> casts;
  // Each collect takes a fresh number and marks the colliders it records with it, so a collider
  // with several fixtures is recorded once and no marks need clearing. Reset leaves it running, so
  // an old mark cannot match a later stamp.
  uint64_t query_stamp = 0;
  std::vector<ShapeDef> shapes;
  std::vector<std::vector<Vec2>> pieces;
  std::vector<Vec2> path_scratch;

  PhysicsImpl() {
    events.reserve(256);
    delivering_events.reserve(256);
    pairs.reserve(256);
    hits.reserve(512);
    casts.reserve(512);
    shapes.reserve(16);
    NewWorld();
  }

  void NewWorld() {
    // Assigning also destroys the previous world, if there is one. Listener and filter belong to
    // the world object and must be set again on the new one.
    world = std::make_unique<b2World>(B(gravity));
    world->SetContactListener(this);
    world->SetContactFilter(this);
    // Bodies at rest sleep, as the platform's do. Box2D updates no contact between two bodies
    // that are not awake, so whatever code moves, reshapes, refilters or enables wakes what it
    // may now touch (WakeAround).
    world->SetAllowSleeping(true);
    // Discrete collision, as the platform's bodies have by default; nothing here moves fast
    // enough to pass through a collider within one step.
    world->SetContinuousPhysics(false);
    // With all bits set, layers collide with each other and themselves until IgnoreLayerCollision
    // clears a bit.
    layer_matrix.fill(~0u);
  }

  // IsLocked covers Box2D's own step. The delivering flag covers user callbacks, when the world is
  // unlocked but pairs and attachments must hold still for the loops in Deliver.
  bool Busy() const { return delivering || world->IsLocked(); }

  // A moving body wakes itself; a static one wakes every body its shapes' boxes overlap.
  void WakeAround(b2Body* b) {
    // A disabled body takes part in no contact, so there is nothing to wake.
    if (!b || !b->IsEnabled()) return;
    if (b->GetType() != b2_staticBody) {
      b->SetAwake(true);
      return;
    }
    struct Waker final : b2QueryCallback {
      b2Body* self;
      bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody() != self) f->GetBody()->SetAwake(true);
        return true;
      }
    } waker;
    waker.self = b;
    // Uses the boxes stored with the fixtures, so callers must move or reshape the body first and
    // wake afterwards.
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world->QueryAABB(&waker, f->GetAABB(i));
  }

  // ---------------------------------------------------------------- registration

  void Register(Collider2D* c) {
    // The tag lives on the heap because fixtures keep its address as user data. It is made at the
    // first registration and reused by later rebuilds.
    if (!c->tag_) {
      c->tag_ = std::make_unique<ColliderTag>();
      c->tag_->collider = c;
      c->tag_->id = c->id_;
    }
    // The index doubles as the registered flag (-1 means no), so registering twice adds nothing.
    if (c->world_index_ >= 0) return;
    c->world_index_ = static_cast<int>(colliders.size());
    colliders.push_back(c);
  }
  void Unregister(Collider2D* c) {
    if (c->world_index_ < 0) return;
    const int i = c->world_index_;
    // Constant-time removal: the last collider takes the freed slot and learns its new index. If c
    // is itself the last, that assignment hits c, which is why its index is set to -1 afterwards
    // and not before.
    colliders[i] = colliders.back();
    colliders[i]->world_index_ = i;
    colliders.pop_back();
    c->world_index_ = -1;
  }
  void Register(Rigidbody2D* rb) {
    if (rb->world_index_ >= 0) return;
    rb->world_index_ = static_cast<int>(bodies.size());
    bodies.push_back(rb);
  }
  void Unregister(Rigidbody2D* rb) {
    if (rb->world_index_ < 0) return;
    const int i = rb->world_index_;
    // Same swap with the last entry as for colliders, so the order of bodies may change whenever
    // one leaves.
    bodies[i] = bodies.back();
    bodies[i]->world_index_ = i;
    bodies.pop_back();
    rb->world_index_ = -1;
  }

  // ---------------------------------------------------------------- bodies

  static bool Dying(const Component* c) {
    // A component counts as dying when it or its object is marked for destruction, even though
    // both may still be reachable.
    return c->destroyPending() || !c->gameObject() || c->gameObject()->destroyPending();
  }

  // The nearest rigidbody on the collider's object or above; withBody: only one that has its body.
  static Rigidbody2D* Resolve(const Collider2D* c, bool withBody) {
    for (const Transform* t = c->transform(); t; t = t->parent()) {
      auto* rb = t->gameObject()->GetComponent<Rigidbody2D>();
      // A rigidbody on its way out is passed over, so its colliders attach to the next one further
      // up.
      if (!rb || Dying(rb) || rb->gone_) continue;
      // The search stops here instead of going on: a collider belongs to its nearest rigidbody.
      // Until that one has a body the collider gets a static body of its own, and RefreshBody
      // moves it over later.
      if (withBody && !rb->body_) return nullptr;
      return rb;
    }
    return nullptr;
  }

  void ApplyMass(Rigidbody2D* rb) {
    b2Body* b = rb->body_;
    // Box2D keeps mass for dynamic bodies alone, so callers may call this without checking the
    // type.
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();  // centre and inertia from the shapes (density 1)
    b2MassData shape;
    b->GetMassData(&shape);
    b2MassData md;
    md.mass = rb->mass_;
    md.center = shape.center;
    md.I = 0;
    const float cc = b2Dot(shape.center, shape.center);
    if (shape.mass > 0) {
      // GetMassData gives inertia about the body origin, so mass * cc is taken off to get the
      // value about the centre, scaled to the wanted mass and added back for SetMassData. A 2x2
      // box centred at (1, 0) has mass 4 and I 6.667; its central part is 2.667. For rb mass 1
      // that becomes 0.667, and md.I is 1.667. With fixed rotation central is about 0 and md.I
      // stays 0.
      const float central = (shape.I - shape.mass * cc) * (rb->mass_ / shape.mass);
      // Box2D asserts on a non-positive central inertia: a shape without one does not rotate.
      if (central > 1e-5f * (1.0f + rb->mass_ * cc)) md.I = central + rb->mass_ * cc;
    }
    b->SetMassData(&md);
  }

  // Nothing up the parent chain changed since the last check: the pose cannot have moved.
  void SyncBody(Rigidbody2D* rb) {
    const uint64_t now = Transform::changeClock();
    if (rb->transform()->ChainChangedAt() <= rb->synced_clock_) return;
    rb->synced_clock_ = now;
    const Pose pose = WorldPose(rb->transform());
    // The chain also changes for reasons that leave the 2D pose alone, such as a new scale.
    // Skipping then avoids waking a resting body for nothing.
    if (pose.p == rb->synced_pos_ && pose.rot == rb->synced_rot_) return;
    rb->body_->SetTransform(B(pose.p), pose.rot * mathf::kDeg2Rad);
    WakeAround(rb->body_);
    rb->synced_pos_ = pose.p;
    rb->synced_rot_ = pose.rot;
  }

  void CreateBody(Rigidbody2D* rb) {
    const Pose pose = WorldPose(rb->transform());
    b2BodyDef def;
    def.type = ToB2(rb->type_);
    def.position = B(pose.p);
    def.angle = pose.rot * mathf::kDeg2Rad;
    // Velocities set before the body existed were kept in the component and are handed over here.
    def.linearVelocity = B(rb->velocity_);
    def.angularVelocity = rb->angular_velocity_ * mathf::kDeg2Rad;
    def.linearDamping = rb->linear_drag_;
    def.angularDamping = rb->angular_drag_;
    def.gravityScale = rb->gravity_scale_;
    def.fixedRotation = rb->freeze_rotation_;
    // A body whose rigidbody is not simulated still exists and carries its fixtures, but it does
    // not move or touch anything until RefreshBody enables it.
    def.enabled = rb->enableNotified() && rb->simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = world->CreateBody(&def);
    rb->synced_pos_ = pose.p;
    rb->synced_rot_ = pose.rot;
    Register(rb);
  }

  // Brings the b2Body in line with the component: creates it at the first enable, then corrects
  // type, enabled state and mass. It compares with what Box2D has, so running it again without a
  // change is harmless. Must not run while Box2D is locked; go through RequestRefresh.
  void RefreshBody(Rigidbody2D* rb) {
    if (Dying(rb) || !rb->awoken()) return;
    if (!rb->body_) {
      if (!rb->enableNotified()) return;  // the body appears at the first enable
      CreateBody(rb);
      ApplyMass(rb);
      // Colliders that went live before this rigidbody move onto its body.
      std::vector<Collider2D*> found;
      rb->gameObject()->GetComponentsInChildren<Collider2D>(found, false);
      for (Collider2D* c : found)
        if (c->live_ && c->attached_ != rb && Resolve(c, true) == rb) {
          // Box2D cannot move a fixture between bodies, so it is removed from the collider's own
          // static body, or from that of a rigidbody further up, and built anew here.
          RemoveFixtures(c);
          Build(c, rb);
        }
    }
    b2Body* b = rb->body_;
    if (b->GetType() != ToB2(rb->type_)) {
      b->SetType(ToB2(rb->type_));
      // Keeps the stored velocity in line with the body, which loses its own when it turns static.
      if (rb->type_ == RigidbodyType2D::Static) rb->velocity_ = {};
    }
    const bool want = rb->enableNotified() && rb->simulated_;
    if (want != b->IsEnabled()) {
      // SyncAll skips disabled bodies, so the pose may be out of date. It is corrected before
      // enabling, or contacts would start at the old place.
      if (want) SyncBody(rb);
      b->SetEnabled(want);
      if (want) WakeAround(b);
    }
    ApplyMass(rb);
  }

  void DestroyRigidbody(Rigidbody2D* rb) {
    if (!rb->body_) {
      Unregister(rb);
      return;
    }
    // The body takes its fixtures with it; the colliders it carried find a new home.
    std::vector<Collider2D*> carried;
    // The list is taken away first: re-homing the colliders at the end edits the lists of
    // rigidbodies while this loop runs.
    carried.swap(rb->colliders_);
    for (Collider2D* c : carried) {
      c->fixtures_.clear();
      c->attached_ = nullptr;
      c->live_ = false;
    }
    b2Body* b = rb->body_;
    rb->body_ = nullptr;
    Unregister(rb);
    if (quiet || !Busy()) {
      world->DestroyBody(b);
    } else {
      // The doomed body's fixtures keep the old tags (parked with the orphans, so they outlive
      // a collider destroyed before the flush); the colliders get fresh ones.
      doomed_bodies.push_back(b);
      for (Collider2D* c : carried) {
        Orphans o;
        o.tag = std::move(c->tag_);
        // With the pointer nulled, queries and the contact filter ignore these fixtures, while the
        // id still lets EndContact close the pair.
        o.tag->collider = nullptr;
        orphans.push_back(std::move(o));
        c->tag_ = std::make_unique<ColliderTag>();
        c->tag_->collider = c;
        c->tag_->id = c->id_;
      }
    }
    if (quiet) return;  // teardown: the scene is going, nothing to re-home
    // The refresh resolves again: to the next rigidbody up the chain, or failing that to a static
    // body of the collider's own.
    for (Collider2D* c : carried)
      if (!Dying(c)) RequestRefresh(c);
  }

  // ---------------------------------------------------------------- colliders

  Pose OwnerPose(const Collider2D* c, const Rigidbody2D* rb) const {
    // The transform that drives the body the fixtures sit on. Shapes are expressed relative to
    // this pose, so it must be the same one the body was placed with.
    return WorldPose(rb ? rb->transform() : c->transform());
  }

  void MakeShapes(Collider2D* c, Pose pose, std::vector<ShapeDef>& out) {
    out.clear();
    const Transform* t = c->transform();
    const Vec3 ls = t->lossyScale();
    // Goes through world space, so scale and parent rotations are baked into the vertex. With the
    // body at (10, 0) unrotated and a collider there of scale 2, local (1, 0) becomes world (12,
    // 0) and body (2, 0). A later change of scale or relative pose therefore needs a Reshape.
    auto toBody = [&](Vec2 local) {
      const Vec3 w = t->TransformPoint({local.x, local.y, 0});
      return B(InvRotate(w.xy() - pose.p, pose.rot));
    };
    b2Vec2 centre = toBody(c->offset_);
    switch (c->kind_) {
      case Collider2D::Kind::Circle: {
        auto* cc = static_cast<CircleCollider2D*>(c);
        ShapeDef d;
        d.type = ShapeDef::Circle;
        d.v[0] = centre;
        d.count = 1;
        // A Box2D circle cannot become an ellipse, so the larger axis wins: radius 0.5 under scale
        // (2, -3) gives 1.5.
        d.radius = std::fabs(cc->radius()) * std::max(std::fabs(ls.x), std::fabs(ls.y));
        out.push_back(d);
        break;
      }
      case Collider2D::Kind::Box: {
        auto* bc = static_cast<BoxCollider2D*>(c);
        const Vec2 h = bc->size() * 0.5f, o = c->offset_;
        ShapeDef d;
        d.type = ShapeDef::Polygon;
        d.count = 4;
        // Mapping the corners one by one keeps the skew that a rotated child under uneven scale
        // gets. A mirrored scale reverses the winding, which does not matter because
        // b2PolygonShape::Set builds its own hull.
        d.v[0] = toBody(o + Vec2{-h.x, -h.y});
        d.v[1] = toBody(o + Vec2{h.x, -h.y});
        d.v[2] = toBody(o + Vec2{h.x, h.y});
        d.v[3] = toBody(o + Vec2{-h.x, h.y});
        // A box without real area adds no shape. The collider is still live, just without
        // fixtures, and gains one when a later size or scale makes the box valid.
        if (ValidPolygon(d.v, d.count)) out.push_back(d);
        break;
      }
      case Collider2D::Kind::Polygon: {
        auto* pc = static_cast<PolygonCollider2D*>(c);
        b2Vec2 sum(0, 0);
        int n = 0;
        // Paths are decomposed one at a time and their pieces collected together, so paths add
        // area and none cuts a hole in another.
        for (int p = 0; p < pc->pathCount(); ++p) {
          path_scratch.clear();
          for (Vec2 q : pc->GetPath(p)) {
            const b2Vec2 bq = toBody(q + c->offset_);
            path_scratch.push_back(V(bq));
            sum += bq;
            ++n;
          }
          physics2d_detail::DecomposePolygon(path_scratch, b2_maxPolygonVertices, 0.5f * b2_linearSlop, pieces);
          for (auto& piece : pieces) {
            // ShapeDef::v holds b2_maxPolygonVertices points; a larger piece would overrun it.
            if (piece.size() > static_cast<size_t>(b2_maxPolygonVertices)) continue;
            ShapeDef d;
            d.type = ShapeDef::Polygon;
            d.count = static_cast<int>(piece.size());
            for (int k = 0; k < d.count; ++k) d.v[k] = B(piece[k]);
            if (ValidPolygon(d.v, d.count)) out.push_back(d);
          }
        }
        // The mean of the vertices of all paths, not the centroid of the area: (0, 0), (3, 0), (0,
        // 3) gives (1, 1). Without vertices the transformed offset stands.
        if (n > 0) centre = (1.0f / static_cast<float>(n)) * sum;
        break;
      }
      case Collider2D::Kind::Edge: {
        auto* ec = static_cast<EdgeCollider2D*>(c);
        const auto& pts = ec->points();
        b2Vec2 sum(0, 0);
        for (size_t i = 0; i < pts.size(); ++i) {
          const b2Vec2 a = toBody(pts[i] + c->offset_);
          sum += a;
          // The last point counts towards the mean but starts no segment, so n points give at most
          // n - 1 edges.
          if (i + 1 == pts.size()) break;
          const b2Vec2 b = toBody(pts[i + 1] + c->offset_);
          // Segments shorter than the linear slop are left out, so the number of edges can change
          // with scale; Reshape then falls back to a rebuild.
          if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue;
          ShapeDef d;
          d.type = ShapeDef::Edge;
          d.v[0] = a;
          d.v[1] = b;
          d.count = 2;
          out.push_back(d);
        }
        if (!pts.empty()) centre = (1.0f / static_cast<float>(pts.size())) * sum;
        break;
      }
    }
    // Stored in body space, so it stays right as the body moves; CentreOf turns it into world
    // space to rank overlap results.
    c->local_centre_[0] = centre.x;
    c->local_centre_[1] = centre.y;
  }

  // Fills the one shape that matches d.type and leaves the other two untouched. Polygons must have
  // passed ValidPolygon, since Set asserts on degenerate input.
  static void Assign(const ShapeDef& d, b2CircleShape& circle, b2PolygonShape& poly, b2EdgeShape& edge) {
    switch (d.type) {
      case ShapeDef::Circle:
        circle.m_p = d.v[0];
        circle.m_radius = d.radius;
        break;
      case ShapeDef::Polygon: poly.Set(d.v, d.count); break;
      case ShapeDef::Edge: edge.SetTwoSided(d.v[0], d.v[1]); break;
    }
  }

  // Remembers the layer, scale and relative pose the fixtures were built from; SyncAll compares
  // against these to decide whether to refilter or reshape.
  void CacheSyncState(Collider2D* c, Rigidbody2D* rb) {
    const Transform* t = c->transform();
    c->synced_layer_ = c->gameObject()->layer();
    c->synced_scale_ = t->lossyScale();
    // On the rigidbody's own object the relative pose is zero by definition, so it is stored for
    // child objects alone.
    if (rb && rb->gameObject() != c->gameObject()) {
      const Pose body = WorldPose(rb->transform()), own = WorldPose(t);
      c->synced_rel_pos_ = InvRotate(own.p - body.p, body.rot);
      c->synced_rel_rot_ = own.rot - body.rot;
    }
  }

  // Puts a collider into Box2D, on rb's body or on a static body of its own. The collider must
  // have no fixtures at this point; RefreshCollider and RefreshBody call RemoveFixtures first.
  void Build(Collider2D* c, Rigidbody2D* rb) {
    Register(c);
    if (rb && !rb->body_) rb = nullptr;
    b2Body* body;
    if (rb) {
      body = rb->body_;
    } else {
      const Pose pose = WorldPose(c->transform());
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = B(pose.p);
      def.angle = pose.rot * mathf::kDeg2Rad;
      c->own_body_ = world->CreateBody(&def);
      c->synced_pos_ = pose.p;
      c->synced_rot_ = pose.rot;
      body = c->own_body_;
    }
    c->attached_ = rb;
    c->live_ = true;
    if (rb && std::find(rb->colliders_.begin(), rb->colliders_.end(), c) == rb->colliders_.end())
      rb->colliders_.push_back(c);
    MakeShapes(c, OwnerPose(c, rb), shapes);
    for (const ShapeDef& d : shapes) {
      // CreateFixture copies the shape, so these can be locals that go away after each turn.
      b2CircleShape circle;
      b2PolygonShape poly;
      b2EdgeShape edge;
      Assign(d, circle, poly, edge);
      b2FixtureDef fd;
      fd.shape = d.type == ShapeDef::Circle ? static_cast<b2Shape*>(&circle)
                 : d.type == ShapeDef::Polygon ? static_cast<b2Shape*>(&poly)
                                               : static_cast<b2Shape*>(&edge);
      fd.density = 1;  // mass comes from Rigidbody2D::mass; density only shapes centre and inertia
      fd.friction = 0.4f;
      fd.restitution = 0;
      fd.isSensor = c->is_trigger_;
      fd.userData.pointer = reinterpret_cast<uintptr_t>(c->tag_.get());
      c->fixtures_.push_back(body->CreateFixture(&fd));
    }
    // After the fixtures exist, because a static body wakes its neighbours by way of their boxes.
    WakeAround(body);
    CacheSyncState(c, rb);
    // Adding fixtures makes Box2D work the mass out again from density, so the component's mass
    // has to be put back.
    if (rb) ApplyMass(rb);
  }

  void RemoveFixtures(Collider2D* c) {
    Rigidbody2D* rb = c->attached_;
    if (c->own_body_) {
      // Destroying the body frees its fixtures too, so they must not be destroyed one by one as
      // well.
      world->DestroyBody(c->own_body_);
      c->own_body_ = nullptr;
    } else {
      for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
    }
    c->fixtures_.clear();
    c->live_ = false;
    if (rb) {
      rb->colliders_.erase(std::remove(rb->colliders_.begin(), rb->colliders_.end(), c), rb->colliders_.end());
      c->attached_ = nullptr;
      // Box2D recomputes the mass from the remaining fixtures when one goes, so the component's
      // mass is applied again.
      ApplyMass(rb);
    }
  }

  // Removal comes first whatever the outcome, so disabling is a rebuild that stops halfway. On a
  // collider that was not built yet the removal does nothing.
  void RefreshCollider(Collider2D* c) {
    const bool want = c->enableNotified() && !Dying(c);
    RemoveFixtures(c);
    if (want) Build(c, Resolve(c, true));
  }

  // New geometry for a collider in the world: in place when the pieces line up (contacts carry
  // on), else a rebuild.
  void Reshape(Collider2D* c) {
    if (!c->inWorld()) return;
    Rigidbody2D* rb = c->attached_;
    MakeShapes(c, OwnerPose(c, rb), shapes);
    // In-place editing needs the same number of pieces with the same types in the same order. A
    // box that shrinks to nothing goes from one piece to none and takes the other route.
    bool same = shapes.size() == c->fixtures_.size();
    for (size_t i = 0; same && i < shapes.size(); ++i) {
      const b2Shape::Type t = c->fixtures_[i]->GetType();
      same = (shapes[i].type == ShapeDef::Circle && t == b2Shape::e_circle) ||
             (shapes[i].type == ShapeDef::Polygon && t == b2Shape::e_polygon) ||
             (shapes[i].type == ShapeDef::Edge && t == b2Shape::e_edge);
    }
    // During contact callbacks the world is no longer locked, so an in-place change goes through
    // at once, while a rebuild is queued by RequestRefresh.
    if (!same || world->IsLocked()) {
      RequestRefresh(c);
      return;
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
      b2Shape* s = c->fixtures_[i]->GetShape();
      const ShapeDef& d = shapes[i];
      if (d.type == ShapeDef::Circle) {
        auto* cs = static_cast<b2CircleShape*>(s);
        cs->m_p = d.v[0];
        cs->m_radius = d.radius;
      } else if (d.type == ShapeDef::Polygon) {
        static_cast<b2PolygonShape*>(s)->Set(d.v, d.count);
      } else {
        static_cast<b2EdgeShape*>(s)->SetTwoSided(d.v[0], d.v[1]);
      }
    }
    // Re-setting the pose refreshes the broad-phase boxes of the changed shapes.
    if (b2Body* b = c->body(); b && !shapes.empty()) {
      b->SetTransform(b->GetPosition(), b->GetAngle());
      WakeAround(b);
    }
    CacheSyncState(c, rb);
    // Editing a shape directly does not tell the body, so centre and inertia must be recomputed
    // here.
    if (rb) ApplyMass(rb);
  }

  void DestroyCollider(Collider2D* c) {
    // Entries naming this id are of no more use, and leaving them would slow the filter's search.
    RemoveIgnores(c->id_);
    if (c->live_ || c->own_body_) {
      if (quiet || !Busy()) {
        RemoveFixtures(c);
      } else {
        // Box2D must not change now: the fixtures wait, marked as belonging to no collider.
        c->tag_->collider = nullptr;
        Orphans o;
        o.fixtures.swap(c->fixtures_);
        o.body = c->own_body_;
        o.tag = std::move(c->tag_);
        // Held as a Ref because the rigidbody may be destroyed too before the flush; FlushPending
        // then skips the mass.
        o.rb = c->attached_;
        if (Rigidbody2D* rb = c->attached_)
          rb->colliders_.erase(std::remove(rb->colliders_.begin(), rb->colliders_.end(), c), rb->colliders_.end());
        c->own_body_ = nullptr;
        c->attached_ = nullptr;
        c->live_ = false;
        orphans.push_back(std::move(o));
      }
    }
    Unregister(c);
  }

  // ---------------------------------------------------------------- deferral

  void RequestRefresh(Rigidbody2D* rb) {
    // Queued as a Ref, so a component destroyed before the flush comes back as null and is
    // skipped.
    if (Busy()) {
      pending.push_back({Ref<Component>(rb), true});
    } else {
      RefreshBody(rb);
    }
  }
  void RequestRefresh(Collider2D* c) {
    if (Busy()) {
      pending.push_back({Ref<Component>(c), false});
    } else {
      RefreshCollider(c);
    }
  }

  void FlushPending() {
    // Returning while busy is fine: Deliver calls this again once the callbacks are done, and Step
    // calls it before it starts.
    if (Busy()) return;
    // Repeats until all three queues are empty, so work queued by a refresh is handled in the same
    // flush.
    while (!orphans.empty() || !doomed_bodies.empty() || !pending.empty()) {
      // Fixtures first, then bodies, and only then the tags those fixtures point at.
      for (auto& o : orphans) {
        if (o.body) {
          world->DestroyBody(o.body);
        } else {
          for (b2Fixture* f : o.fixtures) f->GetBody()->DestroyFixture(f);
        }
      }
      for (b2Body* b : doomed_bodies) world->DestroyBody(b);
      doomed_bodies.clear();
      // Removing fixtures made Box2D recompute mass from density. This waits until the doomed
      // bodies are gone; a rigidbody that lost its body is ignored by ApplyMass.
      for (auto& o : orphans)
        if (Rigidbody2D* rb = o.rb.get()) ApplyMass(rb);
      // Frees the tags. Destroying a touching fixture calls EndContact, which reads the tag, so
      // this cannot move up.
      orphans.clear();
      std::vector<Pending> work;
      work.swap(pending);
      for (auto& p : work)  // rigidbodies first, so colliders find their bodies
        if (p.body)
          if (auto* rb = static_cast<Rigidbody2D*>(p.c.get())) RefreshBody(rb);
      for (auto& p : work)
        if (!p.body)
          if (auto* c = static_cast<Collider2D*>(p.c.get())) RefreshCollider(c);
    }
  }

  // ---------------------------------------------------------------- filtering

  bool IsIgnored(uint64_t a, uint64_t b) const {
    // The filter runs for each new candidate pair, and with an empty list there is no key to
    // build.
    if (ignored.empty()) return false;
    return std::binary_search(ignored.begin(), ignored.end(), PairKey(a, b));
  }
  void RemoveIgnores(uint64_t id) {
    ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                                 [id](const auto& p) { return p.first == id || p.second == id; }),
                  ignored.end());
  }
  void Refilter(Collider2D* c) {
    for (b2Fixture* f : c->fixtures_) f->Refilter();
    // The first fixture is enough, as a collider's fixtures all sit on one body. Without the wake,
    // a contact between sleeping bodies would not be checked again.
    if (!c->fixtures_.empty()) WakeAround(c->fixtures_[0]->GetBody());
  }

  // Box2D asks this for new candidate pairs and for existing contacts after a Refilter. Refusing
  // an existing contact destroys it, which ends the pair through EndContact.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return false;
    const int la = ClampLayer(a->gameObject()->layer()), lb = ClampLayer(b->gameObject()->layer());
    // The matrix is symmetric, so a's row alone decides.
    if (!(layer_matrix[la] & (1u << lb))) return false;
    return !IsIgnored(a->id_, b->id_);
  }

  // ---------------------------------------------------------------- contacts

  Pair* FindPair(uint64_t x, uint64_t y) {
    // Linear search over the pairs now touching. The returned pointer does not survive a push or
    // pop on pairs.
    const auto key = PairKey(x, y);
    for (auto& p : pairs)
      if (p.lo == key.first && p.hi == key.second) return &p;
    return nullptr;
  }

  // Called by Box2D inside world->Step, so it records and calls no user code; Deliver does that
  // later.
  void BeginContact(b2Contact* contact) override {
    if (quiet) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    // Gives a the lower id, to match Pair::lo and Pair::a whichever way round Box2D reports the
    // fixtures.
    if (a->id_ > b->id_) std::swap(a, b);
    // Another piece of a pair already touching. A box resting on two pieces of a concave polygon
    // raises one Enter with touching at 2, and Exit comes when both have ended.
    if (Pair* p = FindPair(a->id_, b->id_)) {
      ++p->touching;
      return;
    }
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    pairs.push_back({a->id_, b->id_, Ref<Collider2D>(a), Ref<Collider2D>(b), 1, trigger, step});
    events.push_back({EventKind::Enter, trigger, Ref<Collider2D>(a), Ref<Collider2D>(b)});
  }

  void EndContact(b2Contact* contact) override {
    if (quiet) return;
    ColliderTag* ta = TagOf(contact->GetFixtureA());
    ColliderTag* tb = TagOf(contact->GetFixtureB());
    if (!ta || !tb) return;
    // Looks up by tag id, since this is also called while fixtures of a destroyed collider are
    // being removed. Such an Exit then carries a null Ref and Send drops it.
    Pair* p = FindPair(ta->id, tb->id);
    if (!p || --p->touching > 0) return;
    events.push_back({EventKind::Exit, p->trigger, p->a, p->b});
    // The last pair fills the gap. The event above copied its Refs first, and the test avoids
    // moving an element onto itself.
    if (p != &pairs.back()) *p = std::move(pairs.back());
    pairs.pop_back();
  }

  template <class F>
  static void SendTo(GameObject* go, const Ref<Collider2D>& self, const Ref<Collider2D>& other, F&& f) {
    if (!go || !go->activeInHierarchy() || go->destroyPending()) return;
    // A callback may destroy go itself. The token expires with it and is tested before go is
    // touched on the next turn.
    const std::weak_ptr<char> life = go->LifeToken();
    for (size_t i = 0;; ++i) {
      if (life.expired() || !self.get() || !other.get()) return;
      // Fetched again for each index, because a callback may add components and make the vector
      // reallocate.
      const auto& comps = go->components();
      if (i >= comps.size()) return;
      Component* c = comps[i].get();
      if (c->destroyPending()) continue;
      // A throwing callback is reported and the loop goes on, so the other components still get
      // the event.
      try {
        f(c, self.get(), other.get());
      } catch (const std::exception& e) {
        Application::ReportException(std::string(c->TypeName()) + " contact callback on " + go->transform()->Path(), e);
      }
    }
  }

  static void Send(EventKind kind, bool trigger, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    Collider2D* s = self.get();
    if (!s || !other.get()) return;
    GameObject* own = s->gameObject();
    // A collider on a child object reports to its rigidbody's object as well; when both are the
    // same object it is told once.
    GameObject* bodyGo = s->attached_ && s->attached_->gameObject() != own ? s->attached_->gameObject() : nullptr;
    auto call = [kind, trigger](Component* c, Collider2D* me, Collider2D* them) {
      if (trigger) {
        if (kind == EventKind::Enter) c->OnTriggerEnter2D(them);
        else if (kind == EventKind::Stay) c->OnTriggerStay2D(them);
        else c->OnTriggerExit2D(them);
        return;
      }
      const Collision2D col{them, me, them->attached_};
      // Stay has no branch here because Deliver raises it for triggers alone.
      if (kind == EventKind::Enter) c->OnCollisionEnter2D(col);
      else if (kind == EventKind::Exit) c->OnCollisionExit2D(col);
    };
    // Taken before the first round of callbacks, since those may destroy the rigidbody's object.
    std::weak_ptr<char> bodyLife = bodyGo ? bodyGo->LifeToken() : std::weak_ptr<char>();
    SendTo(own, self, other, call);
    if (bodyGo && !bodyLife.expired()) SendTo(bodyGo, self, other, call);
  }

  void Deliver() {
    delivering = true;
    delivering_events.swap(events);
    for (size_t i = 0; i < delivering_events.size(); ++i) {
      const Event& e = delivering_events[i];
      // Both sides are told, with the roles swapped so that each receives the other as its
      // argument.
      Send(e.kind, e.trigger, e.a, e.b);
      Send(e.kind, e.trigger, e.b, e.a);
    }
    delivering_events.clear();
    // Pairs do not change while delivering: every change to Box2D waits for FlushPending.
    for (size_t i = 0; i < pairs.size(); ++i) {
      // Solid pairs get no Stay, and a pair that began in this step has just had its Enter.
      if (!pairs[i].trigger || pairs[i].enter_step >= step) continue;
      const Ref<Collider2D> a = pairs[i].a, b = pairs[i].b;
      Send(EventKind::Stay, true, a, b);
      Send(EventKind::Stay, true, b, a);
    }
    delivering = false;
    // Must follow the line above: while delivering is set FlushPending returns at once.
    FlushPending();
  }

  // ---------------------------------------------------------------- stepping

  void SyncAll() {
    if (world->IsLocked()) return;
    // Bodies go first. Reshape below works out vertices from the rigidbody's transform and re-sets
    // the body at its Box2D position, so the two must agree by then.
    for (size_t i = 0; i < bodies.size(); ++i) {
      Rigidbody2D* rb = bodies[i];
      if (rb->body_->IsEnabled()) SyncBody(rb);
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
      Collider2D* c = colliders[i];
      if (!c->live_) continue;
      const Transform* t = c->transform();
      // Tested ahead of the clock, which tells about transforms and not about layers.
      if (c->gameObject()->layer() != c->synced_layer_) {
        c->synced_layer_ = c->gameObject()->layer();
        Refilter(c);
      }
      // The cheap way out for colliders whose object and parents have not changed since the last
      // check.
      if (t->ChainChangedAt() <= c->synced_clock_) continue;
      c->synced_clock_ = Transform::changeClock();
      if (c->own_body_) {
        const Pose pose = WorldPose(t);
        if (!(pose.p == c->synced_pos_) || pose.rot != c->synced_rot_) {
          c->own_body_->SetTransform(B(pose.p), pose.rot * mathf::kDeg2Rad);
          WakeAround(c->own_body_);
          c->synced_pos_ = pose.p;
          c->synced_rot_ = pose.rot;
        }
      }
      // Scale is baked into the fixture vertices, so Box2D cannot follow it by moving the body.
      bool reshape = !(t->lossyScale() == c->synced_scale_);
      if (!reshape && c->attached_ && c->attached_->gameObject() != c->gameObject()) {
        const Pose body = WorldPose(c->attached_->transform()), own = WorldPose(t);
        // Recomputed from world poses, so rounding moves it slightly as the body travels.
        const Vec2 rel = InvRotate(own.p - body.p, body.rot);
        // The first limit is squared, so it stands for 1e-4 units: a drift of 0.00005 is ignored
        // and a shift of 0.001 reshapes. The second is in degrees.
        reshape = (rel - c->synced_rel_pos_).SqrLength() > 1e-8f ||
                  std::fabs(own.rot - body.rot - c->synced_rel_rot_) > 1e-3f;
      }
      if (reshape) Reshape(c);
    }
  }

  // Advances the simulation by dt seconds. Changes queued since the last step go in first, then
  // moved transforms, so that Box2D steps from the scene as it stands now.
  void Step(float dt) {
    FlushPending();
    SyncAll();
    for (Rigidbody2D* rb : bodies) {
      b2Body* b = rb->body_;
      if (!b->IsEnabled()) continue;
      // Noted before forces are applied, since those wake the body. Together with the check after
      // the step it tells whether the body slept right through.
      rb->slept_ = !b->IsAwake();
      // Force and torque are skipped at zero because applying them wakes the body, and nothing
      // would ever stay asleep.
      if (rb->force_.x != 0 || rb->force_.y != 0) b->ApplyForceToCenter(B(rb->force_), true);
      if (rb->torque_ != 0) b->ApplyTorque(rb->torque_, true);
      // MovePosition becomes a velocity that covers the gap in one step, so the body pushes what
      // it meets instead of jumping. From (0, 0) to (1, 0) with dt 0.02 that is 50 units per
      // second. The real velocity is put back after the step.
      if (rb->has_move_ && dt > 0 && b->GetType() != b2_staticBody) {
        rb->saved_velocity_ = V(b->GetLinearVelocity());
        b->SetLinearVelocity(B((rb->move_target_ - V(b->GetPosition())) / dt));
      }
    }
    // Raised before Box2D runs, so that pairs beginning in this step carry its number.
    ++step;
    world->Step(dt, std::max(1, Physics2D::velocityIterations), std::max(1, Physics2D::positionIterations));
    for (Rigidbody2D* rb : bodies) {
      b2Body* b = rb->body_;
      const bool moved = rb->has_move_;
      // Cleared before the early exits, so forces and moves given to a disabled or static body are
      // dropped and do not pile up for a later step.
      rb->force_ = {};
      rb->torque_ = 0;
      rb->has_move_ = false;
      if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
      if (rb->slept_ && !b->IsAwake()) continue;  // asleep through the step: it did not move
      Transform* t = rb->transform();
      const b2Vec2 p = b->GetPosition();
      // Read before the writes below, because they advance the chain's clock themselves.
      const uint64_t chainBefore = t->ChainChangedAt();
      t->SetPosition({p.x, p.y, t->positionZ()});
      // The pose just written, not read back through the parents: it is compared only once the
      // chain has changed again, and a difference in the last bit at most re-places the body.
      rb->synced_pos_ = {p.x, p.y};
      if (!rb->freeze_rotation_) {
        t->SetRotationZ(b->GetAngle() * kRad2Deg);
        rb->synced_rot_ = t->rotationZ();
      }
      // Taken after both writes, so SyncBody does not mistake them for a change made by game code.
      rb->synced_clock_ = Transform::changeClock();
      // Moving the body's own object changes nothing that a collider on that object syncs (its
      // scale), so a collider that was up to date stays so.
      for (Collider2D* c : rb->colliders_)
        if (c->live_ && c->attached_ == rb && c->gameObject() == rb->gameObject() && chainBefore <= c->synced_clock_)
          c->synced_clock_ = rb->synced_clock_;
      // The velocity used to reach the target was a means for one step; the one saved before it
      // carries on.
      if (moved) b->SetLinearVelocity(B(rb->saved_velocity_));
    }
    // Comes after all poses are written, so callbacks see the whole scene as it is after the step.
    Deliver();
  }

  void Reset() {
    quiet = true;
    // Components may outlive the reset, so their pointers into the old world are cleared before it
    // goes.
    for (Collider2D* c : colliders) {
      c->fixtures_.clear();
      c->own_body_ = nullptr;
      c->attached_ = nullptr;
      c->live_ = false;
      c->world_index_ = -1;
    }
    for (Rigidbody2D* rb : bodies) {
      rb->body_ = nullptr;
      rb->colliders_.clear();
      rb->world_index_ = -1;
    }
    colliders.clear();
    bodies.clear();
    pending.clear();
    // Frees parked tags while old fixtures still point at them. That works because quiet makes the
    // contact callbacks return before they read a tag.
    orphans.clear();
    doomed_bodies.clear();
    pairs.clear();
    events.clear();
    delivering_events.clear();
    ignored.clear();
    // Set before NewWorld, which passes it to the new b2World. NewWorld also refills the layer
    // matrix.
    gravity = {};
    step = 0;
    g_next_collider_id = 0;
    world.reset();
    NewWorld();
    // These settings are static members of Physics2D, so a new world alone would not restore them.
    Physics2D::queriesHitTriggers = true;
    Physics2D::queriesStartInColliders = true;
    Physics2D::autoSyncTransforms = false;
    Physics2D::velocityIterations = 8;
    Physics2D::positionIterations = 3;
    delivering = false;
    quiet = false;
  }

  // Quiet removal for a component going without OnDestroy (program exit).
  void Forget(Collider2D* c) {
    // The old value is restored, not cleared, so a call made during another quiet stretch does not
    // end it.
    const bool q = quiet;
    quiet = true;
    DestroyCollider(c);
    quiet = q;
  }
  void Forget(Rigidbody2D* rb) {
    const bool q = quiet;
    quiet = true;
    DestroyRigidbody(rb);
    quiet = q;
  }

  // ---------------------------------------------------------------- queries

  void PrepareQuery() {
    // With the setting off, queries answer for the poses of the last sync, and a transform moved
    // since then is found at its old place.
    if (Physics2D::autoSyncTransforms) SyncAll();
  }

  // The collider a query may report for this fixture, or null.
  static Collider2D* Accept(const b2Fixture* f, uint32_t mask) {
    Collider2D* c = ColliderOf(f);
    // A collider disabled inside a contact callback keeps its fixtures until the flush, so its
    // enabled state is checked here too.
    if (!c || !c->enableNotified()) return nullptr;
    if (!(mask & LayerBit(c->gameObject()->layer()))) return nullptr;
    if (f->IsSensor() && !Physics2D::queriesHitTriggers) return nullptr;
    return c;
  }
  static b2Vec2 CentreOf(const Collider2D* c, const b2Fixture* f) {
    return f->GetBody()->GetWorldPoint(b2Vec2(c->local_centre_[0], c->local_centre_[1]));
  }

  int EmitColliders(std::span<Collider2D*> results) {
    // Sorts the full set before cutting it to the span, so a small span gets the nearest ones. The
    // return value counts what was written, not what was found.
    std::sort(hits.begin(), hits.end());
    const size_t n = std::min(hits.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = hits[i].c;
    return static_cast<int>(n);
  }

  void CollectCircle(Vec2 centre, float radius, uint32_t mask) {
    hits.clear();
    const uint64_t stamp = ++query_stamp;
    b2CircleShape circle;
    circle.m_p.SetZero();
    // A negative radius counts as 0.
    circle.m_radius = std::max(radius, 0.0f);
    b2Transform xf(B(centre), b2Rot(0));
    struct Cb : b2QueryCallback {
      PhysicsImpl* w;
      const b2CircleShape* circle;
      const b2Transform* xf;
      uint32_t mask;
      uint64_t stamp;
      bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = Accept(f, mask);
        // Returning true asks Box2D for the next fixture; it does not mean a hit.
        if (!c || c->query_stamp_ == stamp) return true;
        const b2Shape* s = f->GetShape();
        for (int32 k = 0; k < s->GetChildCount(); ++k) {
          // QueryAABB offers whatever has an overlapping box, so the real shapes are tested here.
          // One overlapping child is enough to record the collider.
          if (!b2TestOverlap(circle, 0, s, k, *xf, f->GetBody()->GetTransform())) continue;
          c->query_stamp_ = stamp;
          w->hits.push_back({c, b2DistanceSquared(xf->p, CentreOf(c, f)), c->id_});
          break;
        }
        return true;
      }
    } cb;
    cb.w = this;
    cb.circle = &circle;
    cb.xf = &xf;
    cb.mask = mask;
    cb.stamp = stamp;
    b2AABB box;
    box.lowerBound = B(centre) - b2Vec2(circle.m_radius, circle.m_radius);
    box.upperBound = B(centre) + b2Vec2(circle.m_radius, circle.m_radius);
    world->QueryAABB(&cb, box);
  }

  void CollectPoint(Vec2 point, uint32_t mask) {
    hits.clear();
    const uint64_t stamp = ++query_stamp;
    struct Cb : b2QueryCallback {
      PhysicsImpl* w;
      b2Vec2 p;
      uint32_t mask;
      uint64_t stamp;
      bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = Accept(f, mask);
        // The point test comes last because it is the costly one. The collider is marked after it
        // succeeds, so a miss on one piece leaves the others to be tried.
        if (!c || c->query_stamp_ == stamp || !f->TestPoint(p)) return true;
        c->query_stamp_ = stamp;
        w->hits.push_back({c, b2DistanceSquared(p, CentreOf(c, f)), c->id_});
        return true;
      }
    } cb;
    cb.w = this;
    cb.p = B(point);
    cb.mask = mask;
    cb.stamp = stamp;
    b2AABB box;
    // A small box around the point just finds candidates; TestPoint above makes the exact
    // decision.
    box.lowerBound = cb.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = cb.p + b2Vec2(1e-4f, 1e-4f);
    world->QueryAABB(&cb, box);
  }

  // Keeps the nearest hit per collider (a polygon has several pieces).
  void AddCast(const RaycastHit2D& h, uint64_t stamp) {
    Collider2D* c = h.collider;
    // query_slot_ means something only while the stamp matches, as it indexes the casts of the
    // current query. For equal distances the hit found first stays.
    if (c->query_stamp_ == stamp) {
      RaycastHit2D& old = casts[c->query_slot_];
      if (h.distance < old.distance) old = h;
      return;
    }
    c->query_stamp_ = stamp;
    c->query_slot_ = static_cast<int>(casts.size());
    casts.push_back(h);
  }

  int EmitCasts(std::span<RaycastHit2D> results) {
    // Sorting moves the entries, so query_slot_ values are stale from here on and AddCast must not
    // follow. Equal distances are ordered by instance id.
    std::sort(casts.begin(), casts.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.collider->instanceId() < b.collider->instanceId();
    });
    const size_t n = std::min(casts.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = casts[i];
    return static_cast<int>(n);
  }

  // Hits for everything a circle overlaps at origin: distance 0, the point on the collider nearest
  // the centre (the centre itself when inside), the normal from that point towards the centre.
  RaycastHit2D StartHit(Collider2D* c, const b2Fixture* f, int32 child, b2Vec2 centre, Vec2 dir) const {
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->attached_;
    // A circle of radius 0 stands in for the centre point, since b2Distance compares two shapes.
    b2CircleShape dot;
    dot.m_radius = 0;
    dot.m_p.SetZero();
    b2DistanceInput in;
    in.proxyA.Set(f->GetShape(), child);
    in.proxyB.Set(&dot, 0);
    in.transformA = f->GetBody()->GetTransform();
    in.transformB.Set(centre, 0);
    // Measures to the surface of a round shape instead of to its core point.
    in.useRadii = true;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess; a count of 0 says there is none.
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    if (out.distance > 0) {
      h.point = V(out.pointA);
      h.normal = (V(centre) - h.point).Normalized();
    } else {
      h.point = V(centre);
      // Inside the shape no direction leads from the surface to the centre, so the normal points
      // back along the cast: (1, 0) gives (-1, 0).
      h.normal = -dir.Normalized();
    }
    return h;
  }

  void CollectCircleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t mask) {
    casts.clear();
    const uint64_t stamp = ++query_stamp;
    const Vec2 dir = direction.Normalized();
    // Without a direction the cast shrinks to an overlap test at origin, so colliders already
    // touched there are still reported.
    const float travel = (dir.x == 0 && dir.y == 0) ? 0 : std::clamp(distance, 0.0f, kMaxRayLength);
    b2CircleShape circle;
    circle.m_p.SetZero();
    circle.m_radius = std::max(radius, 0.0f);
    const b2Transform xf(B(origin), b2Rot(0));
    const b2Vec2 translation = B(dir * travel);
    struct Cb : b2QueryCallback {
      PhysicsImpl* w;
      const b2CircleShape* circle;
      b2Transform xf;
      b2Vec2 translation;
      Vec2 dir;
      float travel;
      uint32_t mask;
      uint64_t stamp;
      bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = Accept(f, mask);
        if (!c) return true;
        const b2Shape* s = f->GetShape();
        const b2Transform& bxf = f->GetBody()->GetTransform();
        for (int32 k = 0; k < s->GetChildCount(); ++k) {
          // An overlap at the start is reported as a hit at distance 0 and the sweep is skipped
          // for this child. The loop goes on, and AddCast keeps the nearest result per collider.
          if (b2TestOverlap(circle, 0, s, k, xf, bxf)) {
            w->AddCast(w->StartHit(c, f, k, xf.p, dir), stamp);
            continue;
          }
          if (travel <= 0) continue;
          b2ShapeCastInput in;
          in.proxyA.Set(s, k);
          in.proxyB.Set(circle, 0);
          in.transformA = bxf;
          in.transformB = xf;
          in.translationB = translation;
          b2ShapeCastOutput out;
          // lambda is the fraction of the translation covered at first touch: 0.25 of a travel of
          // 8 gives a distance of 2.
          if (!b2ShapeCast(&out, &in) || out.lambda > 1.0f) continue;
          RaycastHit2D h;
          h.collider = c;
          h.rigidbody = c->attached_;
          h.point = V(out.point);
          h.normal = V(out.normal);
          h.fraction = out.lambda;
          h.distance = out.lambda * travel;
          w->AddCast(h, stamp);
        }
        return true;
      }
    } cb;
    cb.w = this;
    cb.circle = &circle;
    cb.xf = xf;
    cb.translation = translation;
    cb.dir = dir;
    cb.travel = travel;
    cb.mask = mask;
    cb.stamp = stamp;
    const b2Vec2 r(circle.m_radius, circle.m_radius);
    const b2Vec2 a = xf.p, b = xf.p + translation;
    // Box around the whole sweep. From (0, 0) with radius 1 and translation (5, -2) it runs from
    // (-1, -3) to (6, 1).
    b2AABB box;
    box.lowerBound = b2Min(a, b) - r;
    box.upperBound = b2Max(a, b) + r;
    world->QueryAABB(&cb, box);
  }

  void CollectRay(Vec2 origin, Vec2 direction, float distance, uint32_t mask, bool closestOnly) {
    casts.clear();
    const uint64_t stamp = ++query_stamp;
    const Vec2 dir = direction.Normalized();
    // Box2D's ray cast reports no hit on a solid shape it starts inside, so those colliders are
    // gathered by a point query and entered at distance 0.
    if (Physics2D::queriesStartInColliders) {
      CollectPoint(origin, mask);
      for (const Hit& h : hits) {
        RaycastHit2D r;
        r.collider = h.c;
        r.rigidbody = h.c->attached_;
        r.point = origin;
        r.normal = -dir;
        // CollectPoint marked these colliders with a later stamp of its own, so under the ray's
        // stamp AddCast sees them as new.
        AddCast(r, stamp);
      }
      hits.clear();
      // Nothing along the ray can be nearer than distance 0, so the cast itself can be skipped.
      if (closestOnly && !casts.empty()) return;
    }
    const float travel = std::clamp(distance, 0.0f, kMaxRayLength);
    // Box2D asserts on a ray of zero length.
    if ((dir.x == 0 && dir.y == 0) || travel <= 0) return;
    struct Cb : b2RayCastCallback {
      PhysicsImpl* w;
      uint32_t mask;
      uint64_t stamp;
      float travel;
      bool closest;
      float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = Accept(f, mask);
        // -1 tells Box2D to act as if this fixture were not there and keep the ray's length.
        if (!c) return -1;
        RaycastHit2D h;
        h.collider = c;
        h.rigidbody = c->attached_;
        h.point = V(point);
        h.normal = V(normal);
        h.fraction = fraction;
        h.distance = fraction * travel;
        w->AddCast(h, stamp);
        // Returning the fraction cuts the ray at this hit, so later reports can only be nearer.
        // Returning 1 leaves it at full length, so everything along it is collected. Box2D reports
        // in no particular order, hence the sort in EmitCasts.
        return closest ? fraction : 1.0f;
      }
    } cb;
    cb.w = this;
    cb.mask = mask;
    cb.stamp = stamp;
    cb.travel = travel;
    cb.closest = closestOnly;
    world->RayCast(&cb, B(origin), B(origin + dir * travel));
  }
};

// ---------------------------------------------------------------- PhysicsWorld2D

PhysicsWorld2D::PhysicsWorld2D() : impl_(std::make_unique<PhysicsImpl>()) {}

PhysicsWorld2D& PhysicsWorld2D::Get() {
  // Never destroyed: components going down with the scene at program exit still find it.
  static PhysicsWorld2D* w = [] {
    auto* p = new PhysicsWorld2D();
    Application::Get().Register(p);
    return p;
  }();
  return *w;
}

void PhysicsWorld2D::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld2D::Reset() { impl_->Reset(); }
void PhysicsWorld2D::SetGravity(Vec2 g) {
  // Stored as well as passed on, because gravity() reads this copy and NewWorld starts from it.
  impl_->gravity = g;
  impl_->world->SetGravity(B(g));
}
Vec2 PhysicsWorld2D::gravity() const { return impl_->gravity; }
b2World* PhysicsWorld2D::world() const { return impl_->world.get(); }
int PhysicsWorld2D::bodyCount() const { return impl_->world->GetBodyCount(); }
int64_t PhysicsWorld2D::stepCount() const { return impl_->step; }
bool PhysicsWorld2D::busy() const { return impl_->Busy(); }

namespace {
PhysicsImpl& W() { return PhysicsWorld2D::Get().impl(); }
}  // namespace

// ---------------------------------------------------------------- Collision2D

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

// ---------------------------------------------------------------- Rigidbody2D

namespace {
// Accepts a number or a name. Among integers 1 is Kinematic, 2 is Static and the rest Dynamic; a
// missing key, an unknown name or another JSON type gives def.
RigidbodyType2D ParseBodyType(const nlohmann::json& j, RigidbodyType2D def) {
  auto it = j.find("bodyType");
  if (it == j.end()) return def;
  if (it->is_number_integer()) {
    int v = it->get<int>();
    return v == 1 ? RigidbodyType2D::Kinematic : v == 2 ? RigidbodyType2D::Static : RigidbodyType2D::Dynamic;
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    if (s == "Kinematic") return RigidbodyType2D::Kinematic;
    if (s == "Static") return RigidbodyType2D::Static;
    if (s == "Dynamic") return RigidbodyType2D::Dynamic;
  }
  return def;
}
const char* BodyTypeName(RigidbodyType2D t) {
  return t == RigidbodyType2D::Kinematic ? "Kinematic" : t == RigidbodyType2D::Static ? "Static" : "Dynamic";
}
}  // namespace

// Fields absent from the JSON default to the present value, so a partial object changes just what
// it names. Velocity comes after the body type because SetVelocity ignores a static body.
void Rigidbody2D::Load(const nlohmann::json& j, LoadContext&) {
  SetBodyType(ParseBodyType(j, type_));
  SetMass(ser::Float(j, "mass", mass_));
  // The key linearDrag wins over drag when both are given.
  SetLinearDrag(ser::Float(j, "linearDrag", ser::Float(j, "drag", linear_drag_)));
  SetAngularDrag(ser::Float(j, "angularDrag", angular_drag_));
  SetGravityScale(ser::Float(j, "gravityScale", gravity_scale_));
  SetFreezeRotation(ser::Bool(j, "freezeRotation", freeze_rotation_));
  SetSimulated(ser::Bool(j, "simulated", simulated_));
  if (ser::Has(j, "velocity")) SetVelocity(ser::V2(j, "velocity"));
}

std::string Rigidbody2D::Describe() const {
  char buf[128];
  const Vec2 v = velocity();
  std::snprintf(buf, sizeof buf, "%s mass=%g v=(%.3g,%.3g)%s", BodyTypeName(type_), static_cast<double>(mass_),
                static_cast<double>(v.x), static_cast<double>(v.y), simulated_ ? "" : " unsimulated");
  return buf;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  if (t == type_) return;
  type_ = t;
  if (t == RigidbodyType2D::Static) velocity_ = {};
  // Without a body the stored type is enough, as CreateBody reads it. With one, RefreshBody
  // applies it once Box2D may be changed.
  if (body_) W().RequestRefresh(this);
}
void Rigidbody2D::SetMass(float m) {
  // The floor keeps mass positive: ApplyMass scales by it and AddForce divides by it.
  mass_ = std::max(m, 1e-4f);
  if (body_ && !W().world->IsLocked()) W().ApplyMass(this);
}
void Rigidbody2D::SetLinearDrag(float d) {
  linear_drag_ = std::max(d, 0.0f);
  if (body_) body_->SetLinearDamping(linear_drag_);
}
void Rigidbody2D::SetAngularDrag(float d) {
  angular_drag_ = std::max(d, 0.0f);
  if (body_) body_->SetAngularDamping(angular_drag_);
}
void Rigidbody2D::SetGravityScale(float s) {
  gravity_scale_ = s;
  if (body_) body_->SetGravityScale(s);
}
void Rigidbody2D::SetFreezeRotation(bool f) {
  if (f == freeze_rotation_) return;
  freeze_rotation_ = f;
  if (body_ && !W().world->IsLocked()) {
    body_->SetFixedRotation(f);  // resets the mass data
    W().ApplyMass(this);
  }
}
void Rigidbody2D::SetSimulated(bool s) {
  if (s == simulated_) return;
  simulated_ = s;
  if (body_) W().RequestRefresh(this);
}

// Once a body exists Box2D's value is the true one; velocity_ holds what was last set and serves
// before there is a body.
Vec2 Rigidbody2D::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : velocity_; }
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (type_ == RigidbodyType2D::Static) return;
  velocity_ = v;
  if (body_) body_->SetLinearVelocity(B(v));
}
float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : angular_velocity_;
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (type_ == RigidbodyType2D::Static) return;
  angular_velocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * mathf::kDeg2Rad);
}
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (type_ != RigidbodyType2D::Dynamic) return;
  // Forces add up until the next Step applies their sum. An impulse acts at once, on the body or,
  // without one, on the stored velocity: impulse 6 on mass 2 adds 3.
  if (mode == ForceMode2D::Force) {
    force_ += force;
  } else if (body_) {
    body_->ApplyLinearImpulseToCenter(B(force), true);
  } else {
    velocity_ += force / mass_;
  }
}
void Rigidbody2D::AddTorque(float torque) {
  if (type_ == RigidbodyType2D::Dynamic) torque_ += torque;
}
// Takes effect in the next Step, which then clears it; of several calls before that the last one
// counts.
void Rigidbody2D::MovePosition(Vec2 p) {
  has_move_ = true;
  move_target_ = p;
}
Vec2 Rigidbody2D::position() const { return body_ ? V(body_->GetPosition()) : transform()->position().xy(); }
void Rigidbody2D::SetPosition(Vec2 p) {
  // Moves transform and body together, so a query right after sees the new place without a sync.
  // In a locked world the transform alone moves and the next SyncAll carries it over.
  Transform* t = transform();
  t->SetPosition({p.x, p.y, t->position().z});
  if (body_ && !W().world->IsLocked()) {
    body_->SetTransform(B(p), body_->GetAngle());
    W().WakeAround(body_);
    // Noted as synced, so SyncBody finds no difference and does not place and wake the body a
    // second time.
    synced_pos_ = t->position().xy();
    synced_rot_ = t->rotationZ();
  }
}
float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : transform()->rotationZ(); }

void Rigidbody2D::OnEnable() { W().RequestRefresh(this); }
void Rigidbody2D::OnDisable() {
  // The body is kept and merely disabled by RefreshBody, so its velocity and fixtures are there at
  // the next enable.
  if (body_) W().RequestRefresh(this);
}
void Rigidbody2D::OnDestroy() {
  // Set first: DestroyRigidbody sends the colliders looking for a new rigidbody, and Resolve must
  // pass this one over.
  gone_ = true;
  W().DestroyRigidbody(this);
}
Rigidbody2D::~Rigidbody2D() {
  // After a normal OnDestroy neither condition holds. This catches a component that goes away
  // without one, so that no list or user data keeps its address.
  if (body_ || world_index_ >= 0) W().Forget(this);
}

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D(Kind k) : kind_(k), id_(++g_next_collider_id) {}

Collider2D::~Collider2D() {
  if (world_index_ >= 0 || live_ || own_body_) W().Forget(this);
}

void Collider2D::Load(const nlohmann::json& j, LoadContext&) {
  SetIsTrigger(ser::Bool(j, "isTrigger", is_trigger_));
  SetOffset(ser::V2(j, "offset", offset_));
}

std::string Collider2D::Describe() const {
  std::string s = is_trigger_ ? "trigger" : "solid";
  if (!inWorld()) s += " (not in world)";
  return s;
}

void Collider2D::SetIsTrigger(bool t) {
  if (t == is_trigger_) return;
  is_trigger_ = t;
  // Rebuilt so touching pairs end as one kind and begin again as the other.
  if (inWorld()) W().RequestRefresh(this);
}
void Collider2D::SetOffset(Vec2 o) {
  if (o == offset_) return;
  offset_ = o;
  ShapeChanged();
}
void Collider2D::ShapeChanged() {
  // Outside the world there is nothing to edit; Build reads the current fields when the collider
  // enters it.
  if (inWorld()) W().Reshape(this);
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!inWorld() || !enableNotified()) return false;
  const Transform* owner = attached_ ? attached_->transform() : transform();
  // Takes the transform's pose of this moment, not Box2D's, so a move that has not been synced yet
  // already counts. The shapes themselves are those of the last build or reshape.
  const Pose pose = WorldPose(owner);
  b2Transform xf;
  xf.Set(B(pose.p), pose.rot * mathf::kDeg2Rad);
  for (const b2Fixture* f : fixtures_)
    if (f->GetShape()->TestPoint(xf, B(worldPoint))) return true;
  return false;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // In the world it is the rigidbody the fixtures really sit on. Otherwise it is the one found by
  // walking up now, whether or not it has a body yet.
  return inWorld() ? attached_ : PhysicsImpl::Resolve(this, false);
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  if (!other) return false;
  // Reads the pairs recorded by contact callbacks, so it tells what touched as of the last step
  // and does not test the present shapes.
  auto* p = W().FindPair(id_, other->id_);
  return p && p->touching > 0;
}

uint32_t Collider2D::categoryBits() const { return LayerBit(gameObject() ? gameObject()->layer() : 0); }

b2Body* Collider2D::body() const {
  if (!inWorld()) return nullptr;
  if (own_body_) return own_body_;
  return attached_ ? attached_->body_ : nullptr;
}

void Collider2D::OnEnable() {
  auto& w = W();
  // Registering comes first because it makes the tag, and it happens even when the refresh has to
  // wait.
  w.Register(this);
  w.RequestRefresh(this);
}
void Collider2D::OnDisable() {
  if (inWorld()) W().RequestRefresh(this);
}
void Collider2D::OnDestroy() { W().DestroyCollider(this); }
void Collider2D::OnTransformParentChanged() {
  // A rebuild is needed only if the new parents lead to another rigidbody. Otherwise SyncAll
  // notices the changed pose or scale and reshapes.
  if (inWorld() && PhysicsImpl::Resolve(this, true) != attached_) W().RequestRefresh(this);
}

void CircleCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  SetRadius(ser::Float(j, "radius", radius_));
}
void CircleCollider2D::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  ShapeChanged();
}
float CircleCollider2D::worldRadius() const {
  // Same rule as MakeShapes, the larger axis decides, so the two must be changed together. Without
  // a transform the scale counts as 1.
  const Vec3 s = transform() ? transform()->lossyScale() : Vec3::One();
  return std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.y));
}

void BoxCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  SetSize(ser::V2(j, "size", size_));
}
void BoxCollider2D::SetSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}

namespace {
// Malformed entries are skipped and extra coordinates ignored: [[1,2],["x",3],[4,5,6]] gives (1,
// 2) and (4, 5). Anything but an array gives an empty list.
std::vector<Vec2> ReadPoints(const nlohmann::json& arr) {
  std::vector<Vec2> pts;
  if (!arr.is_array()) return pts;
  for (auto& p : arr)
    if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
      pts.push_back({p[0].get<float>(), p[1].get<float>()});
  return pts;
}
// Returned by reference where a path does not exist, so it has to live as long as the program.
const std::vector<Vec2> kNoPoints;
}  // namespace

void PolygonCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  // An array under paths wins over points. The paths are replaced as a whole, followed by one
  // reshape instead of one per path.
  if (auto it = j.find("paths"); it != j.end() && it->is_array()) {
    std::vector<std::vector<Vec2>> paths;
    for (auto& p : *it) paths.push_back(ReadPoints(p));
    paths_ = std::move(paths);
    ShapeChanged();
  } else if (auto pt = j.find("points"); pt != j.end()) {
    SetPoints(ReadPoints(*pt));
  }
}
const std::vector<Vec2>& PolygonCollider2D::points() const { return paths_.empty() ? kNoPoints : paths_[0]; }
void PolygonCollider2D::SetPoints(std::vector<Vec2> pts) {
  // Replaces all paths with this single one; use SetPath to keep the others.
  paths_.clear();
  paths_.push_back(std::move(pts));
  ShapeChanged();
}
const std::vector<Vec2>& PolygonCollider2D::GetPath(int index) const {
  return (index >= 0 && index < pathCount()) ? paths_[index] : kNoPoints;
}
void PolygonCollider2D::SetPath(int index, std::vector<Vec2> pts) {
  if (index < 0) return;
  // Growing fills the gap with empty paths: index 2 on a polygon with one path leaves path 1
  // empty.
  if (index >= pathCount()) paths_.resize(index + 1);
  paths_[index] = std::move(pts);
  ShapeChanged();
}

void EdgeCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  if (auto it = j.find("points"); it != j.end()) SetPoints(ReadPoints(*it));
}
void EdgeCollider2D::SetPoints(std::vector<Vec2> pts) {
  points_ = std::move(pts);
  ShapeChanged();
}

// ---------------------------------------------------------------- Physics2D

void Physics2D::SyncTransforms() {
  auto& w = W();
  // Queued rebuilds go first, so the sync works on the bodies and fixtures that will remain.
  // Inside a contact callback the flush does nothing and just the sync runs.
  w.FlushPending();
  w.SyncAll();
}
Vec2 Physics2D::gravity() { return PhysicsWorld2D::Get().gravity(); }
void Physics2D::SetGravity(Vec2 g) { PhysicsWorld2D::Get().SetGravity(g); }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  auto& w = W();
  const int a = ClampLayer(layerA), b = ClampLayer(layerB);
  if (ignore) {
    // Both rows change to keep the matrix symmetric: for layers 3 and 5, row 3 loses bit 5 and row
    // 5 loses bit 3.
    w.layer_matrix[a] &= ~(1u << b);
    w.layer_matrix[b] &= ~(1u << a);
  } else {
    w.layer_matrix[a] |= 1u << b;
    w.layer_matrix[b] |= 1u << a;
  }
  // Contacts that already exist would otherwise keep the old rule, so colliders on either layer
  // are filtered again.
  for (Collider2D* c : w.colliders) {
    const int l = ClampLayer(c->gameObject()->layer());
    if (l == a || l == b) W().Refilter(c);
  }
}
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !(W().layer_matrix[ClampLayer(layerA)] & (1u << ClampLayer(layerB)));
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
  if (!a || !b || a == b) return;
  auto& w = W();
  const auto p = PairKey(a->instanceId(), b->instanceId());
  // Inserting at the lower bound keeps the list sorted, which the binary search in IsIgnored
  // depends on. The test for presence keeps duplicates out.
  auto it = std::lower_bound(w.ignored.begin(), w.ignored.end(), p);
  const bool present = it != w.ignored.end() && *it == p;
  if (ignore && !present) w.ignored.insert(it, p);
  if (!ignore && present) w.ignored.erase(it);
  // Box2D consults the filter only for new pairs; refiltering re-checks the touching ones.
  W().Refilter(a);
  W().Refilter(b);
}
bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) {
  return a && b && W().IsIgnored(a->instanceId(), b->instanceId());
}

int Physics2D::OverlapCircleNonAlloc(Vec2 centre, float radius, std::span<Collider2D*> results, uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  w.CollectCircle(centre, radius, layerMask);
  return w.EmitColliders(results);
}
Collider2D* Physics2D::OverlapCircle(Vec2 centre, float radius, uint32_t layerMask) {
  // A span of one element over a local: after sorting, it receives the collider whose centre is
  // nearest.
  Collider2D* out = nullptr;
  return OverlapCircleNonAlloc(centre, radius, {&out, 1}, layerMask) ? out : nullptr;
}

int Physics2D::CircleCastNonAlloc(Vec2 origin, float radius, Vec2 direction, float distance,
                                  std::span<RaycastHit2D> results, uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  w.CollectCircleCast(origin, radius, direction, distance, layerMask);
  return w.EmitCasts(results);
}
RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask) {
  // Keeps its default contents when nothing is hit.
  RaycastHit2D out;
  CircleCastNonAlloc(origin, radius, direction, distance, {&out, 1}, layerMask);
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, uint32_t layerMask) {
  Collider2D* out = nullptr;
  return OverlapPointNonAlloc(point, {&out, 1}, layerMask) ? out : nullptr;
}
int Physics2D::OverlapPointNonAlloc(Vec2 point, std::span<Collider2D*> results, uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  w.CollectPoint(point, layerMask);
  return w.EmitColliders(results);
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  // Passing true lets Box2D shorten the ray at each hit, which is cheaper than collecting them all
  // for a single result.
  w.CollectRay(origin, direction, distance, layerMask, true);
  RaycastHit2D out;
  w.EmitCasts({&out, 1});
  return out;
}
int Physics2D::RaycastNonAlloc(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                               uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  w.CollectRay(origin, direction, distance, layerMask, false);
  return w.EmitCasts(results);
}

// Picks the collider in front at a point. It syncs whatever autoSyncTransforms says, then scans
// the hits itself instead of ordering them by distance: the smallest z wins, so -1 beats 0.
Collider2D* Physics2D::PointPick(Vec2 worldPoint, uint32_t layerMask) {
  auto& w = W();
  w.FlushPending();
  w.SyncAll();
  w.CollectPoint(worldPoint, layerMask);
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (const auto& h : w.hits) {
    const float z = h.c->transform()->position().z;
    if (!best || z < bestZ) {
      best = h.c;
      bestZ = z;
      continue;
    }
    if (z > bestZ) continue;
    const Transform* bt = best->transform();
    const Transform* ht = h.c->transform();
    // At equal z the one later in scene order wins, so a child beats its parent. Two colliders on
    // one object are decided by the higher id, the one created later.
    if (bt == ht ? h.c->instanceId() > best->instanceId() : SceneBefore(bt, ht)) best = h.c;
  }
  // The hits hold raw collider pointers, so they are not left behind after the pick.
  w.hits.clear();
  return best;
}
GameObject* Physics2D::PickGameObject(Vec2 worldPoint, uint32_t layerMask) {
  Collider2D* c = PointPick(worldPoint, layerMask);
  return c ? c->gameObject() : nullptr;
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
  ComponentRegistry::Register<EdgeCollider2D>("EdgeCollider2D");
}

}  // namespace eng
