#pragma once
// The asset store: typed loads by project path from one asset folder, and the package operations
// (initialisation, version, manifest) that a package-based loader drives.
//
// Files: the asset of "Assets/HotUpdate/Tables/X.csv" is <root>/Assets/HotUpdate/Tables/X.csv.
// Art and sound are metadata: sizes and lengths come from two manifests in the root,
//   Assets/HotUpdate/art.json   {"<project path>": {"width": w, "height": h}}
//   Assets/HotUpdate/audio.json {"<project path>": {"length": seconds}}
// read when the root is set. An art or sound path exists when its manifest names it or a real
// file is there (a PNG's size is read from its header; other images are 100x100; a real sound
// file lasts 1 s).
//
// Loads complete in AfterUpdate (order 50) of a later frame than the one that asked, in request
// order (a request's callbacks and awaiting coroutines run inside its completion, in the order
// they came); a missing path, a wrong type or a path that would leave the root completes with null.
// A template that is there but cannot be used (malformed, too deeply nested, not an object, or
// failing to build) is reported once with its path and the reason, remembered, and every later
// load of it completes with null without reading it again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/asset.h"
#include "engine/task.h"

namespace eng {

// The pixel size of PNG or JPEG bytes; false for anything else, a zero size or a file cut short.
bool ReadImageSize(std::string_view bytes, int& width, int& height);

enum class AssetKind { Template, Sprite, Texture2D, TextAsset, AudioClip };
constexpr size_t kAssetKindCount = 5;

template <class T>
constexpr AssetKind AssetKindOf() {
  if constexpr (std::is_same_v<T, Template>) return AssetKind::Template;
  else if constexpr (std::is_same_v<T, Sprite>) return AssetKind::Sprite;
  else if constexpr (std::is_same_v<T, Texture2D>) return AssetKind::Texture2D;
  else if constexpr (std::is_same_v<T, TextAsset>) return AssetKind::TextAsset;
  else {
    static_assert(std::is_same_v<T, AudioClip>, "not a loadable asset type");
    return AssetKind::AudioClip;
  }
}

namespace detail {
// One party told when a load completes: a callback, or else a coroutine awaiting the request
// (resumed unless its frame is gone). Both kinds share one list, so they run in the order they came.
struct LoadWaiter {
  std::function<void()> callback;
  Waiter coroutine;
};
// A path the store was asked to load, kept for good (requests repeat a small set of paths):
// later requests of it reach their cache entry without string work.
struct RequestedPath {
  bool safe = false;
  // Per kind, the cache entry found last; good while the store's cache epoch is the one noted.
  std::shared_ptr<Asset>* cached[kAssetKindCount] = {};
  uint64_t cachedEpoch[kAssetKindCount] = {};
};
// What a load request and all its handles share.
struct LoadState {
  const std::string* path = nullptr;  // the key of known in the store's request paths
  RequestedPath* known = nullptr;
  AssetKind kind = AssetKind::TextAsset;
  int64_t requestFrame = 0;
  bool done = false;
  std::shared_ptr<Asset> asset;
  std::vector<LoadWaiter, BlockAllocator<LoadWaiter>> waiters;
};
}  // namespace detail

// An untyped view of one load request.
class LoadHandle {
 public:
  LoadHandle() = default;
  explicit LoadHandle(std::shared_ptr<detail::LoadState> s) : state_(std::move(s)) {}
  bool valid() const { return state_ != nullptr; }
  bool isDone() const { return state_ && state_->done; }
  const std::string& path() const;
  std::shared_ptr<Asset> asset() const { return state_ ? state_->asset : nullptr; }
  // Runs fn when the load completes; at once when it already has.
  void OnComplete(std::function<void()> fn) const;

  // `co_await handle` gives the asset (null for an invalid handle, a missing path or a failed
  // load). The coroutine resumes inside the completion, in turn with the callbacks registered
  // on the request; a completed request does not suspend. The handle awaited must outlive the
  // wait (await a named handle: the awaiter keeps no reference of its own).
  struct Awaiter {
    detail::LoadState* s;
    bool await_ready() const noexcept { return !s || s->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      s->waiters.push_back({nullptr, {h, detail::TokenOf(h)}});
    }
    std::shared_ptr<Asset> await_resume() const { return s ? s->asset : nullptr; }
  };
  Awaiter operator co_await() const& noexcept { return Awaiter{state_.get()}; }
  Awaiter operator co_await() const&& = delete;  // a temporary handle: name it first

