// Colliders and their shapes: geometry in body space, the fixtures built from it, reshaping in
// place, and the collider components themselves.
#include <box2d/b2_distance.h>

#include <algorithm>

#include "engine/layer_clock.h"
#include "engine/physics2d.h"
#include "engine/physics2d_geometry.h"
#include "engine/physics2d_internal.h"
#include "engine/serialize.h"

namespace eng {
using namespace physics2d_detail;

// The constructor increments before use, so the first collider gets id 1 and 0 is not handed out.
uint64_t physics2d_detail::g_next_collider_id = 0;

namespace {

// What b2PolygonShape::Set accepts without its (enabled) degenerate-polygon asserts: weld as it
// does (points closer than half the linear slop merge), then require a real area.
bool ValidPolygon(const b2Vec2* v, int n) {
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  const float weld = 0.5f * b2_linearSlop;
  b2Vec2 kept[b2_maxPolygonVertices];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    bool dup = false;
    // A point is compared with the points kept so far, so the first of a cluster survives.
    // Distances are squared on both sides to avoid a square root.
    for (int j = 0; j < m && !dup; ++j) dup = b2DistanceSquared(v[i], kept[j]) < weld * weld;
    if (!dup) kept[m++] = v[i];
  }
  if (m < 3) return false;
  float area2 = 0;
  for (int i = 0; i < m; ++i) area2 += b2Cross(kept[i], kept[(i + 1) % m]);
  // The cross products sum to twice the signed area, and the absolute value accepts either
  // winding. With the stock linear slop of 0.005, a square of side 0.003 keeps its four corners,
  // as 0.003 exceeds the weld distance 0.0025, but its area of 0.000009 is rejected.
  return std::fabs(area2) * 0.5f > 1e-5f;
}

// Entries that are not arrays starting with two numbers are dropped, so the result can be shorter
// than the input. Further components are ignored, and a value that is not an array gives an empty
// list.
std::vector<Vec2> ReadPoints(const nlohmann::json& arr) {
  std::vector<Vec2> pts;
  if (!arr.is_array()) return pts;
  for (auto& p : arr)
    if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
      pts.push_back({p[0].get<float>(), p[1].get<float>()});
  return pts;
}
// Lets points() and GetPath() return a reference even when there is no path to refer to.
const std::vector<Vec2> kNoPoints;

}  // namespace

// ---------------------------------------------------------------- the world's side

PhysicsImpl::Pose PhysicsImpl::OwnerPose(const Collider2D* c, const Rigidbody2D* rb) const {
  // Fixture geometry is relative to the body that carries it: the rigidbody's transform if there
  // is one, else the collider's own, where Build places the static body.
  return WorldPose(rb ? rb->transform() : c->transform());
}

