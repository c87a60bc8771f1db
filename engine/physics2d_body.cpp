// Rigidbody2D and the b2Body behind it: creation at the first enable, type, mass and simulation
// changes, and destruction (the colliders it carried find a new home).
#include <algorithm>
#include <cstdio>

#include "engine/physics2d.h"
#include "engine/physics2d_internal.h"
#include "engine/serialize.h"

namespace eng {
using namespace physics2d_detail;

namespace {

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// An integer is read as 1 for Kinematic and 2 for Static, and any other integer gives Dynamic. An
// unknown string, or a value that is neither integer nor string, gives def instead, so a bad entry
// leaves the caller's type alone.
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

// ---------------------------------------------------------------- the world's side

Rigidbody2D* PhysicsImpl::Resolve(const Collider2D* c, bool withBody) {
  // The walk starts at the collider's own object and goes up, so the nearest usable rigidbody
  // wins. One that is dying or has gone_ set is passed over and the search goes on above it.
  for (const Transform* t = c->transform(); t; t = t->parent()) {
    auto* rb = t->gameObject()->GetComponent<Rigidbody2D>();
    if (!rb || Dying(rb) || rb->gone_) continue;
    // The nearest rigidbody ends the search even while it has no body. Going further up would tie
    // the collider to an ancestor's body; with nullptr, Build gives it a static body, and
    // RefreshBody moves it over once this rigidbody gets one.
    if (withBody && !rb->body_) return nullptr;
    return rb;
  }
  return nullptr;
}

void PhysicsImpl::ApplyMass(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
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
    const float central = (shape.I - shape.mass * cc) * (rb->mass_ / shape.mass);
    // Box2D asserts on a non-positive central inertia: a shape without one does not rotate.
    if (central > 1e-5f * (1.0f + rb->mass_ * cc)) md.I = central + rb->mass_ * cc;
  }
  b->SetMassData(&md);
}

// Starts the body from the transform's pose and the cached fields, so a velocity set before the
// body existed takes effect here. Angles are degrees on our side and radians in Box2D. The world
// must not be locked when this runs.
void PhysicsImpl::CreateBody(Rigidbody2D* rb) {
  const Pose pose = WorldPose(rb->transform());
  b2BodyDef def;
  def.type = ToB2(rb->type_);
  def.position = B(pose.p);
  def.angle = pose.rot * mathf::kDeg2Rad;
  def.linearVelocity = B(rb->velocity_);
  def.angularVelocity = rb->angular_velocity_ * mathf::kDeg2Rad;
  def.linearDamping = rb->linear_drag_;
  def.angularDamping = rb->angular_drag_;
  def.gravityScale = rb->gravity_scale_;
  def.fixedRotation = rb->freeze_rotation_;
  def.enabled = rb->enableNotified() && rb->simulated_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->body_ = world->CreateBody(&def);
  rb->synced_pos_ = pose.p;
  rb->synced_rot_ = pose.rot;
  Register(rb);
  rb->transform()->ListWatched();
}

// Brings the body in line with the component: creates it if needed, then applies type, enabled
// state and mass. Each step compares with the body's current state, so a repeated call does little
// more than recompute the mass.
void PhysicsImpl::RefreshBody(Rigidbody2D* rb) {
  if (Dying(rb) || !rb->awoken()) return;
  if (!rb->body_) {
    if (!rb->enableNotified()) return;  // the body appears at the first enable
    CreateBody(rb);
    ApplyMass(rb);
    // Colliders that went live before this rigidbody move onto its body.
    std::vector<Collider2D*> found;
    rb->gameObject()->GetComponentsInChildren<Collider2D>(found, false);
    // Only live colliders whose nearest rigidbody is now rb are moved. One below a nested
    // rigidbody resolves to that one, or to nullptr if it has no body yet, and stays where it is.
    for (Collider2D* c : found)
      if (c->live_ && c->attached_ != rb && Resolve(c, true) == rb) {
        RemoveFixtures(c);
        Build(c, rb);
      }
  }
  b2Body* b = rb->body_;
  if (b->GetType() != ToB2(rb->type_)) {
    b->SetType(ToB2(rb->type_));
    if (rb->type_ == RigidbodyType2D::Static) rb->velocity_ = {};
  }
  const bool want = rb->enableNotified() && rb->simulated_;
  if (want != b->IsEnabled()) {
    // The pose is synced before enabling, because Box2D creates the broad-phase proxies at the
    // body's current transform at that moment.
    if (want) SyncBody(rb);
    b->SetEnabled(want);
    if (want) WakeAround(b);
  }
  // This has to come after SetType, which makes Box2D recompute the mass from the fixture
  // densities and so drops mass_.
  ApplyMass(rb);
}

// Detaches all carried colliders first, then destroys the body at once or queues it while the
// world is busy. Either way rb ends with no body and an empty collider list.
void PhysicsImpl::DestroyRigidbody(Rigidbody2D* rb) {
  if (!rb->body_) {
    Unregister(rb);
    return;
  }
  // The body takes its fixtures with it; the colliders it carried find a new home.
  std::vector<Collider2D*> carried;
  carried.swap(rb->colliders_);
  for (Collider2D* c : carried) {
    // These fixture pointers die with the body. With the list emptied, a later RemoveFixtures on
    // the collider has nothing left to destroy twice.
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
      o.tag->collider = nullptr;
      orphans.push_back(std::move(o));
      c->tag_ = std::make_unique<ColliderTag>();
      c->tag_->collider = c;
      c->tag_->id = c->id_;
    }
  }
  if (quiet) return;  // teardown: the scene is going, nothing to re-home
  // Resolve skips a rigidbody with gone_ set, so the refresh attaches each collider to the next
  // rigidbody up, or gives it a static body of its own.
  for (Collider2D* c : carried)
    if (!Dying(c)) RequestRefresh(c);
}

