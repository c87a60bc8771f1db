// The frame passes skip subtrees that hold nothing to call, and the UI hit test walks the canvas
// trees once, carrying each parent's result down. Both must reach exactly what a walk of every
// object, testing each rect on its own, would reach.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

using namespace eng;

namespace {

std::vector<std::string>* g_log = nullptr;
void Note(const Component* c, const char* what) {
  if (g_log) g_log->push_back(c->gameObject()->name() + ":" + what);
}

struct Updater : Component {
  ENG_COMPONENT(Updater)
  void Update() override { Note(this, "update"); }
};
struct Inherited : Updater {  // the override comes from its base class
  ENG_COMPONENT(Inherited)
};
struct StartOnly : Component {
  ENG_COMPONENT(StartOnly)
  void Start() override { Note(this, "start"); }
};
struct FixedOnly : Component {
  ENG_COMPONENT(FixedOnly)
  void FixedUpdate() override { Note(this, "fixed"); }
};
struct LateOnly : Component {
  ENG_COMPONENT(LateOnly)
  void LateUpdate() override { Note(this, "late"); }
};
struct Plain : Component {
  ENG_COMPONENT(Plain)
};
// Runs its action in its first Update.
struct Actor : Component {
  ENG_COMPONENT(Actor)
  std::function<void()> act;
  void Update() override {
    Note(this, "update");
    if (auto a = std::exchange(act, nullptr)) a();
  }
};

// The counts a subtree should carry, summed from its components afresh.
uint32_t Recount(const GameObject* go, GameObject::Pass p) {
  uint32_t n = 0;
  for (auto& c : go->components()) n += (c->subtreeBits() >> p) & 1u;
  for (auto& ch : go->children()) n += Recount(ch.get(), p);
  return n;
}
void ExpectCountsHold(const GameObject* go, const std::string& when) {
  for (int p = 0; p < GameObject::kPassCount; ++p) {
    const auto pass = static_cast<GameObject::Pass>(p);
    EXPECT_EQ(go->subtreeCount(pass), Recount(go, pass)) << go->transform()->Path() << " pass " << p << " " << when;
    uint32_t own = 0;
    for (auto& c : go->components()) own += (c->subtreeBits() >> p) & 1u;
    EXPECT_EQ(go->ownCount(pass), own) << go->transform()->Path() << " own, pass " << p << " " << when;
  }
  for (auto& ch : go->children()) ExpectCountsHold(ch.get(), when);
}
void ExpectCountsHold(const std::string& when) {
  for (auto& r : Scene::Get().roots()) ExpectCountsHold(r.get(), when);
}

class FramePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    g_log = &log_;
  }
  void TearDown() override {
    g_log = nullptr;
    ResetEngine();
  }
  static GameObject* Make(const char* name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? parent->transform() : nullptr);
  }
  // One frame that also runs one physics step.
  std::vector<std::string> Frame() {
    log_.clear();
    Application::Get().Step(Time::fixedDeltaTime());
    return log_;
  }
  std::vector<std::string> log_;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(FramePassTest, EachPassCallsItsOverridesInSceneOrderAndStartsEveryComponent) {
  auto* root = Make("Root");
  root->AddComponent<Plain>();
  Make("A", root)->AddComponent<Updater>();
  auto* b = Make("B", root);
  b->AddComponent<Plain>();
  Make("C", b)->AddComponent<StartOnly>();
  Make("D", root)->AddComponent<LateOnly>();
  Make("E", root)->AddComponent<FixedOnly>();
  Make("F", root)->AddComponent<Inherited>();
  Make("G")->AddComponent<Plain>();  // a root with nothing to call

  // First frame: nothing has started before the physics step, so FixedUpdate waits a frame.
  EXPECT_EQ(Frame(), (Calls{"A:update", "C:start", "F:update", "D:late"}));
  EXPECT_EQ(Frame(), (Calls{"E:fixed", "A:update", "F:update", "D:late"}));
  ExpectCountsHold("after two frames");
  EXPECT_EQ(root->subtreeCount(GameObject::kPassUpdate), 2u) << "started components without Update drop out";
  EXPECT_EQ(b->subtreeCount(GameObject::kPassUpdate), 0u);
}

