// Contacts and their events: the contact filter (layer matrix and ignored pairs), the touching
// pairs built from Box2D's begin and end callbacks, and delivery to the objects' components.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/layer_clock.h"
#include "engine/physics2d.h"
#include "engine/physics2d_internal.h"

namespace eng {
using namespace physics2d_detail;

namespace {

// Calls f on every component of go that is not waiting to be destroyed, enabled or not; stops when
// the object or either collider goes during a call. An exception is reported and the next
// component still called.
template <class F>
void SendTo(GameObject* go, const Ref<Collider2D>& self, const Ref<Collider2D>& other, F&& f) {
  if (!go || !go->activeInHierarchy() || go->destroyPending()) return;
  const Ref<GameObject> life(go);
  for (size_t i = 0;; ++i) {
    if (!life || !self.get() || !other.get()) return;
    const auto& comps = go->components();
    if (i >= comps.size()) return;
    Component* c = comps[i].get();
    if (c->destroyPending()) continue;
    try {
      f(c, self.get(), other.get());
    } catch (const std::exception& e) {
      Application::ReportException(std::string(c->TypeName()) + " contact callback on " + go->transform()->Path(), e);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- filtering

bool PhysicsImpl::IsIgnored(uint64_t a, uint64_t b) const {
  if (ignored.empty()) return false;
  return std::binary_search(ignored.begin(), ignored.end(), PairKey(a, b));
}
void PhysicsImpl::RemoveIgnores(uint64_t id) {
  ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                               [id](const auto& p) { return p.first == id || p.second == id; }),
                ignored.end());
}
void PhysicsImpl::Refilter(Collider2D* c) {
  for (b2Fixture* f : c->fixtures_) f->Refilter();
  if (!c->fixtures_.empty()) WakeAround(c->fixtures_[0]->GetBody());
}

bool PhysicsImpl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return false;
  const int la = ClampLayer(a->gameObject()->layer()), lb = ClampLayer(b->gameObject()->layer());
  if (!(layer_matrix[la] & (1u << lb))) return false;
  return !IsIgnored(a->id_, b->id_);
}

// ---------------------------------------------------------------- contacts

size_t PhysicsImpl::PairSlot(uint64_t lo, uint64_t hi) const {
  const size_t mask = pair_slots.size() - 1;
  size_t i = static_cast<size_t>((lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full) ^ (hi >> 29)) & mask;
  size_t freed = SIZE_MAX;
  for (;; i = (i + 1) & mask) {
    const int32_t k = pair_slots[i];
    if (k == -1) return freed != SIZE_MAX ? freed : i;
    if (k == -2) {
      if (freed == SIZE_MAX) freed = i;
      continue;
    }
    const Pair& p = pairs[static_cast<size_t>(k)];
    if (p.lo == lo && p.hi == hi) return i;
  }
}

PhysicsImpl::Pair* PhysicsImpl::FindPair(uint64_t x, uint64_t y) {
  if (pairs.empty()) return nullptr;
  const auto key = PairKey(x, y);
  const int32_t k = pair_slots[PairSlot(key.first, key.second)];
  return k >= 0 ? &pairs[static_cast<size_t>(k)] : nullptr;
}

void PhysicsImpl::IndexPair(int32_t index) {
  // At most half the slots taken, so every probe ends at a free slot soon.
  if ((pair_slots_taken + 1) * 2 > pair_slots.size()) {
    size_t n = 64;
    while (n < pairs.size() * 4) n *= 2;
    pair_slots.assign(std::max(n, pair_slots.size()), -1);
    pair_slots_taken = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
      pair_slots[PairSlot(pairs[i].lo, pairs[i].hi)] = static_cast<int32_t>(i);
      ++pair_slots_taken;
    }
    return;  // pairs[index] is among them
  }
  int32_t& slot = pair_slots[PairSlot(pairs[static_cast<size_t>(index)].lo, pairs[static_cast<size_t>(index)].hi)];
  if (slot == -1) ++pair_slots_taken;
  slot = index;
}

void PhysicsImpl::RemovePair(Pair* p) {
  pair_slots[PairSlot(p->lo, p->hi)] = -2;
  if (p != &pairs.back()) {
    pair_slots[PairSlot(pairs.back().lo, pairs.back().hi)] = static_cast<int32_t>(p - pairs.data());
    *p = std::move(pairs.back());
  }
  pairs.pop_back();
}

void PhysicsImpl::ClearPairs() {
  pairs.clear();
  std::fill(pair_slots.begin(), pair_slots.end(), -1);
  pair_slots_taken = 0;
}

void PhysicsImpl::BeginContact(b2Contact* contact) {
  if (quiet) return;
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return;
  if (a->id_ > b->id_) std::swap(a, b);
  if (Pair* p = FindPair(a->id_, b->id_)) {
    ++p->touching;
    return;
  }
  const bool trigger = fa->IsSensor() || fb->IsSensor();
  pairs.push_back({a->id_, b->id_, Ref<Collider2D>(a), Ref<Collider2D>(b), 1, trigger, step});
  IndexPair(static_cast<int32_t>(pairs.size() - 1));
  events.push_back({EventKind::Enter, trigger, Ref<Collider2D>(a), Ref<Collider2D>(b)});
}

void PhysicsImpl::EndContact(b2Contact* contact) {
  if (quiet) return;
  ColliderTag* ta = TagOf(contact->GetFixtureA());
  ColliderTag* tb = TagOf(contact->GetFixtureB());
  if (!ta || !tb) return;
  Pair* p = FindPair(ta->id, tb->id);
  if (!p || --p->touching > 0) return;
  events.push_back({EventKind::Exit, p->trigger, p->a, p->b});
  RemovePair(p);
}

// ---------------------------------------------------------------- delivery

void PhysicsImpl::Send(EventKind kind, bool trigger, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
  Collider2D* s = self.get();
  if (!s || !other.get()) return;
  const Component::Contact k = trigger ? (kind == EventKind::Enter  ? Component::kTriggerEnter
                                          : kind == EventKind::Stay ? Component::kTriggerStay
                                                                    : Component::kTriggerExit)
                                       : (kind == EventKind::Enter ? Component::kCollisionEnter : Component::kCollisionExit);
  if (!Receives(s, k)) return;  // nothing on either object would do anything
  GameObject* own = s->gameObject();
  GameObject* bodyGo = s->attached_ && s->attached_->gameObject() != own ? s->attached_->gameObject() : nullptr;
  auto call = [kind, trigger](Component* c, Collider2D* me, Collider2D* them) {
    if (trigger) {
      if (kind == EventKind::Enter) c->OnTriggerEnter2D(them);
      else if (kind == EventKind::Stay) c->OnTriggerStay2D(them);
      else c->OnTriggerExit2D(them);
      return;
    }
    const Collision2D col{them, me, them->attached_};
    if (kind == EventKind::Enter) c->OnCollisionEnter2D(col);
    else if (kind == EventKind::Exit) c->OnCollisionExit2D(col);
  };
  const Ref<GameObject> bodyLife(bodyGo);
  SendTo(own, self, other, call);
  if (GameObject* body = bodyLife.get()) SendTo(body, self, other, call);
}

// Whether a contact event sent to this collider's side calls anything: a component of its object
// or of its body's object overrides that callback. A collider gone calls nothing either way.
bool PhysicsImpl::Receives(const Collider2D* c, Component::Contact k) {
  if (!c) return false;
  if (c->gameObject()->contactReceivers(k)) return true;
  return c->attached_ && c->attached_->gameObject() != c->gameObject() &&
         c->attached_->gameObject()->contactReceivers(k);
}

void PhysicsImpl::Deliver() {
  delivering = true;
  delivering_events.swap(events);
  for (size_t i = 0; i < delivering_events.size(); ++i) {
    const Event& e = delivering_events[i];
    Send(e.kind, e.trigger, e.a, e.b);
    Send(e.kind, e.trigger, e.b, e.a);
  }
  delivering_events.clear();
  // Pairs do not change while delivering: every change to Box2D waits for FlushPending. With no
  // component anywhere taking stays (a stay callback that adds one counts at once), none is sent.
  for (size_t i = 0; i < pairs.size() && detail::g_trigger_stay_receivers; ++i) {
    if (!pairs[i].trigger || pairs[i].enter_step >= step ||
        pairs[i].no_stay_as_of == detail::g_contact_receiver_changes)
      continue;
    if (!Receives(pairs[i].a.get(), Component::kTriggerStay) && !Receives(pairs[i].b.get(), Component::kTriggerStay)) {
      // No one to call either way; a callback that adds a receiver moves the count at once.
      pairs[i].no_stay_as_of = detail::g_contact_receiver_changes;
      continue;
    }
    const Ref<Collider2D> a = pairs[i].a, b = pairs[i].b;
    Send(EventKind::Stay, true, a, b);
    Send(EventKind::Stay, true, b, a);
  }
  delivering = false;
  FlushPending();
}

// ---------------------------------------------------------------- Collision2D

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

// ---------------------------------------------------------------- Physics2D: filtering

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  auto& w = W();
  const int a = ClampLayer(layerA), b = ClampLayer(layerB);
  if (ignore) {
    w.layer_matrix[a] &= ~(1u << b);
    w.layer_matrix[b] &= ~(1u << a);
  } else {
    w.layer_matrix[a] |= 1u << b;
    w.layer_matrix[b] |= 1u << a;
  }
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

}  // namespace eng
