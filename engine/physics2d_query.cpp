// World queries: overlaps, circle casts, rays and pointer picking. Hits gather in the world's
// reused buffers (no allocation in steady state) and leave sorted nearest first.
#include <box2d/b2_distance.h>

#include <algorithm>

#include "engine/physics2d.h"
#include "engine/physics2d_internal.h"

namespace eng {
using namespace physics2d_detail;

namespace {

// Upper limit for the travel of casts and rays. It keeps the end point finite: an infinite
// distance along (1, 0) would otherwise multiply out to (inf, NaN).
constexpr float kMaxRayLength = 1e6f;

// Depth-first scene order: true when a comes before b (a parent before its children).
int Depth(const Transform* t) {
  // Counts the parents above t, so a root has depth 0; t must not be null.
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}
// Lifts the deeper transform to the other's depth, then climbs both together until they are
// siblings and compares sibling indices. For a = root/0/2 and b = root/1 the depths are 2 and 1,
// so a is lifted to root/0, and 0 < 1 puts a first.
bool SceneBefore(const Transform* a, const Transform* b) {
  if (a == b) return false;
  int da = Depth(a), db = Depth(b);
  const Transform* ua = a;
  const Transform* ub = b;
  for (; da > db; --da) ua = ua->parent();
  for (; db > da; --db) ub = ub->parent();
  // Only the deeper side was lifted, so ua is still a exactly when a is the ancestor.
  if (ua == ub) return ua == a;  // one contains the other: the ancestor comes first
  // Both sides are at equal depth here, so they run out of parents together; two separate roots
  // end the loop with null parents on both sides.
  while (ua->parent() != ub->parent()) {
    ua = ua->parent();
    ub = ub->parent();
  }
  return ua->GetSiblingIndex() < ub->GetSiblingIndex();
}

}  // namespace

// ---------------------------------------------------------------- the world's side

void PhysicsImpl::PrepareQuery() {
  // With autoSyncTransforms off, a query sees the poses of the last sync, not transform changes
  // made since.
  if (Physics2D::autoSyncTransforms) SyncAll();
}

// The filter shared by the query callbacks. The collider is null for fixtures still waiting for a
// deferred destroy, so those are passed over although Box2D still reports them.
Collider2D* PhysicsImpl::Accept(const b2Fixture* f, uint32_t mask) {
  Collider2D* c = ColliderOf(f);
  if (!c || !c->enableNotified()) return nullptr;
  if (!(mask & LayerBit(c->gameObject()->layer()))) return nullptr;
  if (f->IsSensor() && !Physics2D::queriesHitTriggers) return nullptr;
  return c;
}
// The centre is kept in body space, so the fixture serves only to reach the body's current
// transform.
b2Vec2 PhysicsImpl::CentreOf(const Collider2D* c, const b2Fixture* f) {
  return f->GetBody()->GetWorldPoint(b2Vec2(c->local_centre_[0], c->local_centre_[1]));
}

// Sorts before cutting to the size of results, so a short span gets the nearest colliders. Returns
// the number written, not the number found; entries past it stay untouched.
int PhysicsImpl::EmitColliders(std::span<Collider2D*> results) {
  std::sort(hits.begin(), hits.end());
  const size_t n = std::min(hits.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = hits[i].c;
  return static_cast<int>(n);
}

void PhysicsImpl::CollectCircle(Vec2 centre, float radius, uint32_t mask) {
  hits.clear();
  // A fresh stamp makes the marks of earlier queries stale at once, without a pass over the
  // colliders to clear them.
  const uint64_t stamp = ++query_stamp;
  b2CircleShape circle;
  circle.m_p.SetZero();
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
      // Returning true tells Box2D to go on; false would end the whole query.
      if (!c || c->query_stamp_ == stamp) return true;
      const b2Shape* s = f->GetShape();
      for (int32 k = 0; k < s->GetChildCount(); ++k) {
        if (!b2TestOverlap(circle, 0, s, k, *xf, f->GetBody()->GetTransform())) continue;
        // Marked only after a real overlap: when one piece of a concave collider misses, its other
        // pieces must still be tested.
        c->query_stamp_ = stamp;
        // The key is the squared distance to the collider's centre, not to its edge. A large
        // collider around the query point with its centre 5 away (25) sorts after a small one with
        // its centre 2 away (4).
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
  // The box only preselects fixtures; b2TestOverlap in the callback decides.
  b2AABB box;
  box.lowerBound = B(centre) - b2Vec2(circle.m_radius, circle.m_radius);
  box.upperBound = B(centre) + b2Vec2(circle.m_radius, circle.m_radius);
  world->QueryAABB(&cb, box);
}

void PhysicsImpl::CollectPoint(Vec2 point, uint32_t mask) {
  hits.clear();
  const uint64_t stamp = ++query_stamp;
  struct Cb : b2QueryCallback {
    PhysicsImpl* w;
    b2Vec2 p;
    uint32_t mask;
    uint64_t stamp;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = Accept(f, mask);
      // TestPoint is false for edge shapes, which have no inside, so a point query does not find
      // them.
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
  // A tiny box gives the tree query some extent around the point; the exact answer still comes
  // from TestPoint.
  box.lowerBound = cb.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = cb.p + b2Vec2(1e-4f, 1e-4f);
  world->QueryAABB(&cb, box);
}

// Keeps one entry per collider. query_slot_ means something only while query_stamp_ equals this
// query's stamp. If pieces of one collider are hit at 3 and then 1.5, the second replaces the
// first in its slot.
void PhysicsImpl::AddCast(const RaycastHit2D& h, uint64_t stamp) {
  Collider2D* c = h.collider;
  if (c->query_stamp_ == stamp) {
    RaycastHit2D& old = casts[c->query_slot_];
    if (h.distance < old.distance) old = h;
    return;
  }
  c->query_stamp_ = stamp;
  c->query_slot_ = static_cast<int>(casts.size());
  casts.push_back(h);
}

int PhysicsImpl::EmitCasts(std::span<RaycastHit2D> results) {
  // Equal distances, common among hits at the start, fall back to the instance id, so the order
  // does not depend on how Box2D walks its tree.
  std::sort(casts.begin(), casts.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->instanceId() < b.collider->instanceId();
  });
  const size_t n = std::min(casts.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = casts[i];
  return static_cast<int>(n);
}

// Hits for everything a circle overlaps at origin: distance 0, the point on the collider nearest
// the centre (the centre itself when inside), the normal from that point towards the centre.
RaycastHit2D PhysicsImpl::StartHit(Collider2D* c, const b2Fixture* f, int32 child, b2Vec2 centre, Vec2 dir) const {
  RaycastHit2D h;
  h.collider = c;
  h.rigidbody = c->attached_;
  b2CircleShape dot;
  dot.m_radius = 0;
  dot.m_p.SetZero();
  b2DistanceInput in;
  in.proxyA.Set(f->GetShape(), child);
  in.proxyB.Set(&dot, 0);
  in.transformA = f->GetBody()->GetTransform();
  in.transformB.Set(centre, 0);
  // Counts the shape's own radius, so the point on a circle collider lies on its rim and not at
  // its centre.
  in.useRadii = true;
  b2SimplexCache cache;
  // b2Distance reads the cache as a starting guess, so it has to be marked empty first.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  if (out.distance > 0) {
    h.point = V(out.pointA);
    h.normal = (V(centre) - h.point).Normalized();
  } else {
    h.point = V(centre);
    // Inside the shape there is no direction from surface to centre, so the normal faces back
    // along the cast.
    h.normal = -dir.Normalized();
  }
  return h;
}

void PhysicsImpl::CollectCircleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t mask) {
  casts.clear();
  const uint64_t stamp = ++query_stamp;
  const Vec2 dir = direction.Normalized();
  // With no direction or no positive distance the travel is 0, and only overlaps at the origin are
  // reported.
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
        // Start overlaps are handled apart because a shape cast gives no usable contact for shapes
        // that already touch. They are reported whatever queriesStartInColliders says.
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
        if (!b2ShapeCast(&out, &in) || out.lambda > 1.0f) continue;
        RaycastHit2D h;
        h.collider = c;
        h.rigidbody = c->attached_;
        h.point = V(out.point);
        h.normal = V(out.normal);
        h.fraction = out.lambda;
        // lambda is the share of the translation covered before contact: 0.25 of a travel of 8
        // gives a distance of 2.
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
  b2AABB box;
  // The box covers the whole sweep. Radius 1 from (0, 0) over 5 along x gives (-1, -1) to (6, 1);
  // min and max keep it valid for negative directions.
  box.lowerBound = b2Min(a, b) - r;
  box.upperBound = b2Max(a, b) + r;
  world->QueryAABB(&cb, box);
}

void PhysicsImpl::CollectRay(Vec2 origin, Vec2 direction, float distance, uint32_t mask, bool closestOnly) {
  casts.clear();
  const uint64_t stamp = ++query_stamp;
  const Vec2 dir = direction.Normalized();
  if (Physics2D::queriesStartInColliders) {
    // CollectPoint takes a newer stamp of its own. With stamp 7 here it marks colliders 8, so
    // AddCast below sees no match, adds each one and marks it 7 again. A later ray hit on the same
    // collider then loses to the start hit.
    CollectPoint(origin, mask);
    for (const Hit& h : hits) {
      RaycastHit2D r;
      r.collider = h.c;
      r.rigidbody = h.c->attached_;
      r.point = origin;
      r.normal = -dir;
      AddCast(r, stamp);
    }
    hits.clear();
    // Nothing along the ray can be nearer than a collider containing its origin.
    if (closestOnly && !casts.empty()) return;
  }
  const float travel = std::clamp(distance, 0.0f, kMaxRayLength);
  // Box2D asserts on a ray of zero length, so it must not reach RayCast.
  if ((dir.x == 0 && dir.y == 0) || travel <= 0) return;
  struct Cb : b2RayCastCallback {
    PhysicsImpl* w;
    uint32_t mask;
    uint64_t stamp;
    float travel;
    bool closest;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      Collider2D* c = Accept(f, mask);
      // -1 makes Box2D ignore this fixture and carry on with the ray unchanged; 0 would stop it.
      if (!c) return -1;
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->attached_;
      h.point = V(point);
      h.normal = V(normal);
      h.fraction = fraction;
      h.distance = fraction * travel;
      w->AddCast(h, stamp);
      // Returning the fraction shortens the ray to this hit, so farther fixtures drop out; 1 keeps
      // the full length to gather every collider. Reports come in no fixed order, so casts may
      // still hold several entries in closest mode.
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

// ---------------------------------------------------------------- Physics2D: queries

int Physics2D::OverlapCircleNonAlloc(Vec2 centre, float radius, std::span<Collider2D*> results, uint32_t layerMask) {
  auto& w = W();
  w.PrepareQuery();
  w.CollectCircle(centre, radius, layerMask);
  return w.EmitColliders(results);
}
Collider2D* Physics2D::OverlapCircle(Vec2 centre, float radius, uint32_t layerMask) {
  Collider2D* out = nullptr;
  // A span of one is enough for the nearest collider, since sorting comes before the cut.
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
  // Stays default-constructed when nothing is hit.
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
  w.CollectRay(origin, direction, distance, layerMask, true);
  RaycastHit2D out;
  // Sorting brings the nearest of the gathered hits to the front, and the span of one takes just
  // that.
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

Collider2D* Physics2D::PointPick(Vec2 worldPoint, uint32_t layerMask) {
  auto& w = W();
  // Unlike the other queries, picking applies waiting changes and syncs even with
  // autoSyncTransforms off.
  w.FlushPending();
  w.SyncAll();
  w.CollectPoint(worldPoint, layerMask);
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (const auto& h : w.hits) {
    const float z = h.c->transform()->position().z;
    // The lowest z wins. The hits are left unsorted, as the distance to a collider's centre plays
    // no part here.
    if (!best || z < bestZ) {
      best = h.c;
      bestZ = z;
      continue;
    }
    if (z > bestZ) continue;
    const Transform* bt = best->transform();
    const Transform* ht = h.c->transform();
    // At equal z the later object in scene order wins, so a child beats its parent; for two
    // colliders on one object the higher instance id does.
    if (bt == ht ? h.c->instanceId() > best->instanceId() : SceneBefore(bt, ht)) best = h.c;
  }
  w.hits.clear();
  return best;
}
GameObject* Physics2D::PickGameObject(Vec2 worldPoint, uint32_t layerMask) {
  Collider2D* c = PointPick(worldPoint, layerMask);
  return c ? c->gameObject() : nullptr;
}

}  // namespace eng
