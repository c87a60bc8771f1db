#pragma once
// Every template, sprite, table text and sound is loaded by its project path through here.
#include <memory>
#include <string>
#include <string_view>

#include "app/game_setting.h"
#include "app/singleton.h"
#include "engine/assets.h"
#include "engine/object.h"
#include "engine/task.h"

namespace game {

class LoadingPanel;

// Awaits an engine load request.
eng::Task<std::shared_ptr<eng::Asset>> AwaitLoad(eng::LoadHandle handle);

class IAssetLoader {
 public:
  virtual ~IAssetLoader() = default;
  virtual eng::Task<void> OnInit() = 0;
  virtual eng::Task<void> SetLoadType(AssetLoadPathAndType assetLoadPathType) = 0;
  virtual eng::Task<std::shared_ptr<eng::Asset>> LoadAssetAsync(eng::AssetKind kind, std::string assetPath) = 0;
  virtual void UnloadAllAsset() = 0;
  virtual void onUpdate() = 0;
};

class PackageAssetLoader : public IAssetLoader {
 public:
  // Answers the asset manager's questions for a file's main and fallback address.
  struct RemoteServices {
    std::string _defaultHostServer, _fallbackHostServer;
    std::string GetRemoteMainURL(const std::string& fileName) const { return _defaultHostServer + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) const { return _fallbackHostServer + "/" + fileName; }
  };

  eng::Task<void> OnInit() override;
  eng::Task<void> SetLoadType(AssetLoadPathAndType assetLoadPathType) override;
  eng::Task<std::shared_ptr<eng::Asset>> LoadAssetAsync(eng::AssetKind kind, std::string assetPath) override;
  // The store request LoadAssetAsync awaits, for callers that await it themselves.
  static eng::LoadHandle Request(eng::AssetKind kind, std::string_view assetPath) {
    return eng::AssetStore::Get().LoadAsync(kind, assetPath);
  }
  void UnloadAllAsset() override;
  void onUpdate() override;

  eng::Task<void> UpdatePackageVersion();
  eng::Task<void> UpdateManifest();
  // One per play mode: each starts the package's initialisation in initializationOperation.
  void SetLoadPathToEditor();
  void SetLoadPathToLocalStreamingAssetsPath();
  void SetLoadPathToRemotePath();
  void SetLoadPathToWebGLPath();
  // The remote root, the platform folder ("/PC/" here), then the version folder.
  static std::string GetHostServerURL();

  std::shared_ptr<eng::AssetPackage> package;
  std::shared_ptr<eng::InitOperation> initializationOperation;
  std::string packageName = "DefaultPackage";
  eng::BuildPipeline buildPipeline = eng::BuildPipeline::BuiltinBuildPipeline;
  std::shared_ptr<eng::PackageVersionOperation> requestPackageVersionOperation;
  std::shared_ptr<RemoteServices> remoteServices;
  eng::Ref<LoadingPanel> loadingPanel;
};

class AssetService : public Singleton<AssetService> {
 public:
  eng::Task<void> OnInit();
  void OnUpdate();

  template <class T>
  eng::Task<std::shared_ptr<T>> GetAsset(std::string path) {
    if (!_assetLoader) throw std::logic_error("asset service used before its start-up");
    if (_packageLoader) {
      // The package loader's load is the store request itself: awaited here, it resumes this
      // frame directly, at the point of the completion where the loader's own task would have.
      // The store files each asset under its own kind, so the asset is a T or null.
      eng::LoadHandle request = PackageAssetLoader::Request(eng::AssetKindOf<T>(), path);
      co_return std::static_pointer_cast<T>(co_await request);
    }
    auto asset = co_await _assetLoader->LoadAssetAsync(eng::AssetKindOf<T>(), std::move(path));
    co_return std::dynamic_pointer_cast<T>(asset);
  }

  IAssetLoader* loader() const { return _assetLoader.get(); }
  AssetLoadPathAndType assetLoadPathAndType = AssetLoadPathAndType::LocalStreamingAssetsPath;

 private:
  std::unique_ptr<IAssetLoader> _assetLoader;
  PackageAssetLoader* _packageLoader = nullptr;  // _assetLoader when it is the package loader
};

}  // namespace game
