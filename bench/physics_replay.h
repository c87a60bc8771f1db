#pragma once
// The physics floor of a run: what the game's Box2D world was given at each step (its bodies and
// fixtures, each moving body's pose, speed and force, the contact filter's answers), recorded
// right before each world step, then stepped again in a Box2D world of its own with no scene,
// tweens, tasks or engine glue around it.
//
// The replaying world keeps its own contacts and solver order, so its bodies part from the
// recorded ones by rounding; a body that drifted further than a hair is put back where the game
// had it before the step (counted in `corrections`), so the floor steps the same crowd as the game.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bench_physics {

struct FixtureDef {
  b2Shape::Type type = b2Shape::e_circle;
  b2Vec2 v[b2_maxPolygonVertices];
  int count = 0;  // polygon vertices; edge: 2 (v[0], v[1]), with v[2], v[3] the ghosts when one-sided
  bool oneSided = false;
  float radius = 0;
  float density = 0, friction = 0, restitution = 0, threshold = 0;
  bool sensor = false;
  b2Filter filter;
  uintptr_t tag = 0;  // the game fixture's user data: names the collider in filter answers
};

struct BodyDef {
  b2BodyType type = b2_staticBody;
  b2Vec2 position{0, 0};
  float angle = 0;
  float linearDamping = 0, angularDamping = 0, gravityScale = 1;
  bool fixedRotation = false, bullet = false, enabled = true, sleepingAllowed = true;
  b2MassData mass{};
  std::vector<FixtureDef> fixtures;
};

// A moving body before one step.
struct Motion {
  uint32_t body;
  b2Vec2 p, v, f;
  float a, w;
  bool awake;
};

struct Op {
  enum Kind : uint8_t { Build, Destroy, Answer } kind;
  uint32_t body = 0;  // Build, Destroy
  uint32_t def = 0;   // Build: index into defs
  uintptr_t tagA = 0, tagB = 0;  // Answer: the filter's answer for this pair
  bool collide = false;
};

struct Recording {
  b2Vec2 gravity{0, 0};
  bool allowSleeping = true, continuous = true, warmStarting = true, subStepping = false;
  int velocityIterations = 8, positionIterations = 3;
  float dt = 0;
  std::vector<BodyDef> defs;
  std::vector<Op> ops;
  std::vector<Motion> motions;
  // Per step: where its ops and motions begin.
  std::vector<uint32_t> opStart, motionStart;
  size_t steps() const { return opStart.size(); }
};

inline uint64_t Mix(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}
template <class T>
uint64_t MixValue(uint64_t h, const T& v) {
  return Mix(h, &v, sizeof v);
}

inline BodyDef Describe(const b2Body* b) {
  BodyDef d;
  d.type = b->GetType();
  d.position = b->GetPosition();
  d.angle = b->GetAngle();
  d.linearDamping = b->GetLinearDamping();
  d.angularDamping = b->GetAngularDamping();
  d.gravityScale = b->GetGravityScale();
  d.fixedRotation = b->IsFixedRotation();
  d.bullet = b->IsBullet();
  d.enabled = b->IsEnabled();
  d.sleepingAllowed = b->IsSleepingAllowed();
  b->GetMassData(&d.mass);
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    FixtureDef fd;
    for (b2Vec2& v : fd.v) v.SetZero();  // b2Vec2 leaves itself uninitialised, and signatures read every vertex
    const b2Shape* s = f->GetShape();
    fd.type = s->GetType();
    fd.radius = s->m_radius;
    if (fd.type == b2Shape::e_circle) {
      fd.v[0] = static_cast<const b2CircleShape*>(s)->m_p;
    } else if (fd.type == b2Shape::e_polygon) {
      const auto* poly = static_cast<const b2PolygonShape*>(s);
      fd.count = poly->m_count;
      for (int i = 0; i < poly->m_count; ++i) fd.v[i] = poly->m_vertices[i];
    } else if (fd.type == b2Shape::e_edge) {
      const auto* e = static_cast<const b2EdgeShape*>(s);
      fd.count = 2;
      fd.v[0] = e->m_vertex1;
      fd.v[1] = e->m_vertex2;
      fd.v[2] = e->m_vertex0;
      fd.v[3] = e->m_vertex3;
      fd.oneSided = e->m_oneSided;
    }
    fd.density = f->GetDensity();
    fd.friction = f->GetFriction();
    fd.restitution = f->GetRestitution();
    fd.threshold = f->GetRestitutionThreshold();
    fd.sensor = f->IsSensor();
    fd.filter = f->GetFilterData();
    fd.tag = const_cast<b2Fixture*>(f)->GetUserData().pointer;
    d.fixtures.push_back(fd);
  }
  return d;
}

