/*
 * Tests the scene and the engine services around it: object lifecycle and handles, transforms,
 * templates, the clock, random streams and project settings. Much of that state is global, so the
 * fixture resets the engine before and after a test, and the tables of settings and transform
 * chains reset it again for each case. Frames run only when a test steps or advances the
 * application, so the expected callbacks follow from the calls written in the test. Small
 * components defined here record their callbacks or act from inside one, because a destroy
 * requested during a frame is deferred while one outside takes effect at once.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <fstream>

#include "engine/engine.h"

using namespace eng;

namespace {
// Appends "id:callback" to a list owned by the test, which must outlive the component because
// OnDisable and OnDestroy write to it too.
struct Recorder : Component {
  ENG_COMPONENT(Recorder)
  std::vector<std::string>* out = nullptr;
  std::string id;
  // Without a list the callbacks are silently dropped, so a Recorder may exist before "out" is
  // set.
  void Rec(const char* what) { if (out) out->push_back(id + ":" + what); }
  void Awake() override { Rec("awake"); }
  void OnEnable() override { Rec("enable"); }
  void Start() override { Rec("start"); }
  void Update() override { Rec("update"); }
  void OnDisable() override { Rec("disable"); }
  void OnDestroy() override { Rec("destroy"); }
};

// Loads one object reference and one number, to show that instances of a template get their own
// copies of both.
struct Linker : Component {
  ENG_COMPONENT(Linker)
  GameObject* target = nullptr;
  int counter = 0;
  void Load(const nlohmann::json& j, LoadContext& ctx) override {
    // The result is a plain pointer, so the referenced object must already exist when Load runs,
    // even though the template lists children after components. A missing "target" key makes at()
    // throw.
    target = ctx.Object(j.at("target"));
    counter = ser::Int(j, "counter");
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    // Templates name component types by string; unregistered, "Linker" would fail as "NoSuchThing"
    // does below.
    ComponentRegistry::Register<Linker>("Linker");
  }
  void TearDown() override { ResetEngine(); }
};
}  // namespace

TEST_F(SceneTest, LifecycleOrderAcrossActivationAndDestroy) {
  std::vector<std::string> log;
  auto* go = GameObject::Create("A");
  // Deactivated before the component is added, so that "out" and "id" are set before Awake can
  // run.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->out = &log;
  r->id = "a";
  EXPECT_TRUE(log.empty()) << "an inactive object's component must not wake";
  go->SetActive(true);
  // Two steps give one "start" but two "update" entries: Start runs once, ahead of the first
  // Update.
  Application::Get().Step(0.1f);
  Application::Get().Step(0.1f);
  // No step follows, so the "disable" and "destroy" entries show that Destroy outside a frame does
  // its work before returning.
  Object::Destroy(go);
  EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:update", "a:disable",
                                           "a:destroy"}));
  EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(SceneTest, DestroyInsideFrameIsDeferredAndRefsClear) {
  auto* go = GameObject::Create("Doomed");
  Ref<GameObject> ref(go);
  struct SelfDestroy : Component {
    // The second request, for an object already due to go, must do no harm.
    void Update() override { Object::Destroy(gameObject()); Object::Destroy(gameObject()); }
  };
  go->AddComponent<SelfDestroy>();
  Application::Get().Step(0.016f);
  // The deferred destroy is carried out before Step returns, and the handle outside the scene
  // empties with it.
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Scene::Get().roots().empty());
}

// Objects made after others went reuse their bookkeeping (and often their memory): a handle to
// one that went stays empty, copies and reassignments included, and a handle made afterwards to
// a new object reads it.
TEST_F(SceneTest, HandlesToDestroyedObjectsStayEmptyWhenNewObjectsTakeTheirPlace) {
  // Grows over the rounds: 25 handles from each, 75 at the end, checked again after each new batch
  // of objects.
  std::vector<Ref<GameObject>> gone;
  for (int round = 0; round < 3; ++round) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 50; ++i) made.push_back(GameObject::Create("Round" + std::to_string(round)));
    std::vector<Ref<GameObject>> live(made.begin(), made.end());
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_EQ(live[i].get(), made[i]);
      // Odd indices live on, so freed places lie between live ones and a mix-up between neighbours
      // would show.
      if (i % 2) continue;
      // Taken while the object lives: the copy and the original must both empty when it goes.
      Ref<GameObject> copy = live[i];
      Object::DestroyImmediate(made[i]);
      gone.push_back(copy);
      EXPECT_FALSE(live[i]) << "round " << round << " object " << i;
    }
    for (size_t i = 1; i < made.size(); i += 2) EXPECT_EQ(live[i].get(), made[i]);
    // Assigning over a filled handle must make it follow the new object, not the old one.
    Ref<GameObject> reassigned = made[1];
    reassigned = made[3];
    EXPECT_EQ(reassigned.get(), made[3]);
    for (const auto& r : gone) EXPECT_FALSE(r) << "round " << round;
  }
  // Also ends the odd objects that were still alive, so the next object may take any of their
  // places.
  ResetEngine();
  for (const auto& r : gone) EXPECT_FALSE(r);
  auto* fresh = GameObject::Create("Fresh");
  Ref<GameObject> ref(fresh);
  // "Fresh" may sit at the address of an object that went, so a handle that compared addresses
  // alone would wrongly find it.
  for (const auto& r : gone) EXPECT_NE(r.get(), fresh);
  EXPECT_EQ(ref.get(), fresh);
  // An object freed without going through a destroy (one the scene does not own).
  struct Loose : Object {};
  // Held by a unique_ptr and never passed to Destroy, so the handle can only learn of its end from
  // the object being freed.
  auto loose = std::make_unique<Loose>();
  Ref<Loose> looseRef(loose.get());
  loose.reset();
  EXPECT_FALSE(looseRef);
  auto next = std::make_unique<Loose>();
  EXPECT_FALSE(looseRef) << "a new object in the same place";
}

// A child's life ends before its memory goes: its parent's OnDestroy still finds it in the tree,
// no longer alive, and objects made then take its bookkeeping without its handles reading them.
// A deferred destroy of the parent and then of the child (gone with the parent) frees it once.
TEST_F(SceneTest, AnEndedObjectReadsAsGoneWhileItsMemoryIsStillHeld) {
  // Filled in by the witness and kept outside it, because the component is gone when the checks
  // run. Each field starts at the failing value, so the test also fails if OnDestroy never runs.
  struct Seen {
    bool childAlive = true, lateRefEmpty = false, earlyEmpty = false, madeReads = false;
  } seen;
  struct Witness : Component {
    Seen* seen = nullptr;
    Ref<GameObject> early;
    void OnDestroy() override {
      // Relies on the child still being attached to its parent; if it were detached first there
      // would be no child 0.
      GameObject* child = transform()->GetChild(0)->gameObject();
      seen->childAlive = child->IsAlive();
      // A handle made at this moment, to an object that has ended but is still in memory, must
      // start out empty.
      seen->lateRefEmpty = !Ref<GameObject>(child);
      // Created before "early" is read, so that it can take over the child's bookkeeping; a stale
      // handle would then read the new object.
      GameObject* made = GameObject::Create("MadeDuringDestroy");
      seen->earlyEmpty = !early;
      seen->madeReads = Ref<GameObject>(made).get() == made;
    }
  };
  // Asks for the parent first, so when the child's own request comes up, the child has already
  // gone with its parent.
  struct DoomBoth : Component {
    GameObject* child = nullptr;
    void Update() override {
      Object::Destroy(gameObject());
      Object::Destroy(child);
    }
  };
  auto* parent = GameObject::Create("Parent");
  auto* child = GameObject::Create("Child", parent->transform());
  auto* witness = parent->AddComponent<Witness>();
  witness->seen = &seen;
  witness->early = child;
  parent->AddComponent<DoomBoth>()->child = child;
  const Ref<Witness> witnessRef(witness);
  Application::Get().Step(0.016f);
  EXPECT_FALSE(witnessRef);
  EXPECT_FALSE(seen.childAlive);
  EXPECT_TRUE(seen.lateRefEmpty);
  EXPECT_TRUE(seen.earlyEmpty);
  EXPECT_TRUE(seen.madeReads);
  // An object created while others are being destroyed outlives that pass and becomes a root.
  ASSERT_EQ(Scene::Get().roots().size(), 1u);
  EXPECT_EQ(Scene::Get().roots()[0]->name(), "MadeDuringDestroy");
}

TEST_F(SceneTest, ReparentKeepsWorldOrLocal) {
  auto* parent = GameObject::Create("P");
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 1});
  auto* a = GameObject::Create("A");
  a->transform()->SetLocalPosition({1, 2, 0});
  // True keeps the world position: the local x becomes (1 - 10) / 2 = -4.5 under a parent at 10
  // with scale 2.
  a->transform()->SetParent(parent->transform(), true);
  EXPECT_FLOAT_EQ(a->transform()->position().x, 1);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, -4.5f);
  auto* b = GameObject::Create("B");
  b->transform()->SetLocalPosition({1, 2, 0});
  // False keeps the local position, so the world position moves: x = 10 + 2 * 1 = 12 and y = 2 * 2
  // = 4.
  b->transform()->SetParent(parent->transform(), false);
  EXPECT_FLOAT_EQ(b->transform()->position().x, 12);
  EXPECT_FLOAT_EQ(b->transform()->position().y, 4);
  // "A" is already child 0, so a newly attached child goes to the end of the list.
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(parent->transform()->GetChild(0)->gameObject(), b);
  EXPECT_EQ(GameObject::Find("P/B"), b);
  EXPECT_EQ(b->transform()->Path(), "P/B");
}

TEST_F(SceneTest, RotationComposesAndTranslateUsesOwnAxes) {
  auto* p = GameObject::Create("P");
  p->transform()->SetLocalRotationZ(90);
  auto* c = GameObject::Create("C", p->transform());
  c->transform()->SetLocalPosition({1, 0, 0});
  // A quarter turn of the parent takes the child's local (1, 0) to the world's (0, 1).
  EXPECT_NEAR(c->transform()->position().x, 0, 1e-5);
  EXPECT_NEAR(c->transform()->position().y, 1, 1e-5);
  // The child's own x axis points along world y here, so y goes from 1 to 2; a move along the
  // world axes would have changed x.
  c->transform()->Translate({1, 0, 0});
  EXPECT_NEAR(c->transform()->position().y, 2, 1e-5);
}

TEST_F(SceneTest, TemplateInstancesDoNotShareStateAndResolveReferences) {
  Template t;
  t.path = "Assets/HotUpdate/Prefabs/Test.prefab";
  // The reference is a path below the instance's root, so it leaves out "Root" itself.
  t.root = nlohmann::json::parse(R"({
    "name": "Root", "components": [{"type": "Linker", "target": {"ref": "Inner/Leaf"}, "counter": 3}],
    "children": [{"name": "Inner", "position": [1, 2, 0],
                  "children": [{"name": "Leaf", "active": false}]}]
  })");
  GameObject* a = Instantiate(t);
  GameObject* b = Instantiate(t);
  auto* la = a->GetComponent<Linker>();
  auto* lb = b->GetComponent<Linker>();
  ASSERT_TRUE(la && lb);
  // Each reference must lead into its own instance, although both were read from the same JSON.
  EXPECT_EQ(la->target, a->transform()->Find("Inner/Leaf")->gameObject());
  EXPECT_EQ(lb->target, b->transform()->Find("Inner/Leaf")->gameObject());
  EXPECT_NE(la->target, lb->target);
  // Changing one instance must reach neither the other nor the template's data.
  la->counter = 99;
  EXPECT_EQ(lb->counter, 3);
  EXPECT_FALSE(la->target->activeSelf());
  EXPECT_EQ(GameObject::Find("Leaf"), nullptr) << "Find skips inactive objects";
  // The leaf is inactive from the template on; FindAny finds it where Find does not.
  EXPECT_NE(GameObject::FindAny("Leaf"), nullptr);
}

TEST_F(SceneTest, UnknownComponentTypeFailsAndLeavesNothing) {
  Template t;
  t.root = nlohmann::json::parse(R"({"name": "X", "components": [{"type": "NoSuchThing"}]})");
  // The error comes as an exception, and the object "X" must not stay behind half built.
  EXPECT_THROW(Instantiate(t), std::runtime_error);
  EXPECT_TRUE(Scene::Get().roots().empty());
}

TEST_F(SceneTest, ClockFormatsAndParsesLeniently) {
  // The instant set next is midnight UTC; the offset of 480 minutes makes it 08:00 local time.
  Clock::SetUtcOffsetMinutes(8 * 60);
  Clock::SetUtcNowMs(1798416000000LL);  // 2026-12-28 00:00 at UTC+8
  EXPECT_EQ(Clock::Format(Clock::LocalNow()), "2026/12/28 08:00:00");
  // Moves the clock by 90 seconds, from 08:00:00 to 08:01:30.
  Application::Get().Advance(90, 0.5f);
  EXPECT_EQ(Clock::Format(Clock::LocalNow()), "2026/12/28 08:01:30");
  struct Case { const char* text; bool ok; const char* formatted; };
  // Accepted are one-digit fields, dashes, a "T" before the time, a fraction of a second (dropped)
  // and a date alone (midnight). 29 February 2026 does not exist and is refused, not rolled over
  // to 1 March.
  for (const Case& c : {Case{"2026/12/28 08:00:00", true, "2026/12/28 08:00:00"},
                        Case{"2026-1-2T3:04:05.5", true, "2026/01/02 03:04:05"},
                        Case{"2026/02/29 00:00:00", false, ""},
                        Case{"garbage", false, ""},
                        Case{"2026/12/28", true, "2026/12/28 00:00:00"}}) {
    auto t = Clock::TryParse(c.text);
    EXPECT_EQ(t.has_value(), c.ok) << c.text;
    if (t) {
      EXPECT_EQ(Clock::Format(*t), c.formatted);
    }
  }
  // Where TryParse gives nothing, ParseLenient falls back to the current local time.
  EXPECT_EQ(Clock::ParseLenient("garbage"), Clock::LocalNow());
}

TEST_F(SceneTest, RandomIsSeededAndHonoursRangeEnds) {
  Random::Seed(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::RangeInclusive(1, 2));
  Random::Seed(7);
  // The same seed must give the same 50 values, one by one.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::RangeInclusive(1, 2), first[i]);
  bool saw1 = false, saw2 = false;
  for (int v : first) { saw1 |= v == 1; saw2 |= v == 2; }
  // Both ends of the inclusive range must turn up. The seed is fixed, so the outcome does not
  // change from run to run.
  EXPECT_TRUE(saw1 && saw2);
  for (int i = 0; i < 200; ++i) {
    // Unlike RangeInclusive, the integer Range leaves out its upper end: 0, 1 or 2.
    int v = Random::Range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
  }
  // An empty range returns its lower end.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST_F(SceneTest, VisualDrawsNeverShiftTheRulesStreamAndBothReplayUnderOneSeed) {
  // Returns 20 rule draws from a fixed seed, with the given number of visual draws mixed in before
  // each one.
  auto rules = [](int visualDraws) {
    Random::Seed(42);
    std::vector<int> got;
    for (int i = 0; i < 20; ++i) {
      for (int v = 0; v < visualDraws; ++v) Random::Visual().Range(0.1f, 0.15f);
      got.push_back(Random::Range(0, 1000));
    }
    return got;
  };
  // The second run makes 60 visual draws in between. If both kinds shared one generator, the rule
  // draws would differ from the first one on.
  EXPECT_EQ(rules(0), rules(3));

  auto visual = [](uint64_t seed) {
    Random::Seed(seed);
    std::vector<int> got;
    for (int i = 0; i < 20; ++i) got.push_back(Random::Visual().RangeInclusive(1, 1000));
    return got;
  };
  // Seed also restarts the visual stream, so visual draws can be replayed as well.
  EXPECT_EQ(visual(42), visual(42));
  EXPECT_NE(visual(42), visual(43));
  Random::Seed(42);
  // The first raw number of each stream under one seed: equal values would mean that the visual
  // stream is a copy of the rules stream.
  const uint64_t ruleDraw = Random::NextU64();
  Random::Seed(42);
  EXPECT_NE(Random::Visual().NextU64(), ruleDraw) << "the two streams of a seed differ";
}

// The project's step length and solver passes come from a settings file; anything unusable in it
// keeps the engine's default, and a reset brings the defaults back.
TEST_F(SceneTest, ProjectSettingsSetTheStepAndSolverPassesOrKeepDefaults) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    float step;
    int velocity, position;
    bool warns;
  };
  const Case cases[] = {
      {"all three", R"({"time":{"fixedTimestep":0.05},"physics2d":{"velocityIterations":4,"positionIterations":2}})",
       0.05f, 4, 2, false},
      {"no file", nullptr, 0.02f, 8, 3, false},
      {"only the step", R"({"time":{"fixedTimestep":0.0625}})", 0.0625f, 8, 3, false},
      {"zero and negative", R"({"time":{"fixedTimestep":0},"physics2d":{"velocityIterations":-1}})", 0.02f, 8, 3, true},
      {"a string", R"({"physics2d":{"positionIterations":"2"}})", 0.02f, 8, 3, true},
      {"not JSON", "{time:", 0.02f, 8, 3, true},
  };
  const std::string path = ::testing::TempDir() + "idlepark-project-settings.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settings are global and a refused value leaves the current one alone, so without the reset a
    // case would inherit the numbers of the one before.
    ResetEngine();
    // The "no file" case needs the previous case's file out of the way.
    std::remove(path.c_str());
    // The temporary stream closes at the end of the statement, so the text is complete before it
    // is loaded.
    if (c.text) std::ofstream(path) << c.text;
    Log::StartCapture();
    // No error string is passed, so even a file that does not parse is reported through the log.
    LoadProjectSettings(path);
    const bool warned = Log::Contains("project settings");
    Log::StopCapture();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), c.step);
    EXPECT_EQ(Physics2D::velocityIterations, c.velocity);
    EXPECT_EQ(Physics2D::positionIterations, c.position);
    // A missing file is normal and says nothing; an unusable file or value must be logged.
    EXPECT_EQ(warned, c.warns);
  }
  std::remove(path.c_str());
  ResetEngine();
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(Physics2D::velocityIterations, 8);
}

// Each setting has a range the frame loop can live with; anything outside it, or a fraction where
// a count belongs, is refused by its key and the default stays. The bounds themselves are accepted.
TEST_F(SceneTest, ProjectSettingsOutsideTheirRangesKeepTheDefaultsAndNameTheKey) {
  struct Case {
    const char* text;
    float step;
    int velocity, position;
    const char* refusedKey;  // nullptr: accepted without a word
  };
  // The accepted ranges, ends included, are 0.001 to 0.25 for the step and 1 to 50 for the passes;
  // 0.0009, 0.2501, 0 and 51 lie just outside. A count must be written as an integer, so even 2.0
  // is refused. Huge numbers such as 1e300 must be refused before a conversion to a smaller type
  // can overflow.
  const Case cases[] = {
      {R"({"time":{"fixedTimestep":0.001}})", 0.001f, 8, 3, nullptr},
      {R"({"time":{"fixedTimestep":0.25}})", 0.25f, 8, 3, nullptr},
      {R"({"time":{"fixedTimestep":1e-12}})", 0.02f, 8, 3, "time.fixedTimestep"},
      {R"({"time":{"fixedTimestep":0.0009}})", 0.02f, 8, 3, "time.fixedTimestep"},
      {R"({"time":{"fixedTimestep":0.2501}})", 0.02f, 8, 3, "time.fixedTimestep"},
      {R"({"time":{"fixedTimestep":1e300}})", 0.02f, 8, 3, "time.fixedTimestep"},
      {R"({"time":{"fixedTimestep":true}})", 0.02f, 8, 3, "time.fixedTimestep"},
      {R"({"physics2d":{"velocityIterations":1,"positionIterations":50}})", 0.02f, 1, 50, nullptr},
      {R"({"physics2d":{"velocityIterations":51}})", 0.02f, 8, 3, "physics2d.velocityIterations"},
      {R"({"physics2d":{"velocityIterations":100000000}})", 0.02f, 8, 3, "physics2d.velocityIterations"},
      {R"({"physics2d":{"velocityIterations":18446744073709551615}})", 0.02f, 8, 3, "physics2d.velocityIterations"},
      {R"({"physics2d":{"positionIterations":0}})", 0.02f, 8, 3, "physics2d.positionIterations"},
      {R"({"physics2d":{"positionIterations":3.5}})", 0.02f, 8, 3, "physics2d.positionIterations"},
      {R"({"physics2d":{"positionIterations":2.0}})", 0.02f, 8, 3, "physics2d.positionIterations"},
      {R"({"physics2d":{"positionIterations":1e30}})", 0.02f, 8, 3, "physics2d.positionIterations"},
      {R"({"physics2d":[4]})", 0.02f, 8, 3, "physics2d"},
      // One refused value leaves the others in force.
      {R"({"time":{"fixedTimestep":0.05},"physics2d":{"velocityIterations":-3,"positionIterations":2}})", 0.05f, 8, 2,
       "physics2d.velocityIterations"},
  };
  const std::string path = ::testing::TempDir() + "idlepark-project-settings-ranges.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetEngine();
    std::ofstream(path) << c.text;
    Log::StartCapture();
    // A refused value does not make the load fail: the file itself could be read, so the result is
    // still true.
    EXPECT_TRUE(LoadProjectSettings(path));
    Log::StopCapture();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), c.step);
    EXPECT_EQ(Physics2D::velocityIterations, c.velocity);
    EXPECT_EQ(Physics2D::positionIterations, c.position);
    if (c.refusedKey) {
      // Exactly one line: the refused key is reported once, and accepted keys beside it are not
      // mentioned.
      ASSERT_EQ(Log::Entries().size(), 1u);
      EXPECT_NE(Log::Entries()[0].text.find(c.refusedKey), std::string::npos) << Log::Entries()[0].text;
      EXPECT_NE(Log::Entries()[0].text.find(path), std::string::npos) << Log::Entries()[0].text;
    } else {
      EXPECT_TRUE(Log::Entries().empty());
    }
  }
  std::remove(path.c_str());
  ResetEngine();
}

// A settings file that is there but unusable changes nothing and says why, naming the file, to a
// caller that asks (the start-up stops on it).
TEST_F(SceneTest, AnUnusableSettingsFileIsReportedToTheCaller) {
  const std::string path = ::testing::TempDir() + "idlepark-project-settings-unusable.json";
  // Each text is paired with words its error must contain. The last one nests 5000 arrays in an
  // object and must end in an ordinary error about depth, not exhaust the stack.
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty"},
      {R"({"time": {"fixedTimestep": 0.05)", "malformed JSON"},
      {"[0.05]", "expected a JSON object"},
      {"{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}", "nested deeper than"},
  };
  for (const auto& [text, says] : cases) {
    SCOPED_TRACE(says);
    ResetEngine();
    std::ofstream(path, std::ios::trunc) << text;
    std::string error;
    Log::StartCapture();
    // With an error string passed, the reason goes there and the log stays empty, so the problem
    // is not reported twice.
    EXPECT_FALSE(LoadProjectSettings(path, &error));
    Log::StopCapture();
    EXPECT_TRUE(Log::Entries().empty()) << "the caller reports it";
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(says), std::string::npos) << error;
    // The cut-off JSON names a step of 0.05 before it breaks off; nothing from such a file may be
    // applied.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  }
  std::remove(path.c_str());
}

namespace {
// 0.0f and -0.0f compare equal as floats but differ in their sign bit, so the comparisons below
// use the raw bits.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A value worked out only when read, as an endless tween's is.
struct CountingDriver final : Transform::Driver {
  // Changed directly by the test, without telling the transform, so a read can only see the new
  // value by settling the driver again.
  float x = 0;
  void Settle(Transform& t) override { t.DriveLocalPosition({x, 0, 0}); }
  void Unbind(Transform& t) override { t.SetDriver(nullptr); }
  void Forget() override {}
};
}  // namespace

// A transform the physics world mirrors (watched) reads and writes its world position by a
// shortcut when its parents only translate; it must give the walk's results bit for bit, signed
// zeros included, and fall back to the walk when a parent rotates, scales, is driven or two
// parents move one coordinate.
TEST_F(SceneTest, WatchedTransformsReadAndWriteThePoseAWalkUpTheParentsGives) {
  struct Case {
    const char* what;
    std::vector<Vec3> parents;  // local positions, root first
    // Runs once on each of the two chains, so it must do exactly the same to both.
    std::function<void(std::vector<Transform*>& chain)> change;  // applied to each chain (root first, leaf last)
  };
  auto none = [](std::vector<Transform*>&) {};
  const std::vector<Case> cases = {
      {"one parent moves x and y", {{0, 0, 0}, {0, -2.6f, 0}, {0.7f, 0, 0}}, none},
      {"signed zeros only", {{-0.0f, 0, -0.0f}, {0, -0.0f, 0}}, none},
      {"negative zeros only", {{-0.0f, -0.0f, -0.0f}}, none},
      {"two parents move x", {{0.1f, 0, 0}, {0.2f, 0, 0}}, none},
      {"a parent rotates", {{1, 0, 0}, {0, 0, 0}}, [](auto& c) { c[1]->SetLocalRotationZ(30); }},
      {"a parent scales", {{1, 0, 0}, {0, 0, 0}}, [](auto& c) { c[0]->SetLocalScale({2, 0.5f, 1}); }},
      {"a parent moves later", {{0, 0, 0}, {0, 3, 0}}, [](auto& c) { c[0]->SetLocalPosition({1e-3f, 7, 2}); }},
      {"a parent moved to another root",
       {{0, 0, 0}, {0, 3, 0}},
       [](auto& c) {
         // Each chain gets an "Other" of its own, placed alike, so the two stay separate and
         // comparable.
         auto* other = GameObject::Create("Other");
         other->transform()->SetLocalPosition({0.3f, 0.6f, 0});
         c[1]->SetParent(other->transform(), false);
       }},
      {"the leaf moved to another parent",
       {{0, 0, 0}, {0, 3, 0}},
       [](auto& c) {
         auto* other = GameObject::Create("Other");
         other->transform()->SetLocalPosition({0.3f, 0.6f, 0});
         c.back()->SetParent(other->transform(), false);
       }},
  };
  // Besides signed zeros, these mix sizes and values without an exact binary form, so adding or
  // subtracting in another order than the walk can show up in the last bit.
  const std::vector<Vec3> worlds = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {0.1f, -2.6f, 0}, {1e-7f, 3.3f, -0.0f},
                                    {-123.456f, 7.89f, 1}, {2.6f, 2.6f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    // Two copies of the chain: the leaf of one is watched, of the other not.
    std::vector<Transform*> chains[2];
    Transform* leaves[2];
    for (int k = 0; k < 2; ++k) {
      Transform* parent = nullptr;
      for (Vec3 p : c.parents) {
        auto* go = GameObject::Create("Level", parent);
        go->transform()->SetLocalPosition(p);
        parent = go->transform();
        chains[k].push_back(parent);
      }
      leaves[k] = GameObject::Create("Leaf", parent)->transform();
      chains[k].push_back(leaves[k]);
    }
    // Only this leaf may use the shortcut; the other always gives the walk's result to compare
    // with.
    leaves[0]->Watch(+1);
    auto compare = [&](const char* when) {
      for (Vec3 w : worlds) {
        // The writes are compared through the local positions they leave behind, the reads through
        // the world positions.
        for (Transform* leaf : leaves) leaf->SetPosition(w);
        const Vec3 local[2] = {leaves[0]->localPosition(), leaves[1]->localPosition()};
        const Vec3 world[2] = {leaves[0]->position(), leaves[1]->position()};
        EXPECT_EQ(Bits(local[0].x), Bits(local[1].x)) << when << " x " << w.x;
        EXPECT_EQ(Bits(local[0].y), Bits(local[1].y)) << when << " y " << w.y;
        EXPECT_EQ(Bits(local[0].z), Bits(local[1].z)) << when << " z " << w.z;
        EXPECT_EQ(Bits(world[0].x), Bits(world[1].x)) << when << " x " << w.x;
        EXPECT_EQ(Bits(world[0].y), Bits(world[1].y)) << when << " y " << w.y;
        EXPECT_EQ(Bits(world[0].z), Bits(world[1].z)) << when << " z " << w.z;
        EXPECT_EQ(Bits(leaves[0]->positionZ()), Bits(world[1].z)) << when;
        // What a body writes back each step: x and y, the world z kept.
        leaves[0]->SetPositionXY(w.y, w.x);
        // The plain equivalent of SetPositionXY. With x and y swapped the target usually differs
        // from the pose just set: (0.1, -2.6) is followed by (-2.6, 0.1).
        leaves[1]->SetPosition({w.y, w.x, leaves[1]->positionZ()});
        const Vec3 written[2] = {leaves[0]->localPosition(), leaves[1]->localPosition()};
        EXPECT_EQ(Bits(written[0].x), Bits(written[1].x)) << when << " written x " << w.y;
        EXPECT_EQ(Bits(written[0].y), Bits(written[1].y)) << when << " written y " << w.x;
        EXPECT_EQ(Bits(written[0].z), Bits(written[1].z)) << when << " written, z kept";
      }
    };
    // Reading and writing before the change lets the watched leaf keep whatever it remembers about
    // its parents; the second round then fails if the change did not make it forget.
    compare("before");
    for (auto& chain : chains) c.change(chain);
    compare("after");
  }

  // A parent whose value is worked out when read: the leaf's reads settle it, watched or not.
  ResetEngine();
  auto* root = GameObject::Create("Root");
  auto* leaf = GameObject::Create("Leaf", root->transform())->transform();
  leaf->Watch(+1);
  leaf->SetLocalPosition({1, 0, 0});
  // Read once before the driver is attached, so that a pose could have been kept: 0 + 1 = 1.
  EXPECT_EQ(leaf->position().x, 1);
  CountingDriver driver;
  root->transform()->SetDriver(&driver);
  driver.x = 5;
  EXPECT_EQ(leaf->position().x, 6);
  driver.x = 7;
  // Between the two reads only the driver's field changed, from 5 to 7, so the leaf has to ask its
  // parent again: 7 + 1 = 8.
  EXPECT_EQ(leaf->position().x, 8) << "no pose kept from before the driver moved on";
  leaf->SetPosition({10, 0, 0});
  // Writing needs the driven value too: 10 - 7 = 3.
  EXPECT_EQ(leaf->localPosition().x, 3);
  // The driver is a local variable, while the root lives until the engine is reset in TearDown;
  // left attached, the root would hold a dangling pointer.
  root->transform()->SetDriver(nullptr);
}
