/*
 * Brings up the asset package at start-up and turns asset requests into awaitable tasks.
 * AssetService::OnInit creates the loader, whose own OnInit puts up the loading screen and creates
 * the package. SetLoadType then starts the initialisation for the chosen play mode, waits for it,
 * and goes on to the version request and the manifest update. These steps hand their results on
 * through members, so their order matters. After that, the per-frame update takes the loading
 * screen down.
 */
#include "app/asset_service.h"

#include <stdexcept>

#include "app/game_hooks.h"
#include "app/loading_panel.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/serialize.h"
#include "engine/template.h"

namespace game {

eng::Task<std::shared_ptr<eng::Asset>> AwaitLoad(eng::LoadHandle handle) { co_return co_await handle; }

namespace {
// Turns the operation's completion callback into something a coroutine can await. The pointer is
// taken by value, so the coroutine frame owns a share of the operation for the whole wait. No
// result comes back: callers read status() afterwards.
eng::Task<void> AwaitOperation(std::shared_ptr<eng::PackageOperation> op) {
  eng::Promise<void> done;
  op->OnComplete([done]() mutable { done.SetResult(); });
  co_await done.Wait();
}
}  // namespace

eng::Task<void> PackageAssetLoader::OnInit() {
  buildPipeline = eng::BuildPipeline::BuiltinBuildPipeline;
  packageName = "DefaultPackage";
  auto& store = eng::AssetStore::Get();
  // The loading screen is a built-in resource: the package does not exist yet.
  if (auto prefab = store.LoadResource<eng::Template>("LoadingPanel")) {
    eng::GameObject* canvas = eng::GameObject::Find("Canvas");
    // Without a Canvas in the scene the panel is created with no parent.
    eng::GameObject* go = eng::Instantiate(*prefab, canvas ? canvas->transform() : nullptr);
    loadingPanel = go->GetComponent<LoadingPanel>();
  } else {
    // A first screen like the login screen: without it the start-up stops, naming the file.
    throw eng::AssetError("Resources/LoadingPanel.prefab: not found");
  }
  package = store.CreatePackage(packageName);
  store.SetDefaultPackage(package);
  co_return;
}

void PackageAssetLoader::SetLoadPathToEditor() {
  initializationOperation =
      eng::AssetStore::Get().InitializePackage(packageName, eng::PlayMode::EditorSimulate, buildPipeline);
}

void PackageAssetLoader::SetLoadPathToLocalStreamingAssetsPath() {
  initializationOperation = eng::AssetStore::Get().InitializePackage(packageName, eng::PlayMode::Offline);
}

void PackageAssetLoader::SetLoadPathToRemotePath() {
  const std::string host = GetHostServerURL();
  remoteServices = std::make_shared<RemoteServices>(RemoteServices{host, host});
  initializationOperation = eng::AssetStore::Get().InitializePackage(packageName, eng::PlayMode::Host);
}

void PackageAssetLoader::SetLoadPathToWebGLPath() {
  initializationOperation = eng::AssetStore::Get().InitializePackage(packageName, eng::PlayMode::Web);
}

eng::Task<void> PackageAssetLoader::SetLoadType(AssetLoadPathAndType mode) {
  auto& store = eng::AssetStore::Get();
  package = store.TryGetPackage(packageName);
  // Creates the package only when the name is not known yet, so a package made by OnInit is
  // reused.
  if (!package) package = store.CreatePackage(packageName);
  switch (mode) {
    case AssetLoadPathAndType::Editor: SetLoadPathToEditor(); break;
    case AssetLoadPathAndType::LocalStreamingAssetsPath: SetLoadPathToLocalStreamingAssetsPath(); break;
    // Throwing leaves before the wait below, which needs an operation started by one of the other
    // cases.
    case AssetLoadPathAndType::LocalPersistentDataPath:
      throw std::runtime_error("asset load mode LocalPersistentDataPath (2) has no play mode");
    case AssetLoadPathAndType::RemotePath: SetLoadPathToRemotePath(); break;
    case AssetLoadPathAndType::WebGLPath: SetLoadPathToWebGLPath(); break;
    default:
      throw std::runtime_error("unknown asset load mode " + std::to_string(static_cast<int>(mode)));
  }
  co_await AwaitOperation(initializationOperation);
  // A package that did not initialise serves nothing: the first table's load then stops the
  // start-up, naming the table.
  if (initializationOperation->status() == eng::OperationStatus::Succeeded)
    eng::Log::Info("asset package " + packageName + " initialised");
  else
    eng::Log::Warning("asset package " + packageName + " did not initialise: " + initializationOperation->error());
  // Both updates run even after a failed initialisation, because that failure is only logged.
  co_await UpdatePackageVersion();
  co_await UpdateManifest();
}

eng::Task<void> PackageAssetLoader::UpdatePackageVersion() {
  requestPackageVersionOperation = eng::AssetStore::Get().RequestPackageVersion();
  co_await AwaitOperation(requestPackageVersionOperation);
  if (requestPackageVersionOperation->status() != eng::OperationStatus::Succeeded)
    eng::Log::Warning("asset package version request failed: " + requestPackageVersionOperation->error());
}

eng::Task<void> PackageAssetLoader::UpdateManifest() {
  // The version comes from the operation that UpdatePackageVersion left in the member, so that
  // call goes first. Without one an empty version is passed on, and after a failed request
  // whatever packageVersion() returns is used.
  const std::string version =
      requestPackageVersionOperation ? requestPackageVersionOperation->packageVersion() : std::string();
  auto op = eng::AssetStore::Get().UpdatePackageManifest(version);
  co_await AwaitOperation(op);
  if (op->status() != eng::OperationStatus::Succeeded) eng::Log::Warning("asset manifest update failed: " + op->error());
}

eng::Task<std::shared_ptr<eng::Asset>> PackageAssetLoader::LoadAssetAsync(eng::AssetKind kind, std::string assetPath) {
  eng::LoadHandle request = Request(kind, assetPath);
  co_return co_await request;
}

// Starts a release of unused assets and returns without waiting for its result.
void PackageAssetLoader::UnloadAllAsset() { eng::AssetStore::Get().ReleaseUnusedAsync(); }

void PackageAssetLoader::onUpdate() {
  if (!loadingPanel) return;
  // Polled on every update, because either condition can be the last to come true: the screen
  // stays up while the package is still initialising, and also while the login is not done.
  if (initializationOperation && initializationOperation->progress() == 1.0f && GameHooks::LoginDone())
    eng::Object::Destroy(loadingPanel->gameObject());
}

std::string PackageAssetLoader::GetHostServerURL() {
  // The root ends with a slash and the folder starts with one: the address keeps both.
  return GameSetting::remoteAssetRoot + "/PC/" + "v1.0.0";
}

eng::Task<void> AssetService::OnInit() {
  assetLoadPathAndType = GameSetting::assetLoadPathType;
  auto loader = std::make_unique<PackageAssetLoader>();
  // Taken before the move, which leaves the local pointer empty. The object itself stays where it
  // is, so this address is good for as long as _assetLoader owns it.
  _packageLoader = loader.get();
  _assetLoader = std::move(loader);
  // From here on GetAsset no longer throws, although the package is not initialised until
  // SetLoadType ends. Callers should wait for this whole task before loading from the package.
  co_await _assetLoader->OnInit();
  co_await _assetLoader->SetLoadType(assetLoadPathAndType);
}

// Updates may arrive before OnInit has made the loader; they do nothing.
void AssetService::OnUpdate() {
  if (_assetLoader) _assetLoader->onUpdate();
}

}  // namespace game
