// The physics world: registration of bodies and colliders, deferred changes, transform sync and
// the fixed step.
#include <algorithm>

#include "engine/layer_clock.h"
#include "engine/physics2d.h"
#include "engine/physics2d_internal.h"

// Box2D reads the wall clock several times per island and step only to fill its profile, which
// nothing here reads. The library's own calls resolve to these, so a step reads no clock.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace eng {
using namespace physics2d_detail;

PhysicsImpl::PhysicsImpl() {
  events.reserve(256);
  delivering_events.reserve(256);
  pairs.reserve(256);
  hits.reserve(512);
  casts.reserve(512);
  shapes.reserve(16);
  NewWorld();
}

void PhysicsImpl::NewWorld() {
  world = std::make_unique<b2World>(B(gravity));
  world->SetContactListener(this);
  world->SetContactFilter(this);
  // Bodies at rest sleep. Box2D updates no contact between two bodies that are not awake, so
  // whatever code moves, reshapes, refilters or enables wakes what it may now touch (WakeAround).
  world->SetAllowSleeping(true);
  // Discrete collision: nothing here moves fast enough to pass through a collider within one step.
  world->SetContinuousPhysics(false);
  layer_matrix.fill(~0u);
}

void PhysicsImpl::WakeAround(b2Body* b) {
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
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world->QueryAABB(&waker, f->GetAABB(i));
}

// ---------------------------------------------------------------- registration

void PhysicsImpl::Register(Collider2D* c) {
  if (!c->tag_) {
    c->tag_ = std::make_unique<ColliderTag>();
    c->tag_->collider = c;
    c->tag_->id = c->id_;
  }
  if (c->world_index_ >= 0) return;
  c->world_index_ = static_cast<int>(colliders.size());
  colliders.push_back(c);
  c->transform()->Watch(+1);
}
void PhysicsImpl::Unregister(Collider2D* c) {
  if (c->world_index_ < 0) return;
  const int i = c->world_index_;
  colliders[i] = colliders.back();
  colliders[i]->world_index_ = i;
  colliders.pop_back();
  c->world_index_ = -1;
  if (!quiet) c->transform()->Watch(-1);  // quiet: its objects are going down with it
}
void PhysicsImpl::Register(Rigidbody2D* rb) {
  if (rb->world_index_ >= 0) return;
  rb->world_index_ = static_cast<int>(bodies.size());
  bodies.push_back(rb);
  rb->stepped_ = rb->transform();
  rb->stepped_->Watch(+1);
}
void PhysicsImpl::Unregister(Rigidbody2D* rb) {
  if (rb->world_index_ < 0) return;
  const int i = rb->world_index_;
  bodies[i] = bodies.back();
  bodies[i]->world_index_ = i;
  bodies.pop_back();
  rb->world_index_ = -1;
  if (!quiet) rb->transform()->Watch(-1);
}

// ---------------------------------------------------------------- deferral

void PhysicsImpl::RequestRefresh(Rigidbody2D* rb) {
  if (Busy()) {
    pending.push_back({Ref<Component>(rb), true});
  } else {
    RefreshBody(rb);
  }
}
void PhysicsImpl::RequestRefresh(Collider2D* c) {
  if (Busy()) {
    pending.push_back({Ref<Component>(c), false});
  } else {
    RefreshCollider(c);
  }
}