// What a rebuild would change: everything but a moving body's motion.
inline uint64_t Signature(const BodyDef& d) {
  uint64_t h = 1469598103934665603ull;
  h = MixValue(h, d.type);
  if (d.type == b2_staticBody) {
    h = MixValue(h, d.position);
    h = MixValue(h, d.angle);
  }
  h = MixValue(h, d.linearDamping);
  h = MixValue(h, d.angularDamping);
  h = MixValue(h, d.gravityScale);
  h = MixValue(h, d.fixedRotation);
  h = MixValue(h, d.bullet);
  h = MixValue(h, d.enabled);
  h = MixValue(h, d.sleepingAllowed);
  h = MixValue(h, d.mass.mass);
  h = MixValue(h, d.mass.I);
  h = MixValue(h, d.mass.center);
  for (const FixtureDef& f : d.fixtures) {
    h = MixValue(h, f.type);
    h = Mix(h, f.v, sizeof f.v);
    h = MixValue(h, f.count);
    h = MixValue(h, f.radius);
    h = MixValue(h, f.sensor);
    h = MixValue(h, f.friction);
    h = MixValue(h, f.filter.categoryBits);
    h = MixValue(h, f.filter.maskBits);
    h = MixValue(h, f.tag);
  }
  return h;
}

// Sits in front of the game's contact filter while recording and writes down its answers.
class Recorder final : public b2ContactFilter {
 public:
  explicit Recorder(Recording& out) : out_(out) {}

  // Called right before each world step.
  void BeforeStep(b2World& world, float dt, int velocityIterations, int positionIterations) {
    if (!game_filter_) {
      game_filter_ = world.GetContactManager().m_contactFilter;
      world.SetContactFilter(this);
      out_.gravity = world.GetGravity();
      out_.allowSleeping = world.GetAllowSleeping();
      out_.continuous = world.GetContinuousPhysics();
      out_.warmStarting = world.GetWarmStarting();
      out_.subStepping = world.GetSubStepping();
      out_.velocityIterations = velocityIterations;
      out_.positionIterations = positionIterations;
      out_.dt = dt;
    }
    // The filter's answers of the previous world step belong to the step they were given in.
    FlushAnswers();
    out_.opStart.push_back(static_cast<uint32_t>(out_.ops.size()));
    out_.motionStart.push_back(static_cast<uint32_t>(out_.motions.size()));
    ++generation_;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      auto [it, fresh] = known_.try_emplace(b, Known{});
      Known& k = it->second;
      if (fresh) k.id = next_id_++;
      k.seen = generation_;
      BodyDef d = Describe(b);
      const uint64_t sig = Signature(d);
      if (fresh || sig != k.signature) {
        k.signature = sig;
        Op op{Op::Build};
        op.body = k.id;
        op.def = static_cast<uint32_t>(out_.defs.size());
        out_.defs.push_back(std::move(d));
        out_.ops.push_back(op);
      }
      if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
      const b2Vec2 f = ForceOf(b);
      out_.motions.push_back(
          {k.id, b->GetPosition(), b->GetLinearVelocity(), f, b->GetAngle(), b->GetAngularVelocity(), b->IsAwake()});
    }
    for (auto it = known_.begin(); it != known_.end();) {
      if (it->second.seen != generation_) {
        Op op{Op::Destroy};
        op.body = it->second.id;
        out_.ops.push_back(op);
        it = known_.erase(it);
      } else {
        ++it;
      }
    }
    // Answers given inside this step are replayed before it.
    answers_open_ = true;
  }

  // Puts the game's filter back.
  void Detach(b2World& world) {
    FlushAnswers();
    if (game_filter_) world.SetContactFilter(game_filter_);
    game_filter_ = nullptr;
  }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const bool r = game_filter_->ShouldCollide(a, b);
    Op op{Op::Answer};
    op.tagA = a->GetUserData().pointer;
    op.tagB = b->GetUserData().pointer;
    if (op.tagA > op.tagB) std::swap(op.tagA, op.tagB);
    op.collide = r;
    answers_.push_back(op);
    return r;
  }

  // The force the body was given for this step: what the game's Rigidbody2D accumulated.
  b2Vec2 (*ForceOf)(const b2Body*) = [](const b2Body*) { return b2Vec2{0, 0}; };

 private:
  struct Known {
    uint32_t id = 0;
    uint64_t seen = 0, signature = 0;
  };
  void FlushAnswers() {
    if (!answers_open_ || out_.opStart.empty()) {
      answers_.clear();
      return;
    }
    // Into the ops of the step just taken, ahead of them: a replay knows every answer the game's
    // world gave within a step before it takes that step.
    out_.ops.insert(out_.ops.begin() + out_.opStart.back(), answers_.begin(), answers_.end());
    answers_.clear();
    answers_open_ = false;
  }

  Recording& out_;
  b2ContactFilter* game_filter_ = nullptr;
  std::unordered_map<const b2Body*, Known> known_;
  std::vector<Op> answers_;
  bool answers_open_ = false;
  uint32_t next_id_ = 0;
  uint64_t generation_ = 0;
};

