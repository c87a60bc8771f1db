/*
 * Turns a project path into an asset: it looks up the path's record, reads the bundle files the
 * record points to, then asks the asset store for the asset itself. Both loaders use the helpers
 * at the top and the record maps filled by BuildRecords, so OnInit or InitABs has to run before a
 * load can find a path. An opened bundle acts as a gate: its bytes stay in the shared BundleRef,
 * while the asset comes from the store and only if the bundle's list names it. The awaited
 * downloads throw when a bundle cannot be read, whereas the synchronous path returns null for that
 * unless it is decrypting.
 */
#include "app/alt_asset_loaders.h"

#include <algorithm>
#include <utility>

#include "app/game_hooks.h"
#include "app/loading_panel.h"
#include "engine/log.h"

namespace game {

namespace fs = std::filesystem;

namespace {

using BundlePathFn = fs::path (*)(std::string_view);

// The application's packed data folder.
const fs::path& PackedDataFolder() {
  // Throws without a root, so the two LoadAssetBundleConfig methods test hasRoot first to return
  // none instead.
  const auto& store = eng::AssetStore::Get();
  if (!store.hasRoot()) throw std::runtime_error("the asset root is not set");
  return store.root();
}

std::optional<ModuleABConfig> ReadConfig(const fs::path& path) {
  // Both failures end as none but are logged in different places: an unreadable file here, bad
  // JSON inside ParseBundleConfig.
  auto bytes = AESHelper::GetData(path);
  if (!bytes) {
    eng::Log::Error("cannot read the bundle configuration " + path.string());
    return std::nullopt;
  }
  return ParseBundleConfig(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool BundleHolds(const BundleRef& bundle, const std::string& assetPath) {
  // The match is on the exact string, so a path differing only in case or slashes counts as not
  // held.
  const auto& assets = bundle.bundleInfo.assets;
  return std::find(assets.begin(), assets.end(), assetPath) != assets.end();
}

// Reads each bundle the asset needs that is not open yet, dependencies first and in order.
void DownloadBundles(const AssetRef& ref, BundlePathFn pathOf, const std::function<void(int)>& bundleLoaded) {
  auto open = [&](BundleRef& bundle) {
    // Records share their BundleRef, so this test also covers a bundle opened for another asset or
    // listed twice. With dependencies a and b, b already open and own bundle c, only a and c are
    // read and reported. If c then fails, a stays open and a retry reads c alone.
    if (bundle.bundle) return;
    const fs::path path = pathOf(bundle.bundleInfo.bundleName);
    auto bytes = AESHelper::GetData(path);
    if (!bytes) throw BundleOpenError("cannot open bundle " + bundle.bundleInfo.bundleName + " at " + path.string());
    bundle.bundle = std::make_shared<BundleBytes>(std::move(*bytes));
    // The size reported is the configured one, not the number of bytes read.
    if (bundleLoaded) bundleLoaded(bundle.bundleInfo.bundleSize);
  };
  for (const auto& dependency : ref.dependencies) open(*dependency);
  open(*ref.bundleRef);
}

// Loads the asset out of its opened bundle through the store and records it in the AssetRef.
eng::Task<std::shared_ptr<eng::Asset>> LoadFromBundle(std::shared_ptr<AssetRef> ref, eng::AssetKind kind) {
  const std::string path = ref->assetInfo.assetPath;
  // A png path is loaded as a sprite whatever kind was asked for; the kind the caller wanted is
  // not checked here.
  const eng::AssetKind loadKind = LoadsAsSprite(path) ? eng::AssetKind::Sprite : kind;
  std::shared_ptr<eng::Asset> asset;
  // An asset the bundle does not list leaves the record's asset null, so the next request tries
  // again.
  if (BundleHolds(*ref->bundleRef, path)) asset = co_await AwaitLoad(eng::AssetStore::Get().LoadAsync(loadKind, path));
  ref->asset = asset;
  co_return asset;
}

}  // namespace

const BundleBytes* OpenedBundle(const BundleRef& ref) {
  // Only these loaders open bundles, and they always store the file's bytes.
  return static_cast<const BundleBytes*>(ref.bundle.get());
}

bool LoadsAsSprite(std::string_view assetPath) {
  // Counts pieces from the first dot, not the last: "ui/icon.png" gives "png" and is a sprite,
  // "ui/icon.v2.png" gives "v2" and is not, and "ui/icon.png.bak" is one again.
  const size_t first = assetPath.find('.');
  if (first == std::string_view::npos) return false;
  const size_t second = assetPath.find('.', first + 1);
  const size_t length = second == std::string_view::npos ? std::string_view::npos : second - first - 1;
  return assetPath.substr(first + 1, length) == "png";
}

bool IsAssetKind(const eng::Asset* asset, eng::AssetKind kind) {
  // dynamic_cast also accepts classes derived from the named type, and turns a null asset into
  // false.
  switch (kind) {
    case eng::AssetKind::Template: return dynamic_cast<const eng::Template*>(asset) != nullptr;
    case eng::AssetKind::Sprite: return dynamic_cast<const eng::Sprite*>(asset) != nullptr;
    case eng::AssetKind::Texture2D: return dynamic_cast<const eng::Texture2D*>(asset) != nullptr;
    case eng::AssetKind::TextAsset: return dynamic_cast<const eng::TextAsset*>(asset) != nullptr;
    case eng::AssetKind::AudioClip: return dynamic_cast<const eng::AudioClip*>(asset) != nullptr;
  }
  return false;
}

// ---- MyAssetLoader

eng::Task<void> MyAssetLoader::OnInit() {
  // This tests the global setting, while LoadAssetAsync tests the loader's own field, which starts
  // as Editor. Loading therefore needs SetLoadType as well as OnInit.
  if (GameSetting::assetLoadPathType == AssetLoadPathAndType::Editor) co_return;
  auto config = co_await LoadAssetBundleConfig(std::string(kBundleConfigName));
  if (!config)
    throw BundleConfigError("the bundle configuration " + std::string(kBundleConfigName) +
                            std::string(kBundleConfigExtension) + " could not be loaded");
  // The records copy what they need from the configuration. The maps are not cleared first, so
  // running this again with the same assets throws for a path given twice.
  moduleABConfig = std::move(config);
  BuildRecords(*moduleABConfig, pathToAssetsRef, nameToBundleRef);
}

eng::Task<void> MyAssetLoader::SetLoadType(AssetLoadPathAndType assetLoadPathType) {
  assetLoadPathAndType = assetLoadPathType;
  co_return;
}

eng::Task<std::shared_ptr<eng::Asset>> MyAssetLoader::LoadAssetAsync(eng::AssetKind kind, std::string assetPath) {
  if (assetLoadPathAndType != AssetLoadPathAndType::LocalStreamingAssetsPath &&
      assetLoadPathAndType != AssetLoadPathAndType::WebGLPath)
    co_return nullptr;
  auto it = pathToAssetsRef.find(assetPath);
  if (it == pathToAssetsRef.end()) throw BundleConfigError("asset path not in the bundle configuration: " + assetPath);
  std::shared_ptr<AssetRef> ref = it->second;
  // A recorded asset is returned without touching bundles or the store.
  if (ref->asset) {
    if (!IsAssetKind(ref->asset.get(), kind)) throw AssetTypeError("asset " + assetPath + " is loaded as another type");
    co_return ref->asset;
  }
  // The bundle files are read synchronously before the first suspension; only the load from the
  // store is awaited.
  DownloadBundles(*ref, &MyAssetLoader::GetBundlePath, bundleLoaded);
  std::shared_ptr<eng::Asset> asset = co_await LoadFromBundle(ref, kind);
  if (!IsAssetKind(asset.get(), kind)) co_return nullptr;
  co_return asset;
}

void MyAssetLoader::onUpdate() {
  if (!loadingPanel) return;
  if (GameHooks::LoginDone()) eng::Object::Destroy(loadingPanel->gameObject());
}

eng::Task<std::optional<ModuleABConfig>> MyAssetLoader::LoadAssetBundleConfig(std::string configName) {
  if (!eng::AssetStore::Get().hasRoot()) {
    eng::Log::Error("no asset root: the bundle configuration cannot be read");
    co_return std::nullopt;
  }
  const fs::path path = GetConfigPath(configName);
  eng::Log::Info("bundle configuration address: " + path.string());
  co_return ReadConfig(path);
}

fs::path MyAssetLoader::GetConfigPath(std::string_view configName) {
  return PackedDataFolder() / "HotUpdate" / (std::string(configName) + std::string(kBundleConfigExtension));
}

fs::path MyAssetLoader::GetBundlePath(std::string_view bundleName) {
  return PackedDataFolder() / "HotUpdate" / std::string(bundleName);
}

// ---- AssetLoader

eng::Task<std::optional<ModuleABConfig>> AssetLoader::LoadAssetBundleConfig(std::string configName) {
  if (!eng::AssetStore::Get().hasRoot()) co_return std::nullopt;
  co_return ReadConfig(GetConfigPath(configName));
}

fs::path AssetLoader::GetConfigPath(std::string_view configName) {
  // The capital D matters: on a case-sensitive file system this is a different folder from
  // MyAssetLoader's.
  return PackedDataFolder() / "HotUpDate" / (std::string(configName) + std::string(kBundleConfigExtension));
}

fs::path AssetLoader::GetBundlePath(std::string_view bundleName) {
  return PackedDataFolder() / "HotUpDate" / std::string(bundleName);
}

void AssetLoader::InitABs(const ModuleABConfig& config) { BuildRecords(config, pathToAssetsRef, nameToBundleRef); }

bool AssetLoader::OpenBundle(BundleRef& ref) {
  // An open bundle is kept as it is, so changing useAES affects only bundles opened later.
  if (ref.bundle) return true;
  const fs::path path = GetBundlePath(ref.bundleInfo.bundleName);
  if (useAES) {
    // Decryption reports failure by throwing, unlike the plain read below, which logs and returns
    // false.
    ref.bundle = std::make_shared<BundleBytes>(AESHelper::AESFileByteDecrypt(path, AssetCryptoSettings::keyValue));
    return true;
  }
  auto bytes = AESHelper::GetData(path);
  if (!bytes) {
    eng::Log::Error("cannot open bundle " + ref.bundleInfo.bundleName + " at " + path.string());
    return false;
  }
  ref.bundle = std::make_shared<BundleBytes>(std::move(*bytes));
  return true;
}

std::shared_ptr<AssetRef> AssetLoader::LoadAssetRef(eng::AssetKind kind, std::string_view assetPath) {
  if (assetPath.empty()) return nullptr;
  auto it = pathToAssetsRef.find(std::string(assetPath));
  if (it == pathToAssetsRef.end()) return nullptr;
  std::shared_ptr<AssetRef> ref = it->second;
  // The kind is not compared here; LoadAsset casts the recorded asset and gives null when the type
  // differs.
  if (ref->asset) return ref;
  // Stops at the first bundle that fails; those opened before it stay open for later calls.
  for (const auto& dependency : ref->dependencies)
    if (!OpenBundle(*dependency)) return nullptr;
  if (!OpenBundle(*ref->bundleRef)) return nullptr;
  // Uses the kind as given, without the png rule of LoadFromBundle. A record can come back with a
  // null asset, so callers must test both.
  if (BundleHolds(*ref->bundleRef, ref->assetInfo.assetPath))
    ref->asset = eng::AssetStore::Get().LoadNow(kind, ref->assetInfo.assetPath);
  return ref;
}

eng::Task<std::shared_ptr<AssetRef>> AssetLoader::WebGLLoadBundle(std::string assetPath, eng::AssetKind kind) {
  auto it = pathToAssetsRef.find(assetPath);
  if (it == pathToAssetsRef.end()) co_return nullptr;
  std::shared_ptr<AssetRef> ref = it->second;
  // A recorded asset is not reused: each call loads it again and replaces the one in the record,
  // though open bundles are not read twice.
  DownloadBundles(*ref, &AssetLoader::GetBundlePath, bundleLoaded);
  co_await LoadFromBundle(ref, kind);
  co_return ref;
}

fs::path AssetLoader::ProtectedFilesFolder() const {
  // The switch moves only the scene and script files; GetBundlePath and GetConfigPath stay in the
  // packed folder.
  const fs::path base = loadFromStreamingAssetsPath ? PackedDataFolder() : PackedDataFolder() / "Persistent";
  return base / "HotUpDate";
}

// Scenes and scripts are only decrypted and handed back as bytes. Nothing here loads them as
// scenes or code, or looks inside them: they carry no signature, so running them is never safe.
std::vector<uint8_t> AssetLoader::LoadScenes() {
  auto bytes = AESHelper::AESFileByteDecrypt(ProtectedFilesFolder() / "hotupdate_scenes", AssetCryptoSettings::keyValue);
  // Stores a copy, so changes to the returned bytes do not reach sceneBundle. If decryption
  // throws, the previous sceneBundle remains.
  sceneBundle = std::make_shared<const BundleBytes>(bytes);
  return bytes;
}

std::vector<uint8_t> AssetLoader::LoadScripts() {
  return AESHelper::AESFileByteDecrypt(ProtectedFilesFolder() / "hotupdate_scripts", AssetCryptoSettings::keyValue);
}

}  // namespace game
