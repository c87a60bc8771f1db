/*
 * Runs the asset store against a small folder tree written to a temporary directory for each test.
 * An asynchronous load is queued by the request and completed by a later Application step, where
 * callbacks and waiting coroutines run in the order they registered. The tests step frames one at
 * a time and compare frame numbers, asset pointers and log entries. They also cover the cache and
 * its release, the refusal of bad paths, templates and manifests, and the package operations. The
 * engine is reset before and after each test because the store is a shared instance.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets.h"
#include "engine/engine.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Paths are relative to the root passed to SetRoot. A nests B, so loading and building A also
// exercises the loading of B.
const std::string kA = "Assets/HotUpdate/Prefabs/A.prefab";
const std::string kB = "Assets/HotUpdate/Prefabs/B.prefab";
const std::string kBad = "Assets/HotUpdate/Prefabs/Bad.prefab";
const std::string kCsv = "Assets/HotUpdate/Tables/X.csv";
const std::string kIcon = "Assets/HotUpdate/Arts/Icon.png";      // manifest only
const std::string kRealPng = "Assets/HotUpdate/Arts/Real.png";   // real file, no manifest entry
const std::string kClick = "Assets/HotUpdate/Audio/Click.mp3";   // manifest only
const std::string kRealWav = "Assets/HotUpdate/Audio/Real.wav";  // real file

// Replaces the file if it exists and creates missing folders. Binary mode keeps the bytes as
// given. The stream is a temporary, so it is closed and flushed at the end of the statement and
// the store can read the file straight afterwards.
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Builds just the start of a PNG: the 8-byte signature and an IHDR chunk without its checksum, 29
// bytes in all. That is enough for reading the size, but there is no picture to decode.
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // The length 4 must be given, since the literal starts with zero bytes and would otherwise make
  // an empty string. 0x0d is the 13 data bytes of IHDR.
  b += std::string("\0\0\0\x0d", 4) + "IHDR";
  // PNG stores its numbers with the highest byte first, so a width of 7 becomes 00 00 00 07.
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
  // The five remaining IHDR bytes: bit depth, colour type, compression, filter and interlace.
  b += std::string(5, '\0');
  return b;
}

// Starts one load from its first Update, as game code does.
struct LoadOnUpdate : Component {
  ENG_COMPONENT(LoadOnUpdate)
  std::string path;
  // Doubles as the "already asked" mark: once it is valid, Update returns early and askedFrame
  // keeps its first value.
  AssetRequest<TextAsset> req;
  int64_t askedFrame = -1, doneFrame = -1;
  void Update() override {
    if (req.valid()) return;
    askedFrame = Time::frameCount();
    req = AssetStore::Get().Load<TextAsset>(path);
    req.OnComplete([this] { doneFrame = Time::frameCount(); });
  }
};

// What awaiting coroutines and callbacks saw: "who@frame" in the order they ran, and the assets.
struct Trace {
  // events and got grow together, so got[i] is what events[i] received, or null for an entry
  // without an asset.
  std::vector<std::string> events;
  std::vector<std::shared_ptr<Asset>> got;
  void Add(const std::string& who, std::shared_ptr<Asset> a = nullptr) {
    events.push_back(who + "@" + std::to_string(Time::frameCount()));
    got.push_back(std::move(a));
  }
};

// The coroutine runs from the call up to its first suspension, so calling it is what registers it
// with the request. The handle and the name are taken by value and live in the coroutine's frame;
// the Trace is a pointer and must outlive the task.
Task<void> AwaitRequest(LoadHandle h, std::string who, Trace* t) {
  auto a = co_await h;
  t->Add(who, std::move(a));
}
// A layer between the request and its user, as a loader over the store is.
Task<std::shared_ptr<Asset>> Relay(LoadHandle h) { co_return co_await h; }
// Resuming here passes through two coroutines, Relay first and then this one. Both must run inside
// the same completion for the event order to hold.
Task<void> AwaitThroughRelay(LoadHandle h, std::string who, Trace* t) {
  auto a = co_await Relay(std::move(h));
  t->Add(who, std::move(a));
}
// Waits for a frame and not for a load, to show where a completion falls relative to ordinary
// frame waits.
Task<void> AwaitNextFrame(std::string who, Trace* t) {
  co_await NextFrame();
  t->Add(who);
}

class AssetStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    base = fs::temp_directory_path() /
           ("idle_assets_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an aborted run with the same name may have left.
    fs::remove_all(base);
    root = base / "root";
    // The nested entry gives B a new name, so in the built tree the child is called B2.
    Write(root / kA, R"({"name": "A", "children": [{"prefab": ")" + kB + R"(", "name": "B2"}]})");
    Write(root / kB, R"({"name": "B", "children": [{"name": "Leaf"}]})");
    // The JSON breaks off after the colon, so it cannot be parsed.
    Write(root / kBad, "{\"name\": ");
    Write(root / kCsv, "id,name\n1,a\n");
    Write(root / kRealPng, PngHeader(7, 9));
    Write(root / kRealWav, "RIFF....WAVE");
    Write(root / "Assets/HotUpdate/art.json", R"({")" + kIcon + R"(": {"width": 64, "height": 32}})");
    Write(root / "Assets/HotUpdate/audio.json", R"({")" + kClick + R"(": {"length": 0.25}})");
    Write(root / "Resources/LoadingPanel.prefab", R"({"name": "LoadingPanel"})");
    // Lies beside the root, where "../outside.txt" points. Since the file exists, a null result
    // for that path means it was refused and not merely missing.
    Write(base / "outside.txt", "secret");
    // The files are written first because the manifests are read when the root is set.
    AssetStore::Get().SetRoot(root);
  }
  // The engine lets go of the folder before it is deleted.
  void TearDown() override {
    ResetEngine();
    fs::remove_all(base);
  }
  // Runs one frame of 1/60 s. A test that needs a load to complete has to call this, as nothing
  // advances on its own.
  static void Step() { Application::Get().Step(1.0f / 60); }

  fs::path base, root;
};
}  // namespace

TEST_F(AssetStoreTest, LoadCompletesOnALaterFrameNeverAtOnce) {
  auto& store = AssetStore::Get();
  auto req = store.Load<Template>(kA);
  int calls = 0;
  // Declared outside the callback so that the request made inside it can be examined after the
  // step.
  AssetRequest<Template> chained;
  req.OnComplete([&](std::shared_ptr<Template> t) {
    ++calls;
    EXPECT_NE(t, nullptr);
    // A load started inside a completion belongs to this frame, so it completes on the next.
    chained = store.Load<Template>(kB);
  });
  // Nothing can have completed yet, because no frame has run since the request.
  EXPECT_FALSE(req.isDone());
  EXPECT_EQ(req.asset(), nullptr);

  Step();
  ASSERT_TRUE(req.isDone());
  EXPECT_EQ(calls, 1);
  ASSERT_NE(req.asset(), nullptr);
  EXPECT_EQ(req.asset()->path, kA);
  EXPECT_EQ(req.asset()->root["name"], "A");
  ASSERT_TRUE(chained.valid());
  EXPECT_FALSE(chained.isDone());

  Step();
  EXPECT_TRUE(chained.isDone());
  EXPECT_NE(chained.asset(), nullptr);
  // The second step completes the chained load and must not run the first request's callback
  // again.
  EXPECT_EQ(calls, 1);

  // A callback added after completion runs at once.
  bool late = false;
  req.OnComplete([&] { late = true; });
  EXPECT_TRUE(late);
}

TEST_F(AssetStoreTest, LoadStartedInAnUpdateCompletesOnTheNextFrame) {
  auto* c = GameObject::Create("Loader")->AddComponent<LoadOnUpdate>();
  c->path = kCsv;
  Step();
  // After Step, frameCount is still the number of the frame just run, the one in which Update made
  // its request.
  EXPECT_EQ(c->askedFrame, Time::frameCount());
  EXPECT_FALSE(c->req.isDone()) << "the frame's own AfterUpdate must not complete it";
  Step();
  EXPECT_TRUE(c->req.isDone());
  EXPECT_EQ(c->doneFrame, c->askedFrame + 1);
  EXPECT_NE(c->req.asset(), nullptr);
}

// Coroutines and plain callbacks share one queue per request, so they run mixed, in registration
// order: A, x, B, y. The order is the same whether the asset was cached, is read now, is missing
// or fails to parse.
TEST_F(AssetStoreTest, AwaitersAndCallbacksRunInTheCompletionInTheOrderTheyCame) {
  struct Case {
    const char* name;
    AssetKind kind;
    std::string path;
    bool loadedBefore, yieldsAsset;
  };
  const Case cases[] = {
      {"loaded", AssetKind::AudioClip, kRealWav, true, true},
      {"unloaded", AssetKind::TextAsset, kCsv, false, true},
      {"missing", AssetKind::TextAsset, "Assets/HotUpdate/Tables/None.csv", false, false},
      {"failed", AssetKind::Template, kBad, false, false},
  };
  auto& store = AssetStore::Get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.loadedBefore) {
      // Puts the asset in the cache first. Even then the asynchronous request below has to wait
      // for the next frame.
      ASSERT_NE(store.LoadNow(c.kind, c.path), nullptr);
    }
    Trace t;
    LoadHandle req = store.LoadAsync(c.kind, c.path);
    // The tasks are kept in variables because dropping a Task cancels the coroutine; an unnamed
    // result would never resume.
    auto a = AwaitRequest(req, "A", &t);
    req.OnComplete([&] { t.Add("x", req.asset()); });
    auto b = AwaitThroughRelay(req, "B", &t);
    req.OnComplete([&] { t.Add("y", req.asset()); });
    // A frame wait started now runs later in the frame the load completes in.
    auto n = AwaitNextFrame("N", &t);
    // The frame number the coming Step will have, computed beforehand since nothing may complete
    // in the current frame.
    const std::string next = "@" + std::to_string(Time::frameCount() + 1);
    Log::StartCapture();
    Step();
    Log::StopCapture();
    EXPECT_EQ(t.events, (std::vector<std::string>{"A" + next, "x" + next, "B" + next, "y" + next, "N" + next}));
    ASSERT_TRUE(req.isDone());
    EXPECT_EQ(req.asset() != nullptr, c.yieldsAsset);
    // The last entry is N, which waited for a frame and has no asset, so the loop stops before it.
    for (size_t i = 0; i + 1 < t.got.size(); ++i) EXPECT_EQ(t.got[i], req.asset()) << t.events[i];
    EXPECT_TRUE(a.IsDone() && b.IsDone());
    // A completed request does not suspend its awaiter.
    auto late = AwaitRequest(req, "late", &t);
    // No step was taken in between, so the event carries the same frame number. It is already
    // there when the call returns.
    EXPECT_EQ(t.events.back(), "late" + next);
    EXPECT_EQ(t.got.back(), req.asset());
  }
}

// Task handles decide who is resumed. "gone" is dropped before the step, C during it by a callback
// ahead of it in the queue, and the queue must still reach D.
TEST_F(AssetStoreTest, AnAwaiterWhoseTaskIsGoneIsSkippedEvenWhenAnEarlierOneEndedIt) {
  Trace t;
  LoadHandle req = AssetStore::Get().LoadAsync(AssetKind::TextAsset, kCsv);
  auto a = AwaitRequest(req, "A", &t);
  auto gone = AwaitThroughRelay(req, "gone", &t);
  // Declared before the callback that captures it by reference, and filled only afterwards so that
  // C queues behind x.
  Task<void> c;
  req.OnComplete([&] {
    t.Add("x");
    c = Task<void>();  // C waits behind this callback: it must not resume
  });
  c = AwaitRequest(req, "C", &t);
  auto d = AwaitRequest(req, "D", &t);
  // Assigning an empty task destroys the waiting coroutine together with the inner Relay that is
  // registered with the request.
  gone = Task<void>();
  Step();
  const std::string f = "@" + std::to_string(Time::frameCount());
  EXPECT_EQ(t.events, (std::vector<std::string>{"A" + f, "x" + f, "D" + f}));
}

// Keeps a completion busy with a new request: the second load is queued while the first one is
// resuming this coroutine. If such requests were served at once, a chain of them could run on
// within a single frame.
Task<void> LoadTwice(std::string first, std::string second, Trace* t) {
  LoadHandle one = AssetStore::Get().LoadAsync(AssetKind::TextAsset, first);
  t->Add("first", co_await one);
  // Asked for while the first completion is running: it belongs to this frame.
  LoadHandle two = AssetStore::Get().LoadAsync(AssetKind::TextAsset, second);
  t->Add("second", co_await two);
}

TEST_F(AssetStoreTest, ALoadRequestedWhileResumingCompletesOnTheNextFrame) {
  Trace t;
  // Both loads name the same path, so the second finds the asset cached and still takes a frame.
  // Asked in frame f, they complete in f + 1 and f + 2.
  auto task = LoadTwice(kCsv, kCsv, &t);
  const int64_t f = Time::frameCount();
  Step();
  EXPECT_EQ(t.events, std::vector<std::string>{"first@" + std::to_string(f + 1)});
  Step();
  EXPECT_EQ(t.events, (std::vector<std::string>{"first@" + std::to_string(f + 1), "second@" + std::to_string(f + 2)}));
  EXPECT_TRUE(task.IsDone());
  EXPECT_NE(t.got[1], nullptr);
  // The same pointer shows that the second request was answered from the cache.
  EXPECT_EQ(t.got[0], t.got[1]);
}

// A request must not answer from an earlier result once the entry has been dropped. Each case
// removes it in another way, rewrites the file and expects the new text.
TEST_F(AssetStoreTest, ARepeatedRequestSeesTheCacheAsItIsNow) {
  struct Case {
    const char* name;
    std::function<void()> drop;
  };
  auto& store = AssetStore::Get();
  const Case cases[] = {
      {"released", [&] { store.ReleaseUnused(); }},
      {"new root", [&] { store.SetRoot(root); }},
      {"reset", [&] {
         ResetEngine();
         // A reset also forgets the root, so it has to be set again before anything can load.
         store.SetRoot(root);
       }},
  };
  // The handle ends with the lambda, so the cache and the returned pointer are all that hold the
  // asset. This matters for ReleaseUnused, which keeps assets that are still referred to.
  auto load = [&] {
    LoadHandle h = store.LoadAsync(AssetKind::TextAsset, kCsv);
    Step();
    return std::static_pointer_cast<TextAsset>(h.asset());
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own number, "id\n1\n" for the first, so text left over from the case
    // before would be noticed.
    const std::string text = "id\n" + std::to_string(++n) + "\n";
    Write(root / kCsv, text);
    c.drop();
    // A weak pointer lets the test see the asset without keeping it alive; the cache is now its
    // only owner.
    std::weak_ptr<TextAsset> first = load();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first.lock()->text, text);
    EXPECT_EQ(load(), first.lock()) << "a hit";
    // The entry goes and the file changes: the next request reads it again.
    c.drop();
    // Expired proves that the cached object is gone, so a later result cannot be the old one.
    EXPECT_TRUE(first.expired());
    Write(root / kCsv, text + "more\n");
    auto again = load();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text, text + "more\n");
    // The reloaded asset is cached in turn.
    EXPECT_EQ(load(), again);
  }
}

// The kind asked for is part of the request: the same path can succeed as one kind and give null
// as another. A path that leaves the root, is absolute or uses backslashes gives null like a
// missing one.
TEST_F(AssetStoreTest, TypedLoadsYieldNullForMissingPathsWrongTypesAndEscapes) {
  struct Case {
    AssetKind kind;
    std::string path;
    bool found;
  };
  const Case cases[] = {
      {AssetKind::Template, kA, true},
      {AssetKind::Sprite, kIcon, true},
      {AssetKind::Sprite, kRealPng, true},
      {AssetKind::Texture2D, kIcon, true},
      {AssetKind::TextAsset, kCsv, true},
      {AssetKind::TextAsset, kA, true},  // any real file reads as text
      {AssetKind::AudioClip, kClick, true},
      {AssetKind::AudioClip, kRealWav, true},
      {AssetKind::Template, kIcon, false},    // a sprite asked as a template
      {AssetKind::Sprite, kA, false},         // a template asked as a sprite
      {AssetKind::AudioClip, kCsv, false},
      {AssetKind::TextAsset, kIcon, false},   // art known only to the manifest has no bytes
      {AssetKind::Template, "Assets/HotUpdate/Prefabs/Missing.prefab", false},
      {AssetKind::Sprite, "Assets/HotUpdate/Arts/Missing.png", false},
      {AssetKind::TextAsset, "../outside.txt", false},
      {AssetKind::TextAsset, "Assets/../../outside.txt", false},
      {AssetKind::TextAsset, "/etc/passwd", false},
      {AssetKind::TextAsset, "Assets\\HotUpdate\\Tables\\X.csv", false},
      {AssetKind::TextAsset, "", false},
  };
  Log::StartCapture();
  std::vector<LoadHandle> handles;
  // The requests are all queued in one frame, so a single step has to complete them all, failures
  // included.
  for (auto& c : cases) handles.push_back(AssetStore::Get().LoadAsync(c.kind, c.path));
  Step();
  for (size_t i = 0; i < handles.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_TRUE(handles[i].isDone());
    EXPECT_EQ(handles[i].asset() != nullptr, cases[i].found);
    // The immediate load has to agree with the asynchronous one for each row.
    EXPECT_EQ(AssetStore::Get().LoadNow(cases[i].kind, cases[i].path) != nullptr, cases[i].found);
  }
  Log::StopCapture();
  // The icon has no file on disk; its manifest entry is enough for it to exist.
  EXPECT_TRUE(AssetStore::Get().Exists(kIcon));
  EXPECT_TRUE(AssetStore::Get().Exists(kCsv));
  EXPECT_FALSE(AssetStore::Get().Exists("../outside.txt"));
  EXPECT_FALSE(AssetStore::Get().Exists("Assets/HotUpdate/Tables/Nope.csv"));
}

TEST_F(AssetStoreTest, MetadataComesFromManifestsAndFileHeaders) {
  auto& store = AssetStore::Get();
  auto icon = store.LoadSync<Sprite>(kIcon);
  auto real = store.LoadSync<Sprite>(kRealPng);
  auto tex = store.LoadSync<Texture2D>(kIcon);
  auto click = store.LoadSync<AudioClip>(kClick);
  auto wav = store.LoadSync<AudioClip>(kRealWav);
  auto csv = store.LoadSync<TextAsset>(kCsv);
  ASSERT_TRUE(icon && real && tex && click && wav && csv);
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 32);
  // The size comes from the 7 x 9 header written in SetUp, as this picture is not in the manifest.
  EXPECT_EQ(real->width, 7);
  EXPECT_EQ(real->height, 9);
  EXPECT_EQ(tex->width, 64);
  EXPECT_FLOAT_EQ(click->length, 0.25f);
  // The 12-byte file has no format or sample data from which a length could be worked out, and the
  // result is 1 second.
  EXPECT_FLOAT_EQ(wav->length, 1.0f);
  EXPECT_EQ(csv->text, "id,name\n1,a\n");
  // The name is the file name without folder and extension.
  EXPECT_EQ(icon->name(), "Icon");
}

TEST_F(AssetStoreTest, TwoLoadsOfOnePathBeforeEitherCompletesBothComplete) {
  auto first = AssetStore::Get().Load<TextAsset>(kCsv);
  auto second = AssetStore::Get().Load<TextAsset>(kCsv);
  int done = 0;
  first.OnComplete([&] { ++done; });
  second.OnComplete([&] { ++done; });
  Step();
  EXPECT_EQ(done, 2);
  ASSERT_NE(first.asset(), nullptr);
  // Both handles end with the same object, so the file does not become two assets.
  EXPECT_EQ(first.asset(), second.asset());
  // Requests are counted per call, even when they share a path and a result.
  EXPECT_EQ(AssetStore::Get().requestCount(), 2);
}

TEST_F(AssetStoreTest, MalformedTemplateYieldsNullAndAnErrorNamingItsPath) {
  Log::StartCapture();
  auto req = AssetStore::Get().Load<Template>(kBad);
  Step();
  Log::StopCapture();
  EXPECT_TRUE(req.isDone());
  EXPECT_EQ(req.asset(), nullptr);
  bool named = false;
  // The level and the path must match in the same entry; an error elsewhere does not count.
  for (auto& e : Log::Entries()) named |= e.level == LogLevel::Error && e.text.find(kBad) != std::string::npos;
  EXPECT_TRUE(named);
}

// A template that is there but cannot be used fails its load with one error naming the file and,
// where it helps, the JSON pointer of the node; the failure is remembered, so loading it again
// (every spawn does) says nothing more, and nothing of the trial build stays in the scene.
TEST_F(AssetStoreTest, AnUnusableTemplateIsReportedOnceWithItsPathAndPointer) {
  const std::string dir = "Assets/HotUpdate/Prefabs/";
  // 100000 nested arrays form valid JSON, so only a depth limit can refuse it.
  const std::string deep = "{\"name\": \"D\", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  struct Case {
    std::string file, text;
    // Parts that must all occur in the one reported line. For Outer these are its own pointer,
    // /children/1, and then the file and pointer of the nested template that failed.
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {kBad, "", {kBad + ": malformed JSON: parse error at line 1"}},
      {dir + "Empty.prefab", " \n", {dir + "Empty.prefab: the file is empty"}},
      {dir + "List.prefab", "[1]", {dir + "List.prefab: expected a JSON object, found array"}},
      {dir + "Deep.prefab", deep, {dir + "Deep.prefab: nested deeper than"}},
      {dir + "Field.prefab", R"({"name": "F", "children": [{"name": "C", "position": ["x", 1]}]})",
       {dir + "Field.prefab: /children/0: position[0] is not a number"}},
      {dir + "Huge.prefab", R"({"name": "H", "rotation": 1e300})", {dir + "Huge.prefab: rotation is outside"}},
      {dir + "Comp.prefab", R"({"name": "K", "components": [{"type": "Transform2"}]})",
       {dir + "Comp.prefab: /components/0: unknown component type 'Transform2'"}},
      {dir + "Outer.prefab", R"({"name": "O", "children": [{"name": "a"}, {"prefab": ")" + dir + R"(Field.prefab"}]})",
       {dir + "Outer.prefab: /children/1: ", dir + "Field.prefab: /children/0: position[0]"}},
      {dir + "Self.prefab", R"({"name": "S", "children": [{"prefab": ")" + dir + R"(Self.prefab"}]})",
       {dir + "Self.prefab: /children/0: nested template " + dir + "Self.prefab contains itself"}},
  };
  for (const Case& c : cases)
    if (c.file != kBad) Write(root / c.file, c.text);
  auto& store = AssetStore::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Log::StartCapture();
    EXPECT_EQ(store.LoadSync<Template>(c.file), nullptr);
    // After the first failure, an asynchronous and another immediate load repeat the request.
    // Neither may add a log entry.
    auto again = store.Load<Template>(c.file);
    Step();
    EXPECT_TRUE(again.isDone());
    EXPECT_EQ(again.asset(), nullptr);
    EXPECT_EQ(store.LoadSync<Template>(c.file), nullptr);
    Log::StopCapture();
    // The count depends on the capture being started anew for each case.
    ASSERT_EQ(Log::Entries().size(), 1u) << "reported once";
    const std::string& line = Log::Entries()[0].text;
    EXPECT_EQ(Log::Entries()[0].level, LogLevel::Error);
    // The report stays on one line, even if the parser's own message has line breaks.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    for (const std::string& part : c.says) EXPECT_NE(line.find(part), std::string::npos) << line;
    // The remembered reason is the logged text word for word, so a caller can show it without
    // loading again.
    EXPECT_EQ(store.LoadError(AssetKind::Template, c.file), line);
    EXPECT_TRUE(Scene::Get().roots().empty()) << "the trial build leaves nothing";
  }
  // The usable ones still load, and what only the checks pulled in is not kept.
  EXPECT_NE(store.LoadSync<Template>(kA), nullptr);
  // Checking A needed B, but B is cached only once something loads or builds it for use.
  EXPECT_EQ(store.Cached<Template>(kB), nullptr);
}

// A component's own fields are read when it is built: the first build fails naming the file and the
// component, and from then on the template is refused at once, without another build or report.
TEST_F(AssetStoreTest, ATemplateThatFailsToBuildIsNotBuiltAgain) {
  const std::string file = "Assets/HotUpdate/Prefabs/Color.prefab";
  // The second colour value is a string. The expected pointer leads to the first component of the
  // first child, and color[1] names the value, counted from 0.
  Write(root / file, R"({"name": "C", "children": [{"name": "I", "components": [{"type": "Image", "color": [1, "red", 0]}]}]})");
  auto& store = AssetStore::Get();
  Log::StartCapture();
  auto t = store.LoadSync<Template>(file);
  // The template itself passes its checks, so the failure can appear only in Instantiate.
  ASSERT_NE(t, nullptr) << "the component's fields are not read before a build";
  std::string first;
  try {
    Instantiate(*t);
  } catch (const AssetError& e) {
    first = e.what();
  }
  // If the first build did not throw, the string is still empty and this check fails.
  EXPECT_NE(first.find(file + ": /children/0/components/0: color[1] is not a number"), std::string::npos) << first;
  // The objects built before the bad component was reached must be gone too.
  EXPECT_TRUE(Scene::Get().roots().empty());
  try {
    Instantiate(*t);
    ADD_FAILURE() << "built again";
  } catch (const AssetError& e) {
    // The same template object remembers its failure and throws the same text again.
    EXPECT_EQ(e.what(), first);
  }
  // The failed build also affects the store: a template that loaded before is now refused, both at
  // once and by request.
  EXPECT_EQ(store.LoadSync<Template>(file), nullptr);
  auto later = store.Load<Template>(file);
  Step();
  EXPECT_EQ(later.asset(), nullptr);
  Log::StopCapture();
  // The exception is the report here, so the store logs nothing itself, in contrast to templates
  // that fail while loading.
  EXPECT_TRUE(Log::Entries().empty()) << "its builder had the one report";
  EXPECT_EQ(store.LoadError(AssetKind::Template, file), first);
}

// A manifest that is there but unusable contributes nothing and keeps its reason for the start-up.
TEST_F(AssetStoreTest, AnUnusableManifestIsKeptAsAnErrorNamingItsEntry) {
  const std::string art = "Assets/HotUpdate/art.json";
  // Each pair is a manifest text and the start of its message. /a.png/width points to the field
  // inside the entry, while a wrong type at the top has no pointer.
  const std::pair<std::string, std::string> cases[] = {
      {"[]", art + ": expected a JSON object, found array"},
      {R"({"a.png": 5})", art + ": /a.png: expected an object, found number"},
      {R"({"a.png": {"width": "wide"}})", art + ": /a.png/width: expected a number, found string"},
      {R"({"a.png": {"pixelsPerUnit": 0}})", art + ": /a.png/pixelsPerUnit: "},
      {R"({"a.png": {"width": 1e300}})", art + ": /a.png/width: "},
      {R"({"a.png": {"width": )", art + ": malformed JSON"},
  };
  for (const auto& [text, says] : cases) {
    SCOPED_TRACE(text);
    Write(root / art, text);
    // The manifest is read again only when the root is set, so each rewrite is followed by this
    // call.
    AssetStore::Get().SetRoot(root);
    EXPECT_NE(AssetStore::Get().manifestError().find(says), std::string::npos) << AssetStore::Get().manifestError();
    // The icon was listed in the manifest from SetUp, so null also shows that entries read earlier
    // do not survive.
    EXPECT_EQ(AssetStore::Get().LoadSync<Sprite>(kIcon), nullptr);
  }
  Write(root / art, R"({")" + kIcon + R"(": {"width": 64, "height": 32}})");
  AssetStore::Get().SetRoot(root);
  // A usable manifest clears the error left by the last case.
  EXPECT_EQ(AssetStore::Get().manifestError(), "");
  EXPECT_NE(AssetStore::Get().LoadSync<Sprite>(kIcon), nullptr);
}

TEST_F(AssetStoreTest, ReleaseUnusedDropsOnlyAssetsNobodyHolds) {
  auto& store = AssetStore::Get();
  // Three kinds of ownership: a pointer held by the test, a request handle, and a result nobody
  // keeps.
  auto held = store.LoadSync<Template>(kA);
  auto viaRequest = store.Load<Sprite>(kIcon);
  store.LoadSync<TextAsset>(kCsv);  // dropped at once by the caller
  Step();
  ASSERT_NE(viaRequest.asset(), nullptr);
  // Dropping the last user does not remove an asset; the text stays cached until a release.
  ASSERT_EQ(store.cachedCount(), 3u);

  Application::Get().UnloadUnusedAssets();
  EXPECT_EQ(store.releaseCount(), 1);
  EXPECT_EQ(store.cachedCount(), 2u);
  EXPECT_EQ(store.Cached<Template>(kA), held);
  EXPECT_NE(store.Cached<Sprite>(kIcon), nullptr);  // the request handle still refers to it
  EXPECT_EQ(store.Cached<TextAsset>(kCsv), nullptr);

  held.reset();
  // Emptying the handle gives up its reference, so both remaining assets can go.
  viaRequest = {};
  auto op = store.ReleaseUnusedAsync();
  EXPECT_EQ(store.cachedCount(), 2u) << "the release waits for the operation";
  // The unused assets are looked for when the operation runs, so one picked up again before this
  // step would be kept.
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(store.cachedCount(), 0u);
}

TEST_F(AssetStoreTest, NestedTemplateResolvesThroughTheStore) {
  auto t = AssetStore::Get().LoadSync<Template>(kA);
  ASSERT_NE(t, nullptr);
  GameObject* go = Instantiate(*t);
  ASSERT_NE(go, nullptr);
  // The nested root is found under the name given in A, while its own children keep theirs.
  EXPECT_NE(go->transform()->Find("B2/Leaf"), nullptr);
  // Building A leaves the nested template in the cache.
  EXPECT_NE(AssetStore::Get().Cached<Template>(kB), nullptr);
}

TEST_F(AssetStoreTest, NamedResourceLoadsAtOnce) {
  // Resources are named without folder or extension, here for Resources/LoadingPanel.prefab, and
  // need no step to load.
  auto panel = AssetStore::Get().LoadResource<Template>("LoadingPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->root["name"], "LoadingPanel");
  EXPECT_EQ(AssetStore::Get().LoadResource<Template>("Nothing"), nullptr);
  EXPECT_EQ(AssetStore::Get().LoadResource<Template>("../root/Resources/LoadingPanel"), nullptr);
}

TEST_F(AssetStoreTest, OfflineInitialisationRisesToExactlyOne) {
  auto op = AssetStore::Get().InitializePackage("DefaultPackage", PlayMode::Offline);
  int completions = 0;
  op->OnComplete([&] { ++completions; });
  // The operation does nothing until a frame runs, so a callback added right after the call cannot
  // miss the completion.
  EXPECT_EQ(op->status(), OperationStatus::Processing);
  EXPECT_EQ(op->progress(), 0.0f);
  std::vector<float> seen;
  // At most four frames are allowed; if the operation is still running then, the assertion below
  // fails.
  for (int i = 0; i < 4 && !op->isDone(); ++i) {
    Step();
    seen.push_back(op->progress());
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(op->status(), OperationStatus::Succeeded);
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_GE(seen.size(), 2u) << "progress should rise over frames";
  // Sorted allows equal neighbours: progress may stand still for a frame but must not fall.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(op->error().empty());
  EXPECT_TRUE(AssetStore::Get().packageReady());
}

TEST_F(AssetStoreTest, UnsupportedModesAndMissingFoldersFailWithAnError) {
  struct Case {
    PlayMode mode;
    bool withRoot;
    std::string errorPart;
  };
  const Case cases[] = {
      {PlayMode::Host, true, "remote asset host"},
      {PlayMode::Web, true, "remote asset host"},
      {PlayMode::EditorSimulate, true, "EditorSimulate"},
      {PlayMode::Offline, false, "no asset root"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    // SetUp has set a root, so it is cleared first and set again only for the cases that want one.
    ResetEngine();
    if (c.withRoot) AssetStore::Get().SetRoot(root);
    auto op = AssetStore::Get().InitializePackage("DefaultPackage", c.mode);
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->status(), OperationStatus::Failed);
    // Progress reaches 1 on failure as well, so it says that the operation ended and not how; the
    // status tells that.
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_NE(op->error().find(c.errorPart), std::string::npos) << op->error();
    // A package that failed to initialise serves nothing.
    auto req = AssetStore::Get().Load<TextAsset>(kCsv);
    Step();
    EXPECT_TRUE(req.isDone());
    // The request completes with null instead of staying open, so a coroutine waiting for it would
    // not hang.
    EXPECT_EQ(req.asset(), nullptr);
  }
  ResetEngine();
  // The asset folders lie in base/root, one level further down.
  AssetStore::Get().SetRoot(base);  // holds no Assets/HotUpdate
  auto op = AssetStore::Get().InitializePackage("DefaultPackage", PlayMode::Offline);
  Step();
  EXPECT_EQ(op->status(), OperationStatus::Failed);
  EXPECT_NE(op->error().find("Assets/HotUpdate"), std::string::npos);
}

TEST_F(AssetStoreTest, VersionAndManifestOperations) {
  auto& store = AssetStore::Get();
  // Asking too early is reported through the operation like other failures, after a frame, and not
  // by the call.
  auto early = store.RequestPackageVersion();
  Step();
  EXPECT_EQ(early->status(), OperationStatus::Failed) << "no package initialised yet";

  auto init = store.InitializePackage("DefaultPackage", PlayMode::Offline);
  // Advances enough time for the initialisation to finish, since it spreads over several frames.
  Application::Get().Advance(0.1);
  ASSERT_EQ(init->status(), OperationStatus::Succeeded);

  auto v = store.RequestPackageVersion();
  EXPECT_FALSE(v->isDone());
  Step();
  EXPECT_EQ(v->status(), OperationStatus::Succeeded);
  // The version given while the package has no version.txt.
  EXPECT_EQ(v->packageVersion(), "1.0.0");

  Write(root / "Assets/HotUpdate/version.txt", "2.3.4\n");
  auto v2 = store.RequestPackageVersion();
  Step();
  // The file is read at each request, and the line break at its end is not part of the version.
  EXPECT_EQ(v2->packageVersion(), "2.3.4");

  auto m = store.UpdatePackageManifest(v2->packageVersion());
  EXPECT_FALSE(m->isDone());
  Step();
  EXPECT_EQ(m->status(), OperationStatus::Succeeded);
  EXPECT_EQ(m->progress(), 1.0f);
  // The manifest takes the version that was passed to the update.
  EXPECT_EQ(store.manifestVersion(), "2.3.4");
}

TEST_F(AssetStoreTest, ResetForgetsRootPendingLoadsAndCache) {
  auto& store = AssetStore::Get();
  store.LoadSync<TextAsset>(kCsv);
  auto req = store.Load<TextAsset>(kCsv);
  Trace t;
  // The coroutine is waiting when the reset happens, so this also covers what becomes of a waiter
  // whose request is dropped.
  auto waiting = AwaitRequest(req.handle(), "A", &t);
  ResetEngine();
  EXPECT_EQ(store.pendingCount(), 0u);
  EXPECT_EQ(store.cachedCount(), 0u);
  EXPECT_FALSE(store.hasRoot());
  Step();
  // A dropped request never becomes done, even after further frames. Code that may outlive a reset
  // cannot rely on its completion.
  EXPECT_FALSE(req.isDone());
  EXPECT_TRUE(t.events.empty()) << "a dropped request resumes nobody";
  EXPECT_EQ(store.LoadSync<TextAsset>(kCsv), nullptr);
  // Nested templates are resolved through the same store, so without a root they are not found
  // either.
  EXPECT_EQ(TemplateLibrary::Resolve(kB), nullptr);
}