// Steps a recording in a world of its own.
class Replayer final : public b2ContactFilter {
 public:
  explicit Replayer(const Recording& rec) : rec_(rec) {
    world_ = std::make_unique<b2World>(rec.gravity);
    world_->SetContactFilter(this);
    world_->SetAllowSleeping(rec.allowSleeping);
    world_->SetContinuousPhysics(rec.continuous);
    world_->SetWarmStarting(rec.warmStarting);
    world_->SetSubStepping(rec.subStepping);
    bodies_.reserve(1024);
    answers_.reserve(4096);
  }

  void Step(size_t i) {
    const uint32_t opEnd = i + 1 < rec_.steps() ? rec_.opStart[i + 1] : static_cast<uint32_t>(rec_.ops.size());
    for (uint32_t k = rec_.opStart[i]; k < opEnd; ++k) Apply(rec_.ops[k]);
    const uint32_t mEnd =
        i + 1 < rec_.steps() ? rec_.motionStart[i + 1] : static_cast<uint32_t>(rec_.motions.size());
    for (uint32_t k = rec_.motionStart[i]; k < mEnd; ++k) {
      const Motion& m = rec_.motions[k];
      b2Body* b = m.body < bodies_.size() ? bodies_[m.body] : nullptr;
      if (!b) continue;
      if (b->IsAwake() != m.awake) b->SetAwake(m.awake);
      if (!m.awake) continue;
      const b2Vec2 dp = b->GetPosition() - m.p, dv = b->GetLinearVelocity() - m.v;
      if (dp.LengthSquared() > kDrift * kDrift || std::fabs(b->GetAngle() - m.a) > kDrift) {
        b->SetTransform(m.p, m.a);
        ++corrections;
      }
      if (dv.LengthSquared() > kDrift * kDrift) b->SetLinearVelocity(m.v);
      if (std::fabs(b->GetAngularVelocity() - m.w) > kDrift) b->SetAngularVelocity(m.w);
      if (m.f.x != 0 || m.f.y != 0) b->ApplyForceToCenter(m.f, true);
    }
    world_->Step(rec_.dt, rec_.velocityIterations, rec_.positionIterations);
  }

