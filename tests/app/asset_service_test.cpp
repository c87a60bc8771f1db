// Loads through the asset service: when the awaiting code resumes and what it receives.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/asset_service.h"
#include "engine/log.h"
#include "game_fixture.h"

using game::AssetService;

namespace {
const std::string kIcon = "Assets/HotUpdate/Arts/Panel/MainPanel/TouristBtn.png";
const std::string kGoods = "Assets/HotUpdate/Prefabs/Tourist/GoodsSkeletonAnimation.prefab";
const std::string kMissing = "Assets/HotUpdate/Prefabs/Tourist/Nobody.prefab";

// Add appends to both vectors, so got[i] belongs to events[i]. An event joins the name and the
// frame number, such as "A@12", which lets one comparison check order and timing together.
struct Trace {
  std::vector<std::string> events;
  std::vector<std::shared_ptr<eng::Asset>> got;
  void Add(const std::string& who, std::shared_ptr<eng::Asset> a = nullptr) {
    events.push_back(who + "@" + std::to_string(eng::Time::frameCount()));
    got.push_back(std::move(a));
  }
};

// The strings are taken by value so that they live in the coroutine frame across the suspension.
// Only the pointer t is borrowed, so the Trace must outlive the task.
template <class T>
eng::Task<void> Get(std::string path, std::string who, Trace* t) {
  auto a = co_await AssetService::Instance().GetAsset<T>(std::move(path));
  t->Add(who, std::move(a));
}
// Game code often awaits a task of its own that awaits the service.
eng::Task<std::shared_ptr<eng::Template>> GetTemplate(std::string path) {
  // Adds one more coroutine between the test and the service; the test expects this layer to cost
  // no additional frame.
  co_return co_await AssetService::Instance().GetAsset<eng::Template>(std::move(path));
}
eng::Task<void> GetNested(std::string path, std::string who, Trace* t) {
  auto a = co_await GetTemplate(std::move(path));
  t->Add(who, std::move(a));
}
// Goes to the service's loader directly, leaving out GetAsset.
eng::Task<void> Loader(eng::AssetKind kind, std::string path, std::string who, Trace* t) {
  auto a = co_await AssetService::Instance().loader()->LoadAssetAsync(kind, std::move(path));
  t->Add(who, std::move(a));
}
// Goes below service and loader to the engine's store, with AwaitLoad making the load awaitable.
eng::Task<void> Store(eng::AssetKind kind, std::string path, std::string who, Trace* t) {
  auto a = co_await game::AwaitLoad(eng::AssetStore::Get().LoadAsync(kind, path));
  t->Add(who, std::move(a));
}
// Loads nothing and so serves as the yardstick for when the next frame resumes its waiters.
eng::Task<void> Next(std::string who, Trace* t) {
  co_await eng::NextFrame();
  t->Add(who);
}

class AssetServiceTest : public GameTest {};
}  // namespace

TEST_F(AssetServiceTest, AwaitersResumeInRequestOrderInTheFrameAfterTheirRequest) {
  StartScene();
  ASSERT_TRUE(StartUp()) << game::StartupError();
  // The icon is loaded beforehand, the goods template is not (nothing has spawned yet).
  Trace warm;
  auto w = Get<eng::Sprite>(kIcon, "warm", &warm);
  ASSERT_TRUE(RunUntil([&] { return w.IsDone(); }, 3));
  // B and D must cause a real load, otherwise the test would compare cached requests only.
  ASSERT_EQ(eng::AssetStore::Get().Cached<eng::Template>(kGoods), nullptr);

  // Declared before the tasks and therefore destroyed after them, which keeps their pointers to it
  // valid.
  Trace t;
  auto a = Get<eng::Sprite>(kIcon, "A", &t);
  auto b = GetNested(kGoods, "B", &t);
  auto gone = Get<eng::Sprite>(kIcon, "gone", &t);
  auto c = Loader(eng::AssetKind::Sprite, kIcon, "C", &t);
  auto d = Store(eng::AssetKind::Template, kGoods, "D", &t);
  auto e = Get<eng::Sprite>(kGoods, "E", &t);  // a template asked for as a sprite
  auto f = Get<eng::Template>(kMissing, "F", &t);
  auto n = Next("N", &t);
  // Replacing the task drops its coroutine while it is still waiting. It must not resume later, so
  // eight requests leave seven events, without disturbing the order of the others.
  gone = eng::Task<void>();
  // Taken before the frame runs, so it names the frame right after the requests.
  const std::string next = "@" + std::to_string(eng::Time::frameCount() + 1);
  Frames(1);
  // A cached icon, a first load, a wrong type and a missing file all resume in the same frame, in
  // request order. Calling code can thus rely on the order without knowing what was cached.
  EXPECT_EQ(t.events, (std::vector<std::string>{"A" + next, "B" + next, "C" + next, "D" + next, "E" + next,
                                                "F" + next, "N" + next}));
  ASSERT_EQ(t.got.size(), 7u);
  EXPECT_EQ(t.got[0], warm.got[0]);
  EXPECT_NE(t.got[0], nullptr);
  EXPECT_NE(t.got[1], nullptr);
  EXPECT_EQ(t.got[2], t.got[0]);
  // Both requests for the goods template, one through the service and one through the store, get
  // the same object.
  EXPECT_EQ(t.got[3], t.got[1]);
  // A wrong type and a missing path both arrive as null, not as an exception, so callers have to
  // test the pointer.
  EXPECT_EQ(t.got[4], nullptr);
  EXPECT_EQ(t.got[5], nullptr);
}

// GetAsset itself doesn't throw here: the returned task is already finished and holds the error,
// which Result rethrows.
TEST_F(AssetServiceTest, ALoadBeforeTheStartUpFailsItsTask) {
  auto task = AssetService::Instance().GetAsset<eng::Sprite>(kIcon);
  ASSERT_TRUE(task.IsDone());
  EXPECT_THROW(task.Result(), std::logic_error);
}

TEST_F(AssetServiceTest, TheRemoteHostIsTheRootThenPCThenTheVersionForTheMainAndTheFallbackServer) {
  StartScene();
  // The root ends in a slash and another is put before PC. The parts are joined as they are, so
  // the expected address contains a double slash.
  game::GameSetting::remoteAssetRoot = "https://assets.example.cn/";
  EXPECT_EQ(game::PackageAssetLoader::GetHostServerURL(), "https://assets.example.cn//PC/v1.0.0");
  game::PackageAssetLoader loader;
  eng::Log::StartCapture();
  auto task = loader.SetLoadType(game::AssetLoadPathAndType::RemotePath);
  ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
  eng::Log::StopCapture();
  // Rethrows if the load type could not be set, so the checks below run only after success.
  task.Result();
  ASSERT_TRUE(loader.remoteServices);
  EXPECT_EQ(loader.remoteServices->GetRemoteMainURL("ui.bundle"), "https://assets.example.cn//PC/v1.0.0/ui.bundle");
  EXPECT_EQ(loader.remoteServices->GetRemoteFallbackURL("ui.bundle"), "https://assets.example.cn//PC/v1.0.0/ui.bundle");
  ASSERT_TRUE(loader.package);
  EXPECT_EQ(loader.package->packageName, "DefaultPackage");
}