 private:
  std::shared_ptr<detail::LoadState> state_;
};

// A typed load request: a cheap, copyable handle on the shared request.
template <class T>
class AssetRequest {
 public:
  AssetRequest() = default;
  explicit AssetRequest(LoadHandle h) : handle_(std::move(h)) {}
  bool valid() const { return handle_.valid(); }
  bool isDone() const { return handle_.isDone(); }
  const std::string& path() const { return handle_.path(); }
  // The loaded asset, or null (not yet done, missing, or of another type).
  std::shared_ptr<T> asset() const { return std::dynamic_pointer_cast<T>(handle_.asset()); }
  // Runs fn with the result when the load completes; at once when it already has.
  void OnComplete(std::function<void(std::shared_ptr<T>)> fn) const {
    LoadHandle h = handle_;
    handle_.OnComplete([h, fn = std::move(fn)] { fn(std::dynamic_pointer_cast<T>(h.asset())); });
  }
  void OnComplete(std::function<void()> fn) const { handle_.OnComplete(std::move(fn)); }
  const LoadHandle& handle() const { return handle_; }

 private:
  LoadHandle handle_;
};

enum class OperationStatus { None, Processing, Succeeded, Failed };
const char* ToString(OperationStatus s);

// A package operation that runs over a few frames and reports a status, an error and a progress.
class PackageOperation {
 public:
  virtual ~PackageOperation() = default;
  OperationStatus status() const { return status_; }
  const std::string& error() const { return error_; }
  float progress() const { return progress_; }
  bool isDone() const { return status_ == OperationStatus::Succeeded || status_ == OperationStatus::Failed; }
  // Runs fn when the operation finishes; at once when it already has.
  void OnComplete(std::function<void()> fn);

 private:
  friend class AssetStore;
  OperationStatus status_ = OperationStatus::None;
  std::string error_;
  float progress_ = 0;
  // Progress values still to report, one per frame; the last one finishes with finalStatus_.
  std::vector<float> stages_;
  size_t nextStage_ = 0;
  int64_t lastFrame_ = 0;
  OperationStatus finalStatus_ = OperationStatus::Succeeded;
  std::string finalError_;
  std::function<void()> onFinish_;  // the store's own work at the end (a release)
  std::vector<std::function<void()>> callbacks_;
};

class InitOperation : public PackageOperation {};

class PackageVersionOperation : public PackageOperation {
 public:
  const std::string& packageVersion() const { return version_; }

 private:
  friend class AssetStore;
  std::string version_;
};

enum class PlayMode { EditorSimulate, Offline, Host, Web };
const char* ToString(PlayMode m);

// How the editor simulation would build a package; this build has the built-in pipeline only.
enum class BuildPipeline { BuiltinBuildPipeline };

// A package of the store by its name; loads by path go to the default package.
struct AssetPackage {
  std::string packageName;
};

class AssetStore : public FrameSystem {
 public:
  // The store, registered with the frame loop and the application's unload hook on first use.
  static AssetStore& Get();

  int Order() const override { return 50; }
  void AfterUpdate() override;
  // Forgets the root, the manifests, the cache, pending loads, operations and the package.
  void Reset() override;

  // The folder that holds the project paths; reads the manifests and installs the resolver for
  // nested templates. An empty path unsets the root.
  void SetRoot(std::filesystem::path dir);
  const std::filesystem::path& root() const { return root_; }
  bool hasRoot() const { return !root_.empty(); }

  // A project path is relative, uses '/', and has no ".." part.
  static bool IsSafePath(std::string_view path);
  // True when the path names a real file or a manifest entry.
  bool Exists(std::string_view path) const;

  template <class T>
  AssetRequest<T> Load(std::string_view path) {
    return AssetRequest<T>(LoadAsync(AssetKindOf<T>(), path));
  }
  template <class T>
  std::shared_ptr<T> LoadSync(std::string_view path) {
    return std::static_pointer_cast<T>(LoadNow(AssetKindOf<T>(), path));
  }
  // The cached asset, without loading (null when not cached).
  template <class T>
  std::shared_ptr<T> Cached(std::string_view path) const {
    return std::static_pointer_cast<T>(FindCached(AssetKindOf<T>(), path));
  }
  // A named built-in resource, at once: <root>/Resources/<name>.prefab for a template,
  // <name>.png / .jpg for art, <name>.mp3 / .wav / .ogg for sound, <name>.txt / .json / .csv for text.
  template <class T>
  std::shared_ptr<T> LoadResource(std::string_view name) {
    return std::static_pointer_cast<T>(LoadResourceKind(AssetKindOf<T>(), name));
  }

  LoadHandle LoadAsync(AssetKind kind, std::string_view path);
  // With error given, a new failure's reason goes there instead of the log.
  std::shared_ptr<Asset> LoadNow(AssetKind kind, std::string_view path, std::string* error = nullptr);
  // Loads at once; a null result with a reason in error when the file is there but unusable.
  template <class T>
  std::shared_ptr<T> LoadChecked(std::string_view path, std::string& error) {
    return std::static_pointer_cast<T>(LoadNow(AssetKindOf<T>(), path, &error));
  }
  // Why a load of the path failed ("" when it did not, or the file is simply missing).
  std::string LoadError(AssetKind kind, std::string_view path) const;
  // The first art or audio manifest problem found by SetRoot ("" when both are usable or absent);
  // an unusable manifest contributes no entries.
  const std::string& manifestError() const { return manifest_error_; }
  std::shared_ptr<Asset> FindCached(AssetKind kind, std::string_view path) const;
  std::shared_ptr<Asset> LoadResourceKind(AssetKind kind, std::string_view name);