void PhysicsImpl::FlushPending() {
  if (Busy()) return;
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
    for (auto& o : orphans)
      if (Rigidbody2D* rb = o.rb.get()) ApplyMass(rb);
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

// ---------------------------------------------------------------- stepping

void PhysicsImpl::Ahead(const std::vector<Rigidbody2D*>& v, size_t i) {
  if (i + 8 < v.size()) __builtin_prefetch(&v[i + 8]->body_);
  if (i + 4 < v.size()) {
    const Rigidbody2D* rb = v[i + 4];
    __builtin_prefetch(rb->body_);
    __builtin_prefetch(rb->stepped_);
  }
}
void PhysicsImpl::Ahead(const std::vector<Collider2D*>& v, size_t i) {
  if (i + 8 < v.size()) __builtin_prefetch(v[i + 8]);
  if (i + 4 < v.size()) __builtin_prefetch(v[i + 4]->transform());
}

// Nothing up the parent chain changed since the last check: the pose cannot have moved.
void PhysicsImpl::SyncBody(Rigidbody2D* rb) {
  const uint64_t now = Transform::changeClock();
  if (rb->transform()->ChainChangedAt() <= rb->synced_clock_) return;
  rb->synced_clock_ = now;
  const Pose pose = WorldPose(rb->transform());
  if (pose.p == rb->synced_pos_ && pose.rot == rb->synced_rot_) return;
  rb->body_->SetTransform(B(pose.p), pose.rot * mathf::kDeg2Rad);
  WakeAround(rb->body_);
  rb->synced_pos_ = pose.p;
  rb->synced_rot_ = pose.rot;
}

void PhysicsImpl::SyncCollider(Collider2D* c, bool layersMoved) {
  if (!c->live_) return;
  const Transform* t = c->transform();
  if (layersMoved && c->gameObject()->layer() != c->synced_layer_) {
    c->synced_layer_ = c->gameObject()->layer();
    Refilter(c);
  }
  if (t->ChainChangedAt() <= c->synced_clock_) return;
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
  bool reshape = !(t->lossyScale() == c->synced_scale_);
  if (!reshape && c->attached_ && c->attached_->gameObject() != c->gameObject()) {
    const Pose body = WorldPose(c->attached_->transform()), own = WorldPose(t);
    // Recomputed from world poses, so rounding moves it slightly as the body travels.
    const Vec2 rel = InvRotate(own.p - body.p, body.rot);
    reshape = (rel - c->synced_rel_pos_).SqrLength() > 1e-8f ||
              std::fabs(own.rot - body.rot - c->synced_rel_rot_) > 1e-3f;
  }
  if (reshape) Reshape(c);
}

void PhysicsImpl::SyncAll() {
  if (world->IsLocked()) return;
  // A collider built since the last look took its object's layer then (CacheSyncState).
  const bool layersMoved = detail::g_layer_changes != synced_layer_changes;
  synced_layer_changes = detail::g_layer_changes;
  // What changed since the last look; changes made while looking count for the next one.
  TransformWatch& changes = Transform::watchedChanges();
  const bool everything = changes.above || layersMoved;
  std::swap(changed_scratch, changes.listed);
  changes.listed.clear();
  changes.above = false;
  ++changes.round;
  if (everything) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      Ahead(bodies, i);
      Rigidbody2D* rb = bodies[i];
      if (rb->body_->IsEnabled()) SyncBody(rb);
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
      Ahead(colliders, i);
      SyncCollider(colliders[i], layersMoved);
    }
  } else {
    // Only the bodies and colliders on changed transforms, in the order a full look takes them:
    // the order of the poses handed to Box2D is part of what it computes.
    body_scratch.clear();
    collider_scratch.clear();
    for (Transform* t : changed_scratch) {
      if (!t) continue;
      for (const auto& comp : t->gameObject()->components()) {
        if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get())) {
          if (rb->world_index_ >= 0) body_scratch.push_back(rb->world_index_);
        } else if (auto* c = dynamic_cast<Collider2D*>(comp.get())) {
          if (c->world_index_ >= 0) collider_scratch.push_back(c->world_index_);
        }
      }
    }
    std::sort(body_scratch.begin(), body_scratch.end());
    std::sort(collider_scratch.begin(), collider_scratch.end());
    for (int i : body_scratch)
      if (bodies[static_cast<size_t>(i)]->body_->IsEnabled()) SyncBody(bodies[static_cast<size_t>(i)]);
    for (int i : collider_scratch) SyncCollider(colliders[static_cast<size_t>(i)], false);
  }
  changed_scratch.clear();
}