  int64_t corrections = 0;
  const b2World& world() const { return *world_; }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    uintptr_t x = a->GetUserData().pointer, y = b->GetUserData().pointer;
    if (x > y) std::swap(x, y);
    auto it = answers_.find(Key(x, y));
    // A pair the game's world never met (the crowds parted by rounding): as the default filter.
    return it != answers_.end() ? it->second : b2ContactFilter::ShouldCollide(a, b);
  }

 private:
  static constexpr float kDrift = 1e-2f;
  struct PairHash {
    size_t operator()(const std::pair<uintptr_t, uintptr_t>& p) const {
      return std::hash<uintptr_t>()(p.first) * 31 + std::hash<uintptr_t>()(p.second);
    }
  };
  static std::pair<uintptr_t, uintptr_t> Key(uintptr_t x, uintptr_t y) { return {x, y}; }

  void Apply(const Op& op) {
    switch (op.kind) {
      case Op::Answer: {
        auto [it, fresh] = answers_.try_emplace(Key(op.tagA, op.tagB), op.collide);
        if (!fresh && it->second != op.collide) {
          it->second = op.collide;
          // The game's world refiltered this pair: so does this one.
          for (uintptr_t tag : {op.tagA, op.tagB})
            if (auto f = fixtures_.find(tag); f != fixtures_.end()) f->second->Refilter();
        }
        break;
      }
      case Op::Destroy:
        Remove(op.body);
        break;
      case Op::Build: {
        const BodyDef& d = rec_.defs[op.def];
        b2Vec2 p = d.position, v{0, 0};
        float a = d.angle, w = 0;
        bool awake = true;
        if (b2Body* old = op.body < bodies_.size() ? bodies_[op.body] : nullptr) {
          if (d.type != b2_staticBody) {
            p = old->GetPosition();
            a = old->GetAngle();
          }
          v = old->GetLinearVelocity();
          w = old->GetAngularVelocity();
          awake = old->IsAwake();
          Remove(op.body);
        }
        b2BodyDef bd;
        bd.type = d.type;
        bd.position = p;
        bd.angle = a;
        bd.linearVelocity = v;
        bd.angularVelocity = w;
        bd.linearDamping = d.linearDamping;
        bd.angularDamping = d.angularDamping;
        bd.gravityScale = d.gravityScale;
        bd.fixedRotation = d.fixedRotation;
        bd.bullet = d.bullet;
        bd.enabled = d.enabled;
        bd.awake = awake;
        bd.allowSleep = d.sleepingAllowed;
        b2Body* b = world_->CreateBody(&bd);
        for (const FixtureDef& f : d.fixtures) {
          b2CircleShape circle;
          b2PolygonShape poly;
          b2EdgeShape edge;
          b2FixtureDef fd;
          if (f.type == b2Shape::e_circle) {
            circle.m_p = f.v[0];
            circle.m_radius = f.radius;
            fd.shape = &circle;
          } else if (f.type == b2Shape::e_polygon) {
            poly.Set(f.v, f.count);
            poly.m_radius = f.radius;
            fd.shape = &poly;
          } else {
            if (f.oneSided) {
              edge.SetOneSided(f.v[2], f.v[0], f.v[1], f.v[3]);
            } else {
              edge.SetTwoSided(f.v[0], f.v[1]);
            }
            fd.shape = &edge;
          }
          fd.density = f.density;
          fd.friction = f.friction;
          fd.restitution = f.restitution;
          fd.restitutionThreshold = f.threshold;
          fd.isSensor = f.sensor;
          fd.filter = f.filter;
          fd.userData.pointer = f.tag;
          fixtures_[f.tag] = b->CreateFixture(&fd);
        }
        if (d.type == b2_dynamicBody) b->SetMassData(&d.mass);
        if (bodies_.size() <= op.body) bodies_.resize(op.body + 1, nullptr);
        bodies_[op.body] = b;
        break;
      }
    }
  }

  void Remove(uint32_t id) {
    if (id >= bodies_.size() || !bodies_[id]) return;
    for (b2Fixture* f = bodies_[id]->GetFixtureList(); f; f = f->GetNext()) {
      auto it = fixtures_.find(f->GetUserData().pointer);
      if (it != fixtures_.end() && it->second == f) fixtures_.erase(it);
    }
    world_->DestroyBody(bodies_[id]);
    bodies_[id] = nullptr;
  }

  const Recording& rec_;
  std::unique_ptr<b2World> world_;
  std::vector<b2Body*> bodies_;
  std::unordered_map<std::pair<uintptr_t, uintptr_t>, bool, PairHash> answers_;
  std::unordered_map<uintptr_t, b2Fixture*> fixtures_;
};

}  // namespace bench_physics