  // Drops cached assets that nobody else holds; Application::UnloadUnusedAssets calls it.
  void ReleaseUnused();
  // The same as an operation: the release happens when it finishes, on a later frame.
  std::shared_ptr<PackageOperation> ReleaseUnusedAsync();
  int releaseCount() const { return release_count_; }
  size_t cachedCount() const { return cache_.size(); }
  size_t pendingCount() const { return pending_.size(); }
  int requestCount() const { return request_count_; }

  // The package of that name, created once; null from TryGetPackage when there is none. Defined
  // here, not in assets.cpp: their shared-pointer copies there tipped the compiler into calling the
  // copy out of line on the load path, several per cent of a load served from the cache.
  std::shared_ptr<AssetPackage> CreatePackage(std::string packageName) {
    if (auto existing = TryGetPackage(packageName)) return existing;
    packages_.push_back(std::make_shared<AssetPackage>(AssetPackage{std::move(packageName)}));
    return packages_.back();
  }
  std::shared_ptr<AssetPackage> TryGetPackage(std::string_view packageName) const {
    for (const auto& p : packages_)
      if (p->packageName == packageName) return p;
    return nullptr;
  }
  void SetDefaultPackage(std::shared_ptr<AssetPackage> package) { default_package_ = std::move(package); }
  const std::shared_ptr<AssetPackage>& defaultPackage() const { return default_package_; }

  // Package operations. Offline serves the root; the other modes need services this build
  // lacks and fail (the editor simulation would build with the pipeline). After a failed
  // initialisation every load yields null until one succeeds.
  std::shared_ptr<InitOperation> InitializePackage(std::string packageName, PlayMode mode,
                                                   BuildPipeline pipeline = BuildPipeline::BuiltinBuildPipeline);
  // The version from Assets/HotUpdate/version.txt, or "1.0.0".
  std::shared_ptr<PackageVersionOperation> RequestPackageVersion();
  std::shared_ptr<PackageOperation> UpdatePackageManifest(std::string version);
  const std::string& packageName() const { return package_name_; }
  const std::string& manifestVersion() const { return manifest_version_; }
  bool packageReady() const { return package_state_ == PackageState::Ready; }

 private:
  AssetStore() = default;
  enum class PackageState { None, Initialising, Ready, Failed };
  struct ArtInfo { float width = 100, height = 100, pixelsPerUnit = 100; };

  std::shared_ptr<Asset> Read(AssetKind kind, const std::string& path);
  // LoadNow past the path check; known, when given, remembers where the path's cache entry is.
  std::shared_ptr<Asset> LoadSafe(AssetKind kind, std::string_view path, std::string* error,
                                  detail::RequestedPath* known);
  bool RealFile(const std::string& path) const;
  void StartOperation(const std::shared_ptr<PackageOperation>& op, std::vector<float> stages,
                      OperationStatus finalStatus, std::string finalError);
  static void Finish(PackageOperation& op);
  void LoadManifests();
  void ForgetCheckLoads();

  std::filesystem::path root_;
  bool resolver_installed_ = false;
  std::map<std::string, ArtInfo, std::less<>> art_;
  std::map<std::string, float, std::less<>> audio_;
  // Looked up by string_view, so a hit builds no key.
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.first != b.first) return a.first < b.first;
      return std::string_view(a.second) < std::string_view(b.second);
    }
  };
  std::map<std::pair<AssetKind, std::string>, std::shared_ptr<Asset>, KeyLess> cache_;
  uint64_t cache_epoch_ = 0;  // moves whenever an entry of cache_ goes, so remembered entries stay valid
  std::map<std::pair<AssetKind, std::string>, std::string, KeyLess> failed_;  // path -> reason
  std::set<std::string, std::less<>> reading_;                                 // templates being checked
  std::vector<std::pair<AssetKind, std::string>> check_loads_;                 // cached by those checks
  std::string manifest_error_;
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // Never shrinks: requests refer to its keys and values (nodes do not move).
  std::unordered_map<std::string, detail::RequestedPath, PathHash, std::equal_to<>> request_paths_;
  std::vector<std::shared_ptr<detail::LoadState>> pending_, completing_;
  std::vector<std::shared_ptr<PackageOperation>> operations_, stepping_;
  int release_count_ = 0;
  int request_count_ = 0;
  PackageState package_state_ = PackageState::None;
  std::vector<std::shared_ptr<AssetPackage>> packages_;
  std::shared_ptr<AssetPackage> default_package_;
  std::string package_name_;
  std::string manifest_version_;
};

}  // namespace eng