// Turns the collider's local geometry into shapes in the space of the body at pose. A Box2D body
// has no scale, so scale is baked into the vertices here and a scale change needs new shapes. The
// result can be empty, which leaves a collider without fixtures. It also updates local_centre_.
void PhysicsImpl::MakeShapes(Collider2D* c, Pose pose, std::vector<ShapeDef>& out) {
  out.clear();
  const Transform* t = c->transform();
  const Vec3 ls = t->lossyScale();
  auto toBody = [&](Vec2 local) {
    // Goes through world space, then takes off the body's position and rotation. A point that
    // lands at x = 7 in the world, for an unrotated body at x = 3, becomes x = 4.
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
      // A Box2D circle cannot become an ellipse, so the larger axis scale counts. Radius 0.5 under
      // scale (2,-3) gives 1.5; the absolute values keep mirrored objects positive.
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
      // Each corner is transformed by itself, so rotation relative to the body and uneven scale
      // are kept. A mirroring scale reverses the winding, which ValidPolygon accepts.
      d.v[0] = toBody(o + Vec2{-h.x, -h.y});
      d.v[1] = toBody(o + Vec2{h.x, -h.y});
      d.v[2] = toBody(o + Vec2{h.x, h.y});
      d.v[3] = toBody(o + Vec2{-h.x, h.y});
      if (ValidPolygon(d.v, d.count)) out.push_back(d);
      break;
    }
    case Collider2D::Kind::Polygon: {
      auto* pc = static_cast<PolygonCollider2D*>(c);
      b2Vec2 sum(0, 0);
      int n = 0;
      for (int p = 0; p < pc->pathCount(); ++p) {
        path_scratch.clear();
        for (Vec2 q : pc->GetPath(p)) {
          const b2Vec2 bq = toBody(q + c->offset_);
          path_scratch.push_back(V(bq));
          sum += bq;
          ++n;
        }
        // Each path is decomposed on its own, so paths add up and do not cut holes in one another.
        DecomposePolygon(path_scratch, b2_maxPolygonVertices, 0.5f * b2_linearSlop, pieces);
        for (auto& piece : pieces) {
          // Guards the copy into d.v below, which has to stay within Box2D's vertex limit.
          if (piece.size() > static_cast<size_t>(b2_maxPolygonVertices)) continue;
          ShapeDef d;
          d.type = ShapeDef::Polygon;
          d.count = static_cast<int>(piece.size());
          for (int k = 0; k < d.count; ++k) d.v[k] = B(piece[k]);
          if (ValidPolygon(d.v, d.count)) out.push_back(d);
        }
      }
      // The centre is the plain average of all path vertices, not the centroid of the area. With
      // no points it stays at the transformed offset.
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
        // The last point counts towards the centre but starts no segment, so the chain stays open:
        // three points give at most two edges.
        if (i + 1 == pts.size()) break;
        const b2Vec2 b = toBody(pts[i + 1] + c->offset_);
        // Segments shorter than the linear slop are skipped, as Box2D treats such lengths as zero.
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
  c->local_centre_[0] = centre.x;
  c->local_centre_[1] = centre.y;
}

// Fills only the shape that matches d.type; the caller has to pick the same one afterwards.
void PhysicsImpl::Assign(const ShapeDef& d, b2CircleShape& circle, b2PolygonShape& poly, b2EdgeShape& edge) {
  switch (d.type) {
    case ShapeDef::Circle:
      circle.m_p = d.v[0];
      circle.m_radius = d.radius;
      break;
    case ShapeDef::Polygon: poly.Set(d.v, d.count); break;
    case ShapeDef::Edge: edge.SetTwoSided(d.v[0], d.v[1]); break;
  }
}

// Remembers the layer, scale and relative pose that the current fixtures were built from. The
// relative pose is stored only for a collider on another object than its rigidbody, since on the
// same object the two cannot drift apart.
void PhysicsImpl::CacheSyncState(Collider2D* c, Rigidbody2D* rb) {
  const Transform* t = c->transform();
  c->synced_layer_ = c->gameObject()->layer();
  c->synced_scale_ = t->lossyScale();
  if (rb && rb->gameObject() != c->gameObject()) {
    const Pose body = WorldPose(rb->transform()), own = WorldPose(t);
    c->synced_rel_pos_ = InvRotate(own.p - body.p, body.rot);
    c->synced_rel_rot_ = own.rot - body.rot;
  }
}

// Expects a collider with no fixtures and no body of its own, so callers run RemoveFixtures first.
// It attaches to rb's body, or creates a static body at the collider's pose when rb is null or has
// no body yet.
void PhysicsImpl::Build(Collider2D* c, Rigidbody2D* rb) {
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
  // Compared before attached_ is overwritten, so the counter moves only when the owner really
  // changes.
  if (c->attached_ != rb) ++detail::g_contact_receiver_changes;
  c->attached_ = rb;
  c->live_ = true;
  if (rb && std::find(rb->colliders_.begin(), rb->colliders_.end(), c) == rb->colliders_.end())
    rb->colliders_.push_back(c);
  MakeShapes(c, OwnerPose(c, rb), shapes);
  for (const ShapeDef& d : shapes) {
    // These shapes may live on the stack because CreateFixture clones the shape it is given.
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
    // The fixture keeps a raw pointer to the tag, so the tag has to live as long as the fixture.
    // This is why deferred destruction moves the tag along with it.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c->tag_.get());
    c->fixtures_.push_back(body->CreateFixture(&fd));
  }
  WakeAround(body);
  CacheSyncState(c, rb);
  c->transform()->ListWatched();  // the next sync looks at it, as a full look would
  // CreateFixture with a density above zero recomputes the body's mass from its fixtures, so mass_
  // has to be applied again.
  if (rb) ApplyMass(rb);
}

// Undoes Build. A collider's own static body takes its fixtures with it, while fixtures on a
// rigidbody's body are destroyed one by one. On a collider that was never built it changes
// nothing, so RefreshCollider can call it unconditionally.
void PhysicsImpl::RemoveFixtures(Collider2D* c) {
  Rigidbody2D* rb = c->attached_;
  if (c->own_body_) {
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
    // With the fixtures gone, the body's centre and inertia must be worked out from the remaining
    // ones.
    ApplyMass(rb);
  }
}

// Rebuilds from nothing: the old fixtures go even if nothing changed, and new ones come only if
// the collider is enabled and not dying. Resolve runs afresh, so this is also how a collider
// changes owner.
void PhysicsImpl::RefreshCollider(Collider2D* c) {
  const bool want = c->enableNotified() && !Dying(c);
  RemoveFixtures(c);
  if (want) Build(c, Resolve(c, true));
}

// Edits the existing fixtures' shapes in place, which avoids destroying and recreating them. That
// works only if the new shapes match the fixtures in number, order and type.
void PhysicsImpl::Reshape(Collider2D* c) {
  if (!c->inWorld()) return;
  Rigidbody2D* rb = c->attached_;
  MakeShapes(c, OwnerPose(c, rb), shapes);
  bool same = shapes.size() == c->fixtures_.size();
  for (size_t i = 0; same && i < shapes.size(); ++i) {
    const b2Shape::Type t = c->fixtures_[i]->GetType();
    same = (shapes[i].type == ShapeDef::Circle && t == b2Shape::e_circle) ||
           (shapes[i].type == ShapeDef::Polygon && t == b2Shape::e_polygon) ||
           (shapes[i].type == ShapeDef::Edge && t == b2Shape::e_edge);
  }
  // A polygon that went from two pieces to three cannot be edited in place, and a locked world may
  // not be touched. Both cases fall back to a full rebuild.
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
  // Editing a shape directly does not update the body's mass data, so centre and inertia are
  // recomputed here.
  if (rb) ApplyMass(rb);
}

// Removes the collider for good. If the world is busy, its fixtures, static body and tag move into
// an orphan entry, and the collider is left with no tie to them, so it can be deleted before they
// are.
void PhysicsImpl::DestroyCollider(Collider2D* c) {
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
      o.rb = c->attached_;
      // The rigidbody must forget the collider now, or a later DestroyRigidbody would follow a
      // pointer to a deleted object.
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

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D(Kind k) : kind_(k), id_(++g_next_collider_id) { AddKind(kKindCollider2D); }

// Covers a collider that still has ties to the world when it is deleted; after DestroyCollider the
// live_ and own_body_ tests are already false.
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
  // Counted even when the collider is not in the world, so anyone watching the counter sees every
  // change. Only a collider in the world is reshaped.
  ++detail::g_collider_shape_changes;
  if (inWorld()) W().Reshape(this);
}

// Tests against the owner transform's present pose, not the b2Body's, so it follows a transform
// that moved since the last sync. Box2D's edge shapes contain no point, so an edge collider always
// gives false.
bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!inWorld() || !enableNotified()) return false;
  const Transform* owner = attached_ ? attached_->transform() : transform();
  const Pose pose = WorldPose(owner);
  b2Transform xf;
  xf.Set(B(pose.p), pose.rot * mathf::kDeg2Rad);
  for (const b2Fixture* f : fixtures_)
    if (f->GetShape()->TestPoint(xf, B(worldPoint))) return true;
  return false;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // Outside the world attached_ says nothing, so the hierarchy is searched, and a rigidbody that
  // has no body yet counts too.
  return inWorld() ? attached_ : PhysicsImpl::Resolve(this, false);
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  if (!other) return false;
  auto* p = W().FindPair(id_, other->id_);
  return p && p->touching > 0;
}