// The late and fixed passes stop looking at a parent's children once they met all its callers;
// a call that moves callers around on the way still reaches what a full walk reaches.
TEST_F(FramePassTest, LatePassStopsAtTheLastCallerUnlessACallMovesThemOnTheWay) {
  struct LateActor : Component {
    ENG_COMPONENT(LateActor)
    std::function<void()> act;
    void LateUpdate() override {
      Note(this, "late");
      if (auto a = std::exchange(act, nullptr)) a();
    }
  };
  struct Case {
    const char* name;
    std::function<void(GameObject* parking, GameObject* later, LateActor* actor)> setup;
    Calls firstFrame, secondFrame;
  };
  const Case cases[] = {
      {"nothing moves", [](GameObject*, GameObject*, LateActor*) {}, {"Actor:late", "B:late", "Moved:late"},
       {"Actor:late", "B:late", "Moved:late"}},
      {"a started caller moved under a later child",
       [](GameObject* parking, GameObject* later, LateActor* actor) {
         actor->act = [parking, later] { parking->transform()->Find("Moved")->SetParent(later->transform()); };
       },
       {"Actor:late", "B:late", "Moved:late"},
       {"Actor:late", "B:late", "Moved:late"}},
      {"a caller on a met child taken off",
       [](GameObject*, GameObject*, LateActor* actor) {
         actor->act = [actor] {
           Object::DestroyImmediate(actor->transform()->parent()->Find("B")->gameObject()->GetComponent<LateOnly>());
         };
       },
       {"Actor:late", "Moved:late"},
       {"Actor:late", "Moved:late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    auto* parent = Make("Parent");
    auto* actor = Make("Actor", parent)->AddComponent<LateActor>();
    Make("B", parent)->AddComponent<LateOnly>();
    auto* later = Make("Later", parent);
    for (int i = 0; i < 20; ++i) Make("Plain", parent)->AddComponent<Plain>();
    auto* parking = Make("Parking");
    Make("Moved", parking)->AddComponent<LateOnly>();
    Frame();  // everything starts
    c.setup(parking, later, actor);
    EXPECT_EQ(Frame(), c.firstFrame);
    EXPECT_EQ(Frame(), c.secondFrame);
    ExpectCountsHold(c.name);
  }
}

TEST_F(FramePassTest, ChangesMadeDuringThePassReachWhatAFullWalkWould) {
  struct Case {
    const char* name;
    // Builds the scene; returns the actor whose first Update makes the change.
    std::function<void(FramePassTest&, Actor*)> change;
    Calls firstFrame;
    Calls secondFrame;
  };
  const std::vector<Case> cases = {
      {"a later sibling shown",
       [](FramePassTest&, Actor* actor) {
         auto* later = Make("Later");
         later->AddComponent<Updater>();
         later->SetActive(false);
         actor->act = [later] { later->SetActive(true); };
       },
       {"Actor:update", "Later:update"},
       {"Actor:update", "Later:update"}},
      {"an earlier sibling shown waits a frame",
       [](FramePassTest&, Actor* actor) {
         auto* earlier = Make("Earlier");
         earlier->transform()->SetAsFirstSibling();
         earlier->AddComponent<Updater>();
         earlier->SetActive(false);
         actor->act = [earlier] { earlier->SetActive(true); };
       },
       {"Actor:update"},
       {"Earlier:update", "Actor:update"}},
      {"an updater moved into a later subtree that had nothing to call",
       [](FramePassTest&, Actor* actor) {
         auto* quiet = Make("Quiet");
         auto* leaf = Make("Leaf", quiet);
         leaf->AddComponent<Plain>();
         auto* hidden = Make("Hidden");
         hidden->SetActive(false);
         auto* mover = Make("Mover", hidden);
         mover->AddComponent<Updater>();
         actor->act = [mover, leaf] { mover->transform()->SetParent(leaf->transform()); };
       },
       {"Actor:update", "Mover:update"},
       {"Actor:update", "Mover:update"}},
      {"a component added to a later object",
       [](FramePassTest&, Actor* actor) {
         auto* later = Make("Later");
         auto* child = Make("Child", later);
         actor->act = [child] {
           child->AddComponent<StartOnly>();
           child->AddComponent<Updater>();
         };
       },
       {"Actor:update", "Child:start", "Child:update"},
       {"Actor:update", "Child:update"}},
      {"an updater disabled, then its object destroyed",
       [](FramePassTest&, Actor* actor) {
         auto* later = Make("Later");
         auto* u = later->AddComponent<Updater>();
         auto* other = Make("Other");
         other->AddComponent<Updater>();
         actor->act = [u, other] {
           u->SetEnabled(false);
           Object::Destroy(other);
         };
       },
       {"Actor:update"},
       {"Actor:update"}},
      // On one object: the pass stops looking once it has seen every component taking part,
      // which must not cut off one after a change made by an earlier one.
      {"an earlier component on the same object disabled",
       [](FramePassTest&, Actor*) {
         auto* go = Make("Multi");
         auto* first = go->AddComponent<Updater>();
         go->AddComponent<Actor>()->act = [first] { first->SetEnabled(false); };
         go->AddComponent<Inherited>();
       },
       {"Actor:update", "Multi:update", "Multi:update", "Multi:update"},
       {"Actor:update", "Multi:update", "Multi:update"}},
      {"a component added to the same object",
       [](FramePassTest&, Actor* actor) {
         actor->act = [actor] { actor->gameObject()->AddComponent<Updater>(); };
       },
       {"Actor:update", "Actor:update"},
       {"Actor:update", "Actor:update"}},
      {"a component without Update starts before one with it",
       [](FramePassTest&, Actor* actor) {
         auto* go = Make("Pair");
         go->AddComponent<StartOnly>();
         go->AddComponent<Updater>();
         go->AddComponent<StartOnly>();
         go->AddComponent<Updater>();
         (void)actor;
       },
       {"Actor:update", "Pair:start", "Pair:update", "Pair:start", "Pair:update"},
       {"Actor:update", "Pair:update", "Pair:update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    auto* actor = Make("Actor")->AddComponent<Actor>();
    c.change(*this, actor);
    EXPECT_EQ(Frame(), c.firstFrame);
    EXPECT_EQ(Frame(), c.secondFrame);
    ExpectCountsHold(c.name);
  }
}

// The pass keeps its list of whom to call from one frame to the next; a change made during a
// later frame's pass must still reach what the tree walk reaches, including the walk's own ways:
// a sibling moved out from before it shifts the ones after it by one for that frame.
TEST_F(FramePassTest, ChangesMadeInALaterFramesPassReachWhatTheTreeWalkReaches) {
  struct Case {
    const char* name;
    // Builds the scene under Parent, after Actor; returns the change the actor makes in its
    // second Update.
    std::function<std::function<void()>(GameObject* parent)> build;
    Calls changeFrame;
    Calls nextFrame;
  };
  const std::vector<Case> cases = {
      {"an earlier sibling moved to a later root",
       [](GameObject* parent) {
         auto* earlier = Make("Earlier", parent);
         earlier->transform()->SetAsFirstSibling();
         earlier->AddComponent<Updater>();
         Make("Next", parent)->AddComponent<Updater>();
         Make("AfterNext", parent)->AddComponent<Updater>();
         auto* later = Make("Later");
         return std::function<void()>([earlier, later] { earlier->transform()->SetParent(later->transform()); });
       },
       {"Earlier:update", "Actor:update", "AfterNext:update", "Earlier:update"},
       {"Actor:update", "Next:update", "AfterNext:update", "Earlier:update"}},
      {"a later sibling hidden and another shown",
       [](GameObject* parent) {
         auto* hidden = Make("Hidden", parent);
         hidden->AddComponent<Updater>();
         auto* shown = Make("Shown", parent);
         shown->AddComponent<StartOnly>();
         shown->AddComponent<Updater>();
         shown->SetActive(false);
         return std::function<void()>([hidden, shown] {
           hidden->SetActive(false);
           shown->SetActive(true);
         });
       },
       {"Actor:update", "Shown:start", "Shown:update"},
       {"Actor:update", "Shown:update"}},
      {"a later sibling moved first",
       [](GameObject* parent) {
         Make("Middle", parent)->AddComponent<Updater>();
         auto* last = Make("Last", parent);
         last->AddComponent<Updater>();
         return std::function<void()>([last] { last->transform()->SetAsFirstSibling(); });
       },
       // The walk stands at index 1 after the actor, which is the actor again.
       {"Actor:update", "Actor:update", "Middle:update"},
       {"Last:update", "Actor:update", "Middle:update"}},
      {"a later object destroyed and a later updater paused",
       [](GameObject* parent) {
         auto* doomed = Make("Doomed", parent);
         doomed->AddComponent<Updater>();
         auto* paused = Make("Paused", parent)->AddComponent<Updater>();
         Make("Kept", parent)->AddComponent<Updater>();
         return std::function<void()>([doomed, paused] {
           Object::Destroy(doomed);
           paused->PauseUpdate(true);
         });
       },
       {"Actor:update", "Kept:update"},
       {"Actor:update", "Kept:update"}},
      {"a later object destroyed",
       [](GameObject* parent) {
         auto* doomed = Make("Doomed", parent);
         doomed->AddComponent<Updater>();
         Make("Kept", parent)->AddComponent<Updater>();
         return std::function<void()>([doomed] { Object::Destroy(doomed); });
       },
       {"Actor:update", "Kept:update"},
       {"Actor:update", "Kept:update"}},
      {"a later component destroyed",
       [](GameObject* parent) {
         auto* doomed = Make("Doomed", parent)->AddComponent<Updater>();
         Make("Kept", parent)->AddComponent<Updater>();
         return std::function<void()>([doomed] { Object::Destroy(doomed); });
       },
       {"Actor:update", "Kept:update"},
       {"Actor:update", "Kept:update"}},
      {"its own object hidden",
       [](GameObject* parent) {
         Make("Sibling", parent)->AddComponent<Updater>();
         return std::function<void()>([parent] { parent->transform()->GetChild(0)->gameObject()->SetActive(false); });
       },
       {"Actor:update", "Sibling:update"},
       {"Sibling:update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    auto* parent = Make("Parent");
    auto* actor = Make("Actor", parent)->AddComponent<Actor>();
    std::function<void()> change = c.build(parent);
    Frame();
    Frame();
    actor->act = change;
    EXPECT_EQ(Frame(), c.changeFrame);
    EXPECT_EQ(Frame(), c.nextFrame);
    ExpectCountsHold(c.name);
  }
}

// Between frames, changes that leave whom the pass calls (objects and components with nothing to
// update added, removed or reordered) keep the list but shift the indices of the tree walk that a
// change during a later pass takes up: it must stand where the tree stands then.
TEST_F(FramePassTest, ChangesThatKeepWhomToCallLeaveAWalkTakenUpLaterWhereTheTreeStands) {
  struct Case {
    const char* name;
    std::function<void(GameObject* parent, GameObject* actor)> between;
  };
  const std::vector<Case> cases = {
      {"an earlier quiet sibling destroyed",
       [](GameObject* parent, auto*) { Object::DestroyImmediate(parent->transform()->GetChild(0)->gameObject()); }},
      {"a quiet sibling put first", [](GameObject* parent, auto*) { Make("Quiet2", parent)->transform()->SetAsFirstSibling(); }},
      {"a quiet component before the actor's removed",
       [](auto*, GameObject* actor) { Object::DestroyImmediate(actor->GetComponent<Plain>()); }},
      {"a quiet root put before the parent", [](auto*, auto*) { Make("QuietRoot")->transform()->SetAsFirstSibling(); }},
      {"a quiet sibling moved under another root",
       [](GameObject* parent, auto*) { parent->transform()->GetChild(0)->SetParent(Make("Elsewhere")->transform()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    auto* parent = Make("Parent");
    Make("Quiet", parent)->AddComponent<Plain>();
    auto* actorObject = Make("Actor", parent);
    actorObject->AddComponent<Plain>();
    auto* actor = actorObject->AddComponent<Actor>();
    actorObject->AddComponent<Updater>();
    Make("Next", parent)->AddComponent<Updater>();
    Make("AfterNext", parent)->AddComponent<Updater>();
    Frame();
    Frame();
    c.between(parent, actorObject);
    // A change of the tree during the pass: the rest of it is the walk from where it stands.
    actor->act = [] { Make("Made"); };
    const Calls all = {"Actor:update", "Actor:update", "Next:update", "AfterNext:update"};
    EXPECT_EQ(Frame(), all);
    EXPECT_EQ(Frame(), all);
    ExpectCountsHold(c.name);
  }
}

// A paused Update leaves the pass (Start still runs) until resumed, however the component is
// disabled, enabled or moved meanwhile.
TEST_F(FramePassTest, APausedUpdateLeavesThePassUntilResumed) {
  auto* a = Make("A");
  auto* u = a->AddComponent<Updater>();
  auto* s = a->AddComponent<StartOnly>();
  u->PauseUpdate(true);  // before its Start
  EXPECT_EQ(Frame(), (Calls{"A:start"})) << "Start runs, the paused Update does not";
  ExpectCountsHold("paused before start");
  EXPECT_EQ(a->subtreeCount(GameObject::kPassUpdate), 0u);
  u->SetEnabled(false);
  u->SetEnabled(true);
  EXPECT_EQ(Frame(), (Calls{})) << "enabling again does not resume";
  u->PauseUpdate(false);
  u->PauseUpdate(false);
  EXPECT_EQ(Frame(), (Calls{"A:update"}));
  ExpectCountsHold("resumed");
  // Paused from inside its own Update, by another component of a later object.
  auto* b = Make("B");
  auto* actor = b->AddComponent<Actor>();
  actor->act = [u] { u->PauseUpdate(true); };
  EXPECT_EQ(Frame(), (Calls{"A:update", "B:update"}));
  EXPECT_EQ(Frame(), (Calls{"B:update"}));
  actor->act = [actor] { actor->PauseUpdate(true); };
  EXPECT_EQ(Frame(), (Calls{"B:update"}));
  EXPECT_EQ(Frame(), (Calls{}));
  ExpectCountsHold("all paused");
  (void)s;
}

namespace {
// What a walk of every object calls, from the components themselves: each Update of an enabled,
// unpaused component in an active hierarchy, in scene order.
void WalkCalls(const GameObject* go, Calls& out) {
  if (!go->activeSelf() || go->destroyPending()) return;
  for (auto& c : go->components()) {
    const bool updates = dynamic_cast<const Updater*>(c.get()) || dynamic_cast<const Actor*>(c.get());
    if (updates && c->enabled() && !c->updatePaused() && !c->destroyPending()) out.push_back(go->name() + ":update");
  }
  for (auto& ch : go->children()) WalkCalls(ch.get(), out);
}
Calls WalkCalls() {
  Calls out;
  for (auto& r : Scene::Get().roots()) WalkCalls(r.get(), out);
  return out;
}
}  // namespace

// The update list follows changes of whom to call between frames (and those made during a pass,
// for the frames after it) without building itself from the whole tree: after each step the pass
// calls exactly what a walk of the tree calls. Only a destruction builds it afresh.
TEST_F(FramePassTest, TheUpdateListFollowsTreeEditsInTheWalksOrder) {
  // R0: A, B (B1, B2), C    R1: D, E (E1)    R2    Pool (hidden)    Z: the actor, last
  auto* r0 = Make("R0");
  auto* a = Make("A", r0);
  auto* b = Make("B", r0);
  auto* b1 = Make("B1", b);
  auto* b2 = Make("B2", b);
  auto* c = Make("C", r0);
  auto* r1 = Make("R1");
  auto* d = Make("D", r1);
  auto* e = Make("E", r1);
  auto* e1 = Make("E1", e);
  auto* r2 = Make("R2");
  auto* pool = Make("Pool");
  pool->SetActive(false);
  for (GameObject* go : {a, b, b1, b2, c, d, e1, r2}) go->AddComponent<Updater>();
  e->AddComponent<Plain>();
  auto* actor = Make("Z")->AddComponent<Actor>();
  Frame();
  Frame();
  Updater* added = nullptr;
  struct Step {
    const char* name;
    std::function<void()> edit;
    bool builds;  // the list may be built afresh
  };
  const std::vector<Step> steps = {
      {"hide a middle subtree", [&] { b->SetActive(false); }, false},
      {"show it again", [&] { b->SetActive(true); }, false},
      {"hide the first", [&] { a->SetActive(false); }, false},
      {"show the first", [&] { a->SetActive(true); }, false},
      {"hide the last root", [&] { r2->SetActive(false); }, false},
      {"show the last root", [&] { r2->SetActive(true); }, false},
      {"move a subtree between two that update", [&] { b->transform()->SetParent(d->transform()); }, false},
      {"move it back, first", [&] {
         b->transform()->SetParent(r0->transform());
         b->transform()->SetAsFirstSibling();
       }, false},
      {"reorder siblings", [&] { c->transform()->SetSiblingIndex(1); }, false},
      {"a root put first", [&] { r2->transform()->SetAsFirstSibling(); }, false},
      {"hidden, then moved while hidden", [&] {
         b1->SetActive(false);
         b1->transform()->SetParent(pool->transform());
       }, false},
      {"moved out of the pool, then shown", [&] {
         b1->transform()->SetParent(e->transform());
         b1->SetActive(true);
       }, false},
      {"shown inside a hidden parent, then the parent shown", [&] {
         b2->transform()->SetParent(pool->transform());
         pool->SetActive(true);
       }, false},
      {"a component added to a quiet object", [&] { added = e->AddComponent<Updater>(); }, false},
      {"a component added and an earlier one removed", [&] {
         e->AddComponent<Updater>();
         Object::DestroyImmediate(e->GetComponent<Plain>());
       }, false},
      {"a component removed", [&] { Object::DestroyImmediate(added); }, false},
      {"disabled and paused", [&] {
         a->GetComponent<Updater>()->SetEnabled(false);
         d->GetComponent<Updater>()->PauseUpdate(true);
       }, false},
      {"enabled and resumed", [&] {
         a->GetComponent<Updater>()->SetEnabled(true);
         d->GetComponent<Updater>()->PauseUpdate(false);
       }, false},
      {"an object made in the middle", [&] {
         auto* made = Make("Made", r1);
         made->transform()->SetSiblingIndex(1);
         made->AddComponent<Updater>();
       }, false},
      {"during the pass: a subtree hidden and another moved", [&] {
         actor->act = [&] {
           e->SetActive(false);
           c->transform()->SetParent(pool->transform());
         };
       }, false},
      {"during the pass: shown again and a root reordered", [&] {
         actor->act = [&] {
           e->SetActive(true);
           r0->transform()->SetAsLastSibling();
         };
       }, false},
      {"a subtree destroyed", [&] { Object::Destroy(b); }, true},
      {"an object destroyed during the pass", [&] { actor->act = [&] { Object::Destroy(d); }; }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t builds = Scene::Get().updateListBuilds();
    step.edit();
    const Calls expected = WalkCalls();
    if (actor->act) {
      Frame();  // the change made during it: the walk from where it stood (the tests above)
      EXPECT_EQ(Frame(), WalkCalls());
    } else {
      EXPECT_EQ(Frame(), expected);
    }
    EXPECT_EQ(Frame(), WalkCalls()) << "and the frame after";
    if (!step.builds) {
      EXPECT_EQ(Scene::Get().updateListBuilds(), builds) << "the list was built from the tree";
    }
    ExpectCountsHold(step.name);
  }
}

TEST_F(FramePassTest, SubtreeCountsFollowEveryChangeToTheTree) {
  auto* a = Make("A");
  auto* b = Make("B", a);
  auto* c = Make("C", b);
  auto* d = Make("D");
  auto* u = c->AddComponent<Updater>();
  c->AddComponent<LateOnly>();
  b->AddComponent<FixedOnly>();
  d->AddComponent<Canvas>();
  ExpectCountsHold("built");
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"frame", [] { Application::Get().Step(0.02f); }},
      {"hide B", [b] { b->SetActive(false); }},
      {"show B", [b] { b->SetActive(true); }},
      {"disable the updater", [u] { u->SetEnabled(false); }},
      {"enable the updater", [u] { u->SetEnabled(true); }},
      {"move C under D", [c, d] { c->transform()->SetParent(d->transform()); }},
      {"move D under B", [d, b] { d->transform()->SetParent(b->transform()); }},
      {"hide A, add under it", [a, b] {
         a->SetActive(false);
         Make("E", b)->AddComponent<Updater>();
       }},
      {"show A, frame", [a] {
         a->SetActive(true);
         Application::Get().Step(0.02f);
       }},
      {"remove the updater", [u] { Object::DestroyImmediate(u); }},
      {"destroy D in a frame", [d] {
         auto* killer = Make("Killer")->AddComponent<Actor>();
         killer->act = [d] { Object::Destroy(d); };
         Application::Get().Step(0.02f);
       }},
      {"move B to the root", [b] { b->transform()->SetParent(nullptr); }},
  };
  for (auto& [name, step] : steps) {
    step();
    ExpectCountsHold(name);
  }
}

// ---------------------------------------------------------------- UI hit test

namespace {

// What the hit test must answer, from each rect's own test: the last raycast target in draw order
// (one canvas) whose rect holds the point, inside every RectMask2D above it.
GameObject* ExpectedHit(GameObject* go, Vec2 p, bool insideMasks, GameObject* best) {
  if (!go->activeSelf()) return best;
  auto* rt = go->GetComponent<RectTransform>();
  auto* img = go->GetComponent<Image>();
  if (rt && img && img->raycastTarget && insideMasks && rt->ContainsScreenPoint(p)) best = go;
  if (rt && go->GetComponent<RectMask2D>()) insideMasks = insideMasks && rt->ContainsScreenPoint(p);
  for (auto& ch : go->children()) best = ExpectedHit(ch.get(), p, insideMasks, best);
  return best;
}

}  // namespace

TEST_F(FramePassTest, HitTestAgreesWithEachRectsOwnTestAtEdgesAndInside) {
  auto* controller = Make("GameController");
  auto* canvas = Make("Canvas", controller);
  canvas->AddComponent<Canvas>();
  Make("Scenery")->AddComponent<Plain>();  // a tree without a canvas is never looked at
  // A small tree of rotated, scaled, pivoted and masked elements; sizes and placements repeat
  // through short cycles so every combination meets.
  const float rotations[] = {0, 30, 90, -45, 180};
  const Vec3 scales[] = {{1, 1, 1}, {0.5f, 2, 1}, {-1, 1, 1}, {1.5f, 1.5f, 1}, {0, 1, 1}};
  const Vec2 pivots[] = {{0.5f, 0.5f}, {0, 0}, {1, 0.25f}};
  std::vector<GameObject*> elements;
  std::vector<Transform*> parents{canvas->transform()};
  for (int i = 0; i < 40; ++i) {
    Transform* parent = parents[static_cast<size_t>(i * 7) % parents.size()];
    auto* go = GameObject::Create("E" + std::to_string(i), parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta({40.0f + static_cast<float>(i % 5) * 35, 30.0f + static_cast<float>(i % 3) * 50});
    rt->SetPivot(pivots[i % 3]);
    rt->SetAnchoredPosition({static_cast<float>((i * 37) % 200) - 100, static_cast<float>((i * 53) % 160) - 80});
    go->transform()->SetLocalRotationZ(rotations[i % 5]);
    go->transform()->SetLocalScale(scales[(i / 2) % 5]);
    if (i % 4 != 3) go->AddComponent<Image>()->raycastTarget = i % 6 != 5;
    if (i % 9 == 4) go->AddComponent<RectMask2D>();
    if (i % 11 == 10) go->SetActive(false);
    elements.push_back(go);
    if (i % 3 == 0) parents.push_back(go->transform());
  }
  Canvas::PlaceAll();
  std::vector<Vec2> points;
  for (GameObject* e : elements) {
    Vec3 corners[4];
    e->GetComponent<RectTransform>()->GetWorldCorners(corners);
    for (const Vec3& c : corners) points.push_back(c.xy());
    points.push_back(e->GetComponent<RectTransform>()->WorldCenter().xy());
  }
  const Vec2 centre{Screen::width() / 2.0f, Screen::height() / 2.0f};
  for (int x = -160; x <= 160; x += 8)
    for (int y = -160; y <= 160; y += 8) points.push_back(centre + Vec2{static_cast<float>(x), static_cast<float>(y)});
  int hits = 0;
  for (Vec2 p : points) {
    GameObject* expected = ExpectedHit(canvas, p, true, nullptr);
    hits += expected != nullptr;
    ASSERT_EQ(EventSystem::RaycastUI(p), expected) << "at " << p.x << ", " << p.y;
  }
  std::vector<GameObject*> together(points.size());
  EventSystem::RaycastUI(points, together);
  for (size_t i = 0; i < points.size(); ++i)
    ASSERT_EQ(together[i], ExpectedHit(canvas, points[i], true, nullptr)) << "at " << points[i].x << ", " << points[i].y << " tested together";
  EXPECT_GT(hits, static_cast<int>(points.size()) / 4) << "the layout should cover much of the probed area";
  EXPECT_LT(hits, static_cast<int>(points.size()));
}

// ---------------------------------------------------------------- tasks started every step

namespace {
Task<void> Walk(int* slot, int frames, int* ended) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame();
    ++*slot;
  }
  ++*ended;
}
}  // namespace

TEST_F(FramePassTest, TasksStartedEveryFrameKeepTheirOwnStateWhileFramesAreReused) {
  // Overlapping short walks of different lengths, as the park starts them every physics step.
  constexpr int kFrames = 120;
  std::vector<int> counts(3 * kFrames, 0);
  int ended = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (int k = 0; k < 3; ++k) FireAndForget(Walk(&counts[static_cast<size_t>(f * 3 + k)], 2 + k * 5, &ended), "walk");
    Application::Get().Step(1.0f / 60.0f);
  }
  for (int i = 0; i < 20; ++i) Application::Get().Step(1.0f / 60.0f);
  EXPECT_EQ(ended, 3 * kFrames);
  EXPECT_EQ(DetachedTaskCount(), 0);
  for (size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i], 2 + static_cast<int>(i % 3) * 5) << "walk " << i;
}
