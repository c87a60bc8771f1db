#pragma once
// Two bundle loaders that read the bundle configuration ("hotupdate.json") themselves. The asset
// service never installs them; they are kept working for tools and tests.
//
// The application's packed data folder is the asset store's root:
//   MyAssetLoader: <root>/HotUpdate/hotupdate.json and bundles <root>/HotUpdate/<bundleName>
//   AssetLoader:   <root>/HotUpDate/... (its folder has always been spelled so), and for its
//                  protected scene and script files <root>/Persistent/HotUpDate/... when
//                  loadFromStreamingAssetsPath is off.
// Opening a bundle reads its file. The assets of an opened bundle are served by their project
// paths through the asset store, but only the ones the bundle's asset list names.
// Nothing here runs or interprets loaded bytes: bundles, scenes and scripts are data handed back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/asset_crypto.h"
#include "app/asset_service.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "engine/assets.h"
#include "engine/object.h"
#include "engine/task.h"

namespace game {

class LoadingPanel;

// A loaded asset exists already under another type than the one asked for.
struct AssetTypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A bundle file could not be read.
struct BundleOpenError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What BundleRef::bundle holds once the bundle is open: the bundle file's bytes.
using BundleBytes = std::vector<uint8_t>;
// The bytes of an opened bundle; null while it is not open.
const BundleBytes* OpenedBundle(const BundleRef& ref);

// True when the second piece of the path split at '.' is "png": such an asset loads as a sprite.
bool LoadsAsSprite(std::string_view assetPath);
// True when the asset is of the kind (a null asset is of none).
bool IsAssetKind(const eng::Asset* asset, eng::AssetKind kind);

class MyAssetLoader : public IAssetLoader, public Singleton<MyAssetLoader> {
 public:
  // Nothing in Editor mode; otherwise reads the configuration and builds the records. Fails on a
  // missing or unreadable configuration (BundleConfigError) and on a duplicate asset path.
  eng::Task<void> OnInit() override;
  eng::Task<void> SetLoadType(AssetLoadPathAndType assetLoadPathType) override;
  // Only in modes LocalStreamingAssetsPath and WebGLPath (else null). Fails for a path the
  // configuration lacks (BundleConfigError), a loaded asset of another kind (AssetTypeError) and
  // an unreadable bundle (BundleOpenError). Opens the dependencies in order, then the own bundle.
  eng::Task<std::shared_ptr<eng::Asset>> LoadAssetAsync(eng::AssetKind kind, std::string assetPath) override;
  template <class T>
  eng::Task<std::shared_ptr<T>> LoadAssetAsync(std::string assetPath) {
    auto asset = co_await LoadAssetAsync(eng::AssetKindOf<T>(), std::move(assetPath));
    co_return std::dynamic_pointer_cast<T>(asset);
  }
  void UnloadAllAsset() override {}
  // Removes the loading screen once the login screen has shown; this loader never creates one.
  void onUpdate() override;

  // Logs the file's address, then maps it; none when it cannot be read or mapped.
  eng::Task<std::optional<ModuleABConfig>> LoadAssetBundleConfig(std::string configName);
  static std::filesystem::path GetConfigPath(std::string_view configName);
  static std::filesystem::path GetBundlePath(std::string_view bundleName);

  AssetRefMap pathToAssetsRef;
  BundleRefMap nameToBundleRef;
  AssetLoadPathAndType assetLoadPathAndType = AssetLoadPathAndType::Editor;
  std::optional<ModuleABConfig> moduleABConfig;
  std::function<void(int)> bundleLoaded;  // the size of each bundle once downloaded
  eng::Ref<LoadingPanel> loadingPanel;

 private:
  friend class Singleton<MyAssetLoader>;
  MyAssetLoader() = default;
};

class AssetLoader : public Singleton<AssetLoader> {
 public:
  // As MyAssetLoader's, in the HotUpDate folder and without the log line.
  eng::Task<std::optional<ModuleABConfig>> LoadAssetBundleConfig(std::string configName);
  static std::filesystem::path GetConfigPath(std::string_view configName);
  static std::filesystem::path GetBundlePath(std::string_view bundleName);

  // Builds the records; throws BundleConfigError for a duplicate asset path.
  void InitABs(const ModuleABConfig& config);

  // Synchronous. None for an empty path, a path the configuration lacks, or a bundle file that
  // cannot be read (logged). With useAES the bundles are decrypted first, and those errors are
  // passed on. The record's asset stays none when the store or the bundle has no such asset.
  std::shared_ptr<AssetRef> LoadAssetRef(eng::AssetKind kind, std::string_view assetPath);
  template <class T>
  std::shared_ptr<AssetRef> LoadAssetRef(std::string_view assetPath) {
    return LoadAssetRef(eng::AssetKindOf<T>(), assetPath);
  }
  // The record's asset as T; none without a record or for another type.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view assetPath) {
    auto ref = LoadAssetRef<T>(assetPath);
    return ref ? std::dynamic_pointer_cast<T>(ref->asset) : nullptr;
  }
  template <class T>
  std::shared_ptr<AssetRef> LoadAssetRefEditor(std::string_view) {
    return nullptr;
  }

  // MyAssetLoader's download and load without its mode test: bundles read as files (never
  // decrypted), bundleLoaded called per download. None for a path the configuration lacks.
  eng::Task<std::shared_ptr<AssetRef>> WebGLLoadBundle(std::string assetPath, eng::AssetKind kind);

  // Decrypt "hotupdate_scenes" / "hotupdate_scripts" of the HotUpDate folder and return the
  // plain bytes; LoadScenes also keeps them as the opened scene bundle. Errors are passed on.
  std::vector<uint8_t> LoadScenes();
  std::vector<uint8_t> LoadScripts();
  // The folder of the scene and script files: streaming assets or persistent data + "HotUpDate".
  std::filesystem::path ProtectedFilesFolder() const;

  AssetRefMap pathToAssetsRef;
  BundleRefMap nameToBundleRef;
  bool loadFromStreamingAssetsPath = true;
  bool useAES = false;
  std::function<void(int)> bundleLoaded;
  std::shared_ptr<const BundleBytes> sceneBundle;  // set by LoadScenes

 private:
  friend class Singleton<AssetLoader>;
  AssetLoader() = default;
  bool OpenBundle(BundleRef& ref);
};

}  // namespace game