uint32_t Collider2D::categoryBits() const { return LayerBit(gameObject() ? gameObject()->layer() : 0); }

// Gives the collider's own static body or the rigidbody's body, and nullptr when it is not in the
// world.
b2Body* Collider2D::body() const {
  if (!inWorld()) return nullptr;
  if (own_body_) return own_body_;
  return attached_ ? attached_->body_ : nullptr;
}

void Collider2D::OnEnable() {
  auto& w = W();
  w.Register(this);
  w.RequestRefresh(this);
}
void Collider2D::OnDisable() {
  if (inWorld()) W().RequestRefresh(this);
}
void Collider2D::OnDestroy() { W().DestroyCollider(this); }
void Collider2D::OnTransformParentChanged() {
  // A move that leaves the nearest rigidbody the same needs no new owner, so nothing is requested
  // here for it.
  if (inWorld() && PhysicsImpl::Resolve(this, true) != attached_) W().RequestRefresh(this);
}

// ---------------------------------------------------------------- the shapes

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
  const Vec3 s = transform() ? transform()->lossyScale() : Vec3::One();
  // Must follow the same rule as the circle case in MakeShapes, or the reported radius differs
  // from the simulated one.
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

void PolygonCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  // "paths" wins over "points" when it is an array. An empty array removes all paths, and a
  // malformed path becomes an empty one, so later paths keep their index.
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
  // Replaces every path, not just the first: a polygon with three paths has one afterwards.
  paths_.clear();
  paths_.push_back(std::move(pts));
  ShapeChanged();
}
const std::vector<Vec2>& PolygonCollider2D::GetPath(int index) const {
  return (index >= 0 && index < pathCount()) ? paths_[index] : kNoPoints;
}
void PolygonCollider2D::SetPath(int index, std::vector<Vec2> pts) {
  if (index < 0) return;
  // Indices that are skipped become empty paths. SetPath(3, ...) on a polygon with one path leaves
  // four, with 1 and 2 empty.
  if (index >= pathCount()) paths_.resize(index + 1);
  paths_[index] = std::move(pts);
  ShapeChanged();
}

// Gives the first path only, in world space with the offset applied. It reads the component and
// transform, not the fixtures, so it needs no body. out is cleared even on failure, and false
// means no polygon or no points.
bool PolygonWorldPoints(const GameObject* go, std::vector<Vec2>& out) {
  out.clear();
  auto* poly = go ? go->GetComponent<PolygonCollider2D>() : nullptr;
  if (!poly) return false;
  const Transform* t = go->transform();
  for (Vec2 p : poly->points()) out.push_back(t->TransformPoint(Vec3(p.x + poly->offset().x, p.y + poly->offset().y, 0)).xy());
  return !out.empty();
}

void EdgeCollider2D::Load(const nlohmann::json& j, LoadContext& ctx) {
  Collider2D::Load(j, ctx);
  if (auto it = j.find("points"); it != j.end()) SetPoints(ReadPoints(*it));
}
// Unlike the circle and box setters this does not compare with the old value, so every call counts
// as a shape change.
void EdgeCollider2D::SetPoints(std::vector<Vec2> pts) {
  points_ = std::move(pts);
  ShapeChanged();
}

}  // namespace eng