void PhysicsImpl::Step(float dt) {
  FlushPending();
  SyncAll();
  for (size_t i = 0; i < bodies.size(); ++i) {
    Ahead(bodies, i);
    Rigidbody2D* rb = bodies[i];
    b2Body* b = rb->body_;
    if (!b->IsEnabled()) continue;
    rb->slept_ = !b->IsAwake();
    if (rb->force_.x != 0 || rb->force_.y != 0) b->ApplyForceToCenter(B(rb->force_), true);
    if (rb->torque_ != 0) b->ApplyTorque(rb->torque_, true);
    if (rb->has_move_ && dt > 0 && b->GetType() != b2_staticBody) {
      rb->saved_velocity_ = V(b->GetLinearVelocity());
      b->SetLinearVelocity(B((rb->move_target_ - V(b->GetPosition())) / dt));
    }
  }
  ++step;
  if (PhysicsWorld2D::beforeWorldStep) PhysicsWorld2D::beforeWorldStep(*world, dt);
  world->Step(dt, std::max(1, Physics2D::velocityIterations), std::max(1, Physics2D::positionIterations));
  // The poses written back are the bodies' own: they are recorded as synced below, not listed.
  Transform::watchedChanges().quiet = true;
  for (size_t i = 0; i < bodies.size(); ++i) {
    Ahead(bodies, i);
    Rigidbody2D* rb = bodies[i];
    b2Body* b = rb->body_;
    const bool moved = rb->has_move_;
    rb->force_ = {};
    rb->torque_ = 0;
    rb->has_move_ = false;
    if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    if (rb->slept_ && !b->IsAwake()) continue;  // asleep through the step: it did not move
    Transform* t = rb->stepped_;
    const b2Vec2 p = b->GetPosition();
    t->SetPositionXY(p.x, p.y);
    // The pose just written, not read back through the parents: it is compared only once the
    // chain has changed again, and a difference in the last bit at most re-places the body.
    rb->synced_pos_ = {p.x, p.y};
    if (!rb->freeze_rotation_) {
      t->SetRotationZ(b->GetAngle() * kRad2Deg);
      rb->synced_rot_ = t->rotationZ();
    }
    // Its colliders are left alone: moving the body's own object changes nothing they sync (the
    // scale, the pose relative to a body elsewhere), and the write is not listed, so only a sync
    // of everything looks at them, finding nothing to do.
    rb->synced_clock_ = Transform::changeClock();
    if (moved) b->SetLinearVelocity(B(rb->saved_velocity_));
  }
  Transform::watchedChanges().quiet = false;
  Deliver();
}

void PhysicsImpl::Reset() {
  quiet = true;
  for (Collider2D* c : colliders) c->transform()->Watch(-1);
  for (Rigidbody2D* rb : bodies) rb->transform()->Watch(-1);
  Transform::watchedChanges().above = true;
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
  orphans.clear();
  doomed_bodies.clear();
  ClearPairs();
  events.clear();
  delivering_events.clear();
  ignored.clear();
  gravity = {};
  step = 0;
  synced_layer_changes = ~uint64_t{0};
  g_next_collider_id = 0;
  world.reset();
  NewWorld();
  Physics2D::queriesHitTriggers = true;
  Physics2D::queriesStartInColliders = true;
  Physics2D::autoSyncTransforms = false;
  Physics2D::velocityIterations = 8;
  Physics2D::positionIterations = 3;
  delivering = false;
  quiet = false;
}

void PhysicsImpl::Forget(Collider2D* c) {
  const bool q = quiet;
  quiet = true;
  DestroyCollider(c);
  quiet = q;
}
void PhysicsImpl::Forget(Rigidbody2D* rb) {
  const bool q = quiet;
  quiet = true;
  DestroyRigidbody(rb);
  quiet = q;
}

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
  impl_->gravity = g;
  impl_->world->SetGravity(B(g));
}
Vec2 PhysicsWorld2D::gravity() const { return impl_->gravity; }
b2World* PhysicsWorld2D::world() const { return impl_->world.get(); }
int PhysicsWorld2D::bodyCount() const { return impl_->world->GetBodyCount(); }
int64_t PhysicsWorld2D::stepCount() const { return impl_->step; }
bool PhysicsWorld2D::busy() const { return impl_->Busy(); }

// ---------------------------------------------------------------- Physics2D: sync and settings

void Physics2D::SyncTransforms() {
  auto& w = W();
  w.FlushPending();
  w.SyncAll();
}
Vec2 Physics2D::gravity() { return PhysicsWorld2D::Get().gravity(); }
void Physics2D::SetGravity(Vec2 g) { PhysicsWorld2D::Get().SetGravity(g); }

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
  ComponentRegistry::Register<EdgeCollider2D>("EdgeCollider2D");
}

}  // namespace eng