// ---------------------------------------------------------------- Rigidbody2D

void Rigidbody2D::Load(const nlohmann::json& j, LoadContext&) {
  // The type is set first because SetVelocity ignores a Static body: with "Static" and a velocity
  // in the same JSON, the velocity is dropped. Every default is the current value, so keys that
  // are absent change nothing.
  SetBodyType(ParseBodyType(j, type_));
  SetMass(ser::Float(j, "mass", mass_));
  // "linearDrag" wins over "drag", which wins over the current value.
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

// Only the fields change here; the b2Body keeps its old type until the requested refresh. Until
// then velocity() still reports the body's own value.
void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  if (t == type_) return;
  type_ = t;
  if (t == RigidbodyType2D::Static) velocity_ = {};
  if (body_) W().RequestRefresh(this);
}
void Rigidbody2D::SetMass(float m) {
  // The floor keeps mass_ positive, which the division in AddImpulse and the scaling in ApplyMass
  // rely on. SetMass(0) stores 0.0001.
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

// Once a body exists it holds the true velocity, since the solver changes it; velocity_ is only
// the last value set from this side.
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
void Rigidbody2D::AddImpulse(Vec2 force) {
  if (body_) {
    body_->ApplyLinearImpulseToCenter(B(force), true);
  } else {
    // Without a body the impulse goes into the cached velocity, which CreateBody hands to Box2D.
    // An impulse of (4,0) at mass 2 adds (2,0).
    velocity_ += force / mass_;
  }
}
void Rigidbody2D::AddTorque(float torque) {
  // Torque is only summed here and reaches no body in this call; several calls add up.
  if (type_ == RigidbodyType2D::Dynamic) torque_ += torque;
}
// Only stores the target and leaves transform and body untouched. A second call before the target
// is used replaces the first.
void Rigidbody2D::MovePosition(Vec2 p) {
  has_move_ = true;
  move_target_ = p;
}
Vec2 Rigidbody2D::position() const { return body_ ? V(body_->GetPosition()) : transform()->position().xy(); }
// Teleports the transform, keeping its z, and then the body, keeping the body's angle. In a locked
// world, or without a body, only the transform moves.
void Rigidbody2D::SetPosition(Vec2 p) {
  Transform* t = transform();
  t->SetPosition({p.x, p.y, t->position().z});
  if (body_ && !W().world->IsLocked()) {
    body_->SetTransform(B(p), body_->GetAngle());
    W().WakeAround(body_);
    // Recording the new pose as already synced marks transform and body as agreeing after the
    // teleport.
    synced_pos_ = t->position().xy();
    synced_rot_ = t->rotationZ();
  }
}
float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : transform()->rotationZ(); }

void Rigidbody2D::OnEnable() { W().RequestRefresh(this); }
// The body is not destroyed: RefreshBody finds enableNotified() false and disables it, so it is
// still there at the next enable.
void Rigidbody2D::OnDisable() {
  if (body_) W().RequestRefresh(this);
}
void Rigidbody2D::OnDestroy() {
  // Must be set before DestroyRigidbody, whose refresh requests lead back to Resolve; otherwise
  // the colliders could attach to this rigidbody again.
  gone_ = true;
  W().DestroyRigidbody(this);
}
Rigidbody2D::~Rigidbody2D() {
  if (body_ || world_index_ >= 0) W().Forget(this);
}

}  // namespace eng
