/*
 * Runs two bundle loaders, MyAssetLoader and AssetLoader, against a small set of files written to
 * a temporary folder for each test. The fixture describes three assets in two bundles, where the
 * panel in "ui" depends on "common", and the tests follow a load from reading the configuration
 * through opening bundles to the typed asset. Asynchronous work is driven by stepping the engine
 * by hand in Await. The loaders are singletons, so the game is reset before and after each test,
 * and again wherever one test needs several fresh starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/alt_asset_loaders.h"
#include "app/game_hooks.h"
#include "app/loading_panel.h"
#include "economy/main_manager.h"
#include "engine/crypto.h"
#include "engine/engine.h"
#include "host/startup/game_controller.h"
#include "host/startup/host_api.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPanel = "Assets/HotUpdate/Prefabs/UI/Panel/Panel.prefab";
constexpr const char* kIcon = "Assets/HotUpdate/Arts/Icons/coin.png";
// Configured for the "ui" bundle, but missing from that bundle's asset list.
constexpr const char* kLoose = "Assets/HotUpdate/Prefabs/UI/Loose/Loose.prefab";
constexpr const char* kBom = "\xEF\xBB\xBF";

// Bytes of many values, NULs included.
std::vector<uint8_t> Bytes(size_t n, int seed) {
  std::vector<uint8_t> b(n);
  // 37 is odd, so the values pass through all 256 before repeating: seed 1 gives 1, 38, 75 and so
  // on. Only a run of 256 bytes or more is sure to contain a NUL.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(seed)) % 256);
  return b;
}
// The lengths 40 and 75 must match the sizes in FixtureConfig. They differ so that a reported size
// also tells which bundle was opened.
const std::vector<uint8_t> kCommonBytes = Bytes(40, 1);
const std::vector<uint8_t> kUiBytes = Bytes(75, 2);

// The icon lives in "common" and has no dependencies, while both prefabs need "common" before
// their own bundle. Tests compare whole configurations with this one, so a change here also
// changes the expected record counts and sizes.
ModuleABConfig FixtureConfig() {
  ModuleABConfig c(3);
  c.version = "1.0.3";
  c.platformType = "PC";
  c.AddBundle("common", BundleInfo{"common", "1a2b3c4d", 40, {kIcon}});
  c.AddBundle("ui", BundleInfo{"ui", "5e6f7a8b", 75, {kPanel}});
  c.AddAsset(0, AssetInfo{kPanel, "ui", {"common"}});
  c.AddAsset(1, AssetInfo{kIcon, "common", {}});
  c.AddAsset(2, AssetInfo{kLoose, "ui", {"common"}});
  return c;
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AltAssetLoadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    game::ResetGameForTests();
    AssetCryptoSettings::Reset();
    eng::Log::StartCapture();
    root = fs::temp_directory_path() / ("alt_asset_loaders_" + eng::crypto::NewGuidV4());
    Write("Assets/HotUpdate/Prefabs/UI/Panel/Panel.prefab", R"({"name": "Panel"})");
    Write("Assets/HotUpdate/Prefabs/UI/Loose/Loose.prefab", R"({"name": "Loose"})");
    // No image file is written; this entry is where the sprite's width of 64, checked later, comes
    // from.
    Write("Assets/HotUpdate/art.json", std::string(R"({")") + kIcon + R"(": {"width": 64, "height": 32}})");
    // MyAssetLoader's tests work on "HotUpdate" and AssetLoader's on "HotUpDate". On a
    // case-sensitive file system these are two folders, so both need the full set.
    WriteBundles("HotUpdate");
    WriteBundles("HotUpDate");
    eng::AssetStore::Get().SetRoot(root);
  }
  void TearDown() override {
    eng::Log::StopCapture();
    game::ResetGameForTests();
    AssetCryptoSettings::Reset();
    fs::remove_all(root);
  }

  void Write(const fs::path& rel, std::string_view content) {
    fs::create_directories((root / rel).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when Write returns.
    std::ofstream(root / rel, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  void Write(const fs::path& rel, const std::vector<uint8_t>& bytes) {
    Write(rel, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // The byte order mark is on by default because MyAssetLoader rejects a configuration without it;
  // one failure case turns it off.
  void WriteConfig(const std::string& folder, const nlohmann::json& j, bool bom = true) {
    Write(fs::path(folder) / "hotupdate.json", (bom ? std::string(kBom) : std::string()) + j.dump());
  }
  void WriteBundles(const std::string& folder) {
    WriteConfig(folder, FixtureConfig());
    Write(fs::path(folder) / "common", kCommonBytes);
    Write(fs::path(folder) / "ui", kUiBytes);
  }

  // A fresh game on the fixture root, with MyAssetLoader initialised in the mode.
  MyAssetLoader& FreshLoader(AssetLoadPathAndType mode) {
    // Without this reset, records and opened bundles from an earlier mode would stay in the
    // singleton and hide missing downloads.
    game::ResetGameForTests();
    eng::AssetStore::Get().SetRoot(root);
    auto& loader = MyAssetLoader::Instance();
    // OnInit runs first, in the mode the reset leaves, which reads the configuration; the wanted
    // mode is applied after it.
    Await(loader.OnInit());
    Await(loader.SetLoadType(mode));
    return loader;
  }
  AssetLoader& ConfiguredAssetLoader() {
    auto& loader = AssetLoader::Instance();
    auto config = Await(loader.LoadAssetBundleConfig("hotupdate"));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the test below keeps the empty optional from being read.
    EXPECT_TRUE(config.has_value());
    if (config) loader.InitABs(*config);
    return loader;
  }

  // Runs frames until the task ends, then yields its value (or rethrows its error).
  template <class T>
  static T Await(eng::Task<T> task, int maxFrames = 10) {
    // A task that is already done costs no frame. The limit of ten frames, a sixth of a second of
    // game time, keeps a stuck task from hanging the run.
    for (int i = 0; i < maxFrames && !task.IsDone(); ++i) eng::Application::Get().Step(1 / 60.f);
    return task.Result();
  }

  fs::path root;
};

TEST_F(AltAssetLoadersTest, OnInitMapsTheConfigurationAndBuildsTheRecords) {
  auto& loader = MyAssetLoader::Instance();
  Await(loader.OnInit());

  ASSERT_TRUE(loader.moduleABConfig.has_value());
  EXPECT_EQ(*loader.moduleABConfig, FixtureConfig());
  EXPECT_TRUE(eng::Log::Contains((root / "HotUpdate" / "hotupdate.json").string()));
  ASSERT_EQ(loader.pathToAssetsRef.size(), 3u);
  ASSERT_EQ(loader.nameToBundleRef.size(), 2u);
  const auto& panel = loader.pathToAssetsRef.at(kPanel);
  // Pointer equality matters: assets share one record per bundle, so a bundle opened for one asset
  // counts as open for the others.
  EXPECT_EQ(panel->bundleRef, loader.nameToBundleRef.at("ui"));
  ASSERT_EQ(panel->dependencies.size(), 1u);
  EXPECT_EQ(panel->dependencies[0], loader.nameToBundleRef.at("common"));
  EXPECT_EQ(panel->dependencies[0]->bundleInfo.bundleSize, 40);
  // Initialising only builds records; no bundle file is opened before the first load.
  for (const auto& [name, bundle] : loader.nameToBundleRef) EXPECT_EQ(OpenedBundle(*bundle), nullptr) << name;
}

TEST_F(AltAssetLoadersTest, OnInitFailsWithoutAUsableConfiguration) {
  nlohmann::json duplicate = FixtureConfig();
  // Entry 1 is the icon, so its path now appears twice while everything else stays valid.
  duplicate["assetArray"].push_back(duplicate["assetArray"][1]);
  struct Case {
    const char* name;
    AssetLoadPathAndType mode;
    std::function<void()> prepare;
    const char* error;  // null: OnInit succeeds without records
  };
  const Case cases[] = {
      {"editor mode reads nothing", AssetLoadPathAndType::Editor,
       [&] { fs::remove(root / "HotUpdate" / "hotupdate.json"); }, nullptr},
      {"missing configuration", AssetLoadPathAndType::LocalStreamingAssetsPath,
       [&] { fs::remove(root / "HotUpdate" / "hotupdate.json"); }, "could not be loaded"},
      {"first 3 bytes are not a mark", AssetLoadPathAndType::LocalStreamingAssetsPath,
       [&] { WriteConfig("HotUpdate", FixtureConfig(), false); }, "could not be loaded"},
      {"asset path given twice", AssetLoadPathAndType::LocalStreamingAssetsPath,
       [&] { WriteConfig("HotUpdate", duplicate); }, "given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::ResetGameForTests();
    // Earlier cases delete or overwrite the configuration, so each case starts from a good set and
    // then spoils one thing.
    WriteBundles("HotUpdate");
    c.prepare();
    eng::AssetStore::Get().SetRoot(root);
    GameSetting::assetLoadPathType = c.mode;
    auto& loader = MyAssetLoader::Instance();
    if (c.error) {
      // A try block instead of EXPECT_THROW, because the message has to be checked to tell the
      // failures apart. An exception of another type escapes and fails the test.
      try {
        Await(loader.OnInit());
        ADD_FAILURE() << "OnInit succeeded";
      } catch (const BundleConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      Await(loader.OnInit());
      EXPECT_FALSE(loader.moduleABConfig.has_value());
      EXPECT_TRUE(loader.pathToAssetsRef.empty());
    }
  }
}

TEST_F(AltAssetLoadersTest, LoadOpensDependenciesFirstAndReportsEachBundleOnce) {
  auto& loader = FreshLoader(AssetLoadPathAndType::LocalStreamingAssetsPath);
  std::vector<int> sizes;
  loader.bundleLoaded = [&](int size) { sizes.push_back(size); };

  auto panel = Await(loader.LoadAssetAsync<eng::Template>(kPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->root.value("name", ""), "Panel");
  EXPECT_EQ(loader.pathToAssetsRef.at(kPanel)->asset, panel);
  EXPECT_EQ(sizes, (std::vector<int>{40, 75}));  // "common" before "ui"
  ASSERT_NE(OpenedBundle(*loader.nameToBundleRef.at("common")), nullptr);
  EXPECT_EQ(*OpenedBundle(*loader.nameToBundleRef.at("common")), kCommonBytes);
  EXPECT_EQ(*OpenedBundle(*loader.nameToBundleRef.at("ui")), kUiBytes);

  // Its bundle is open already: nothing more is downloaded.
  auto icon = Await(loader.LoadAssetAsync<eng::Sprite>(kIcon));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(sizes, (std::vector<int>{40, 75}));

  // A loaded asset comes back at once, without a frame.
  auto again = loader.LoadAssetAsync<eng::Template>(kPanel);
  // Await is left out on purpose: it could step frames and so hide a load that was not immediate.
  ASSERT_TRUE(again.IsDone());
  EXPECT_EQ(again.Result(), panel);
}

TEST_F(AltAssetLoadersTest, LoadsOnlyInTheLocalAndWebModes) {
  const std::pair<AssetLoadPathAndType, bool> cases[] = {
      {AssetLoadPathAndType::Editor, false},         {AssetLoadPathAndType::LocalStreamingAssetsPath, true},
      {AssetLoadPathAndType::LocalPersistentDataPath, false}, {AssetLoadPathAndType::RemotePath, false},
      {AssetLoadPathAndType::WebGLPath, true},
  };
  for (auto [mode, loads] : cases) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto& loader = FreshLoader(mode);
    int downloads = 0;
    loader.bundleLoaded = [&](int) { ++downloads; };
    // In the three modes that do not load, the result is a null asset rather than an exception,
    // and no bundle is reported. In the two that do, both "common" and "ui" are.
    EXPECT_EQ(Await(loader.LoadAssetAsync<eng::Template>(kPanel)) != nullptr, loads);
    EXPECT_EQ(downloads, loads ? 2 : 0);
  }
}

TEST_F(AltAssetLoadersTest, LoadFailuresAndAssetKinds) {
  auto& loader = FreshLoader(AssetLoadPathAndType::LocalStreamingAssetsPath);
  std::vector<int> sizes;
  loader.bundleLoaded = [&](int size) { sizes.push_back(size); };

  EXPECT_THROW(Await(loader.LoadAssetAsync<eng::Template>("Assets/HotUpdate/Nowhere.prefab")), BundleConfigError);

  // A bundle that cannot be read fails the load; the dependency before it stays open.
  fs::remove(root / "HotUpdate" / "ui");
  EXPECT_THROW(Await(loader.LoadAssetAsync<eng::Template>(kPanel)), BundleOpenError);
  // Only the 40 bytes of "common" were reported, which shows that the dependency was opened before
  // "ui" failed and that a failed bundle is not announced.
  EXPECT_EQ(sizes, std::vector<int>{40});
  EXPECT_EQ(OpenedBundle(*loader.nameToBundleRef.at("ui")), nullptr);
  // With the file back, the next load can open "ui": the failure above left its record unopened,
  // not marked as bad.
  Write("HotUpdate/ui", kUiBytes);

  // Only what the bundle lists is served, although the store has it.
  EXPECT_EQ(Await(loader.LoadAssetAsync<eng::Template>(kLoose)), nullptr);
  // The record exists because the configuration names the asset, but it stays empty after the
  // bundle declines to serve it.
  EXPECT_EQ(loader.pathToAssetsRef.at(kLoose)->asset, nullptr);

  // A ".png" path loads as a sprite whatever is asked; once loaded, another type is an error.
  EXPECT_EQ(Await(loader.LoadAssetAsync<eng::Template>(kIcon)), nullptr);
  auto stored = loader.pathToAssetsRef.at(kIcon)->asset;
  ASSERT_NE(std::dynamic_pointer_cast<eng::Sprite>(stored), nullptr);
  // The same request gave null above, on the first load. Now that the record holds a sprite, the
  // mismatch is raised as an error, while asking for the sprite returns the stored object.
  EXPECT_THROW(Await(loader.LoadAssetAsync<eng::Template>(kIcon)), AssetTypeError);
  EXPECT_EQ(Await(loader.LoadAssetAsync<eng::Sprite>(kIcon)), stored);
}

// The path is split at its dots and the second piece must be exactly "png". So "a.png.meta"
// counts, "a.b.png" fails because its second piece is "b", and "png" alone has no second piece.
// Case matters.
TEST_F(AltAssetLoadersTest, SpritePathsAreThoseWhoseSecondPieceIsPng) {
  const std::pair<const char*, bool> cases[] = {
      {"Assets/HotUpdate/Arts/a.png", true}, {"a.png.meta", true}, {"a.b.png", false},
      {"a.PNG", false}, {"Assets/HotUpdate/Prefabs/a.prefab", false}, {"png", false},
  };
  for (auto [path, sprite] : cases) EXPECT_EQ(LoadsAsSprite(path), sprite) << path;
}

TEST_F(AltAssetLoadersTest, OnUpdateRemovesALoadingScreenOnlyAfterLogin) {
  game::InstallGameHooks();  // the start-up's wiring of the login flag
  auto& loader = MyAssetLoader::Instance();
  loader.onUpdate();  // no screen: nothing to do, and none is made
  EXPECT_EQ(eng::GameObject::Find("LoadingPanel"), nullptr);

  loader.loadingPanel = eng::GameObject::Create("LoadingPanel")->AddComponent<LoadingPanel>();
  eng::Application::Get().Step(1 / 60.f);
  loader.onUpdate();
  // The frame gives a deferred destruction time to happen, so a screen that is still there was not
  // scheduled for removal either.
  eng::Application::Get().Step(1 / 60.f);
  EXPECT_NE(loader.loadingPanel.get(), nullptr);

  MainManager::Instance().loginFlag = true;
  loader.onUpdate();
  eng::Application::Get().Step(1 / 60.f);
  EXPECT_EQ(loader.loadingPanel.get(), nullptr);
  EXPECT_EQ(eng::GameObject::Find("LoadingPanel"), nullptr);
}

TEST_F(AltAssetLoadersTest, AssetLoaderDecryptsProtectedBundlesWithUseAES) {
  for (const char* name : {"common", "ui"}) AESHelper::AESFileEncrypt(root / "HotUpDate" / name, AssetCryptoSettings::keyValue);
  // 75 bytes are padded to 80, which is five blocks of 16, so the remainder of 10 comes from the
  // header alone. It confirms that the file really was encrypted before the loader reads it.
  ASSERT_EQ(ReadBytes(root / "HotUpDate" / "ui").size() % 16, 10u);  // header + whole blocks

  auto& loader = ConfiguredAssetLoader();
  EXPECT_TRUE(loader.loadFromStreamingAssetsPath);
  EXPECT_FALSE(loader.useAES);
  // Switched on after the configuration has been read, since only the two bundle files were
  // encrypted and hotupdate.json is still plain.
  loader.useAES = true;

  auto panel = loader.LoadAsset<eng::Template>(kPanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->root.value("name", ""), "Panel");
  EXPECT_EQ(*OpenedBundle(*loader.nameToBundleRef.at("common")), kCommonBytes);
  EXPECT_EQ(*OpenedBundle(*loader.nameToBundleRef.at("ui")), kUiBytes);
  EXPECT_EQ(loader.LoadAssetRef<eng::Template>(kPanel)->asset, panel);

  // It loads as the asked type (no sprite rule), and a record of another type gives none.
  EXPECT_NE(loader.LoadAsset<eng::Texture2D>(kIcon), nullptr);
  EXPECT_EQ(loader.LoadAsset<eng::Sprite>(kPanel), nullptr);
  // LoadAssetRef returns the record whatever type it holds; the type is only applied when
  // LoadAsset takes the asset out, which is why the line before gives null.
  EXPECT_NE(loader.LoadAssetRef<eng::Sprite>(kPanel), nullptr);
  EXPECT_EQ(loader.LoadAssetRef<eng::Template>(""), nullptr);
  EXPECT_EQ(loader.LoadAssetRef<eng::Template>("Assets/HotUpdate/Nowhere.prefab"), nullptr);
  EXPECT_EQ(loader.LoadAssetRefEditor<eng::Template>(kPanel), nullptr);
}

TEST_F(AltAssetLoadersTest, AssetLoaderBundleThatCannotBeOpened) {
  fs::remove(root / "HotUpDate" / "ui");
  auto& loader = ConfiguredAssetLoader();
  // The plain form turns the failure into a null result and a log entry, so callers have to check
  // for null.
  EXPECT_EQ(loader.LoadAssetRef<eng::Template>(kPanel), nullptr);
  EXPECT_TRUE(eng::Log::Contains("cannot open bundle ui"));
  // The decrypting form passes its error on.
  loader.useAES = true;
  EXPECT_ANY_THROW(loader.LoadAssetRef<eng::Template>(kPanel));
}

TEST_F(AltAssetLoadersTest, AssetLoaderWebGLLoadBundleDownloadsDependenciesFirst) {
  auto& loader = ConfiguredAssetLoader();
  std::vector<int> sizes;
  loader.bundleLoaded = [&](int size) { sizes.push_back(size); };

  auto ref = Await(loader.WebGLLoadBundle(kPanel, eng::AssetKind::Template));
  ASSERT_NE(ref, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<eng::Template>(ref->asset), nullptr);
  EXPECT_EQ(sizes, (std::vector<int>{40, 75}));
  // The kind asked for is Template, yet a sprite comes back, so this path follows the ".png" rule
  // that LoadAsset does not. No size is added, as "common" is already open.
  auto icon = Await(loader.WebGLLoadBundle(kIcon, eng::AssetKind::Template));
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<eng::Sprite>(icon->asset), nullptr);
  EXPECT_EQ(sizes, (std::vector<int>{40, 75}));
  // An unknown path gives null here, whereas MyAssetLoader's LoadAssetAsync throws for it.
  EXPECT_EQ(Await(loader.WebGLLoadBundle("Assets/HotUpdate/Nowhere.prefab", eng::AssetKind::Template)), nullptr);
}

TEST_F(AltAssetLoadersTest, AssetLoaderScenesAndScriptsComeBackAsThePlainBytes) {
  struct Folder {
    bool streaming;
    fs::path dir;
    std::vector<uint8_t> scenes, scripts;
  };
  // None of the four lengths is a multiple of 16; 513, for example, is 32 blocks and one byte. The
  // comparison therefore also fails if padding is left on the decrypted data.
  const Folder folders[] = {{true, "HotUpDate", Bytes(300, 3), Bytes(1000, 4)},
                            {false, fs::path("Persistent") / "HotUpDate", Bytes(200, 5), Bytes(513, 6)}};
  for (const Folder& f : folders) {
    Write(f.dir / "hotupdate_scenes", f.scenes);
    Write(f.dir / "hotupdate_scripts", f.scripts);
    AESHelper::AESFileEncrypt(root / f.dir / "hotupdate_scenes", AssetCryptoSettings::keyValue);
    AESHelper::AESFileEncrypt(root / f.dir / "hotupdate_scripts", AssetCryptoSettings::keyValue);
  }
  // Neither InitABs nor useAES is needed here: scenes and scripts are found by fixed file names
  // and decrypted while the flag keeps its default of false.
  auto& loader = AssetLoader::Instance();
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.dir.string());
    // The flag selects the folder at each call, so one loader can switch between them. The
    // contents differ, so reading from the wrong folder would show.
    loader.loadFromStreamingAssetsPath = f.streaming;
    EXPECT_EQ(loader.LoadScripts(), f.scripts);
    EXPECT_EQ(loader.LoadScenes(), f.scenes);
    ASSERT_NE(loader.sceneBundle, nullptr);
    EXPECT_EQ(*loader.sceneBundle, f.scenes);
  }
  // Both files were read successfully before, so the exception also shows that LoadScripts goes
  // back to the disk instead of returning an earlier result.
  fs::remove(root / "HotUpDate" / "hotupdate_scripts");
  loader.loadFromStreamingAssetsPath = true;
  EXPECT_ANY_THROW(loader.LoadScripts());
}

}  // namespace
