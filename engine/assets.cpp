/*
 * Loads assets from a root folder, caches them, and runs asynchronous loads and package operations
 * on the frame loop. Direct loads go through LoadNow to LoadSafe, which tries the cache, then the
 * remembered failures, then Read. LoadAsync and StartOperation only queue work; AfterUpdate
 * completes it in a later frame and calls the waiters. SetRoot has to come first, since with an
 * empty root loads give null. Raw pointers to cache slots are remembered per requested path, so
 * code that removes cache entries must also raise cache_epoch_.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/serialize.h"
#include "engine/task.h"
#include "engine/template.h"
#include "engine/time.h"

namespace eng {

namespace {
// Builds the number from the most significant byte down: 01 00 read as two bytes is 256. There is
// no bounds check, so callers make sure that at + bytes lies within b; more than four bytes would
// overflow the result.
uint32_t BigEndian(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

bool PngPixelSize(std::string_view b, int& w, int& h) {
  static constexpr std::string_view sig("\x89PNG\r\n\x1a\n", 8);
  // The 24 bytes are the 8-byte signature, the chunk length and type at 8 and 12, and the width
  // and height at 16 and 20.
  if (b.size() < 24 || b.substr(0, 8) != sig || b.substr(12, 4) != "IHDR") return false;
  const uint32_t pw = BigEndian(b, 16, 4), ph = BigEndian(b, 20, 4);
  // Larger values would not fit the int results. On this or any other failure w and h keep what
  // the caller put there.
  if (pw == 0 || ph == 0 || pw > 0x7fffffffu || ph > 0x7fffffffu) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

// Walks the marker segments from just after the start marker until a frame header gives the size.
// A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20. Bytes that do not start a
// marker, or a segment running past the end, give false.
bool JpegPixelSize(std::string_view b, int& w, int& h) {
  if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) return false;
    const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone without a length field, so reading one would take the following
    // bytes for a size.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the image data
    const size_t length = BigEndian(b, at + 2, 2);
    // The length counts its own two bytes, hence the minimum of 2; the second test keeps the reads
    // below inside the buffer.
    if (length < 2 || at + 2 + length > b.size()) return false;
    // C4, C8 and CC lie in the frame header range but mark other segments, whose bytes would be
    // misread as a size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Seven bytes cover the length, one precision byte, the height and the width. The height
      // comes first, at offset 5, and the width follows at 7.
      if (length < 7) return false;
      const uint32_t ph = BigEndian(b, at + 5, 2), pw = BigEndian(b, at + 7, 2);
      if (pw == 0 || ph == 0) return false;
      w = static_cast<int>(pw);
      h = static_cast<int>(ph);
      return true;
    }
    at += 2 + length;
  }
  return false;
}
}  // namespace

bool ReadImageSize(std::string_view bytes, int& width, int& height) {
  return PngPixelSize(bytes, width, height) || JpegPixelSize(bytes, width, height);
}

namespace {
namespace fs = std::filesystem;

// The dot must come after the last slash, so "a.b/c" has no extension, while "a/B.PNG" gives
// ".png". The dot is part of the result.
std::string LowerExtension(std::string_view path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot));
  // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the cast
  // to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool IsTemplateExt(const std::string& e) { return e == ".prefab" || e == ".json"; }
bool IsArtExt(const std::string& e) { return e == ".png" || e == ".jpg" || e == ".jpeg"; }
bool IsSoundExt(const std::string& e) { return e == ".mp3" || e == ".wav" || e == ".ogg"; }

// out changes only on success. An empty file counts as read, because only the input stream is
// tested and not ss, which reports a failure when nothing was inserted.
bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(ss).str();
  return true;
}

// Width and height from a PNG's IHDR chunk; false when the bytes are no PNG.
bool PngSize(const std::string& bytes, float& w, float& h) {
  int iw = 0, ih = 0;
  // Goes by the content: JPEG bytes under a .png name yield their size as well.
  if (!ReadImageSize(bytes, iw, ih)) return false;
  w = static_cast<float>(iw);
  h = static_cast<float>(ih);
  return true;
}

template <class List>
void RunCallbacks(List& callbacks, const char* where) {
  // The list is emptied before the first call, so a callback may add to it or clear it without
  // disturbing this loop. An exception is reported and the remaining callbacks still run.
  auto fns = std::move(callbacks);
  callbacks.clear();
  for (auto& fn : fns) {
    if (!fn) continue;
    try {
      fn();
    } catch (const std::exception& e) {
      Application::ReportException(where, e);
    }
  }
}

const std::string& EmptyString() {
  // path() returns a reference, so its fallback must outlive the call; a temporary would dangle.
  static const std::string s;
  return s;
}
}  // namespace

// ---------------------------------------------------------------- handles and operations

const std::string& LoadHandle::path() const { return state_ && state_->path ? *state_->path : EmptyString(); }

// A finished load runs fn at once inside this call, and an exception from it then reaches the
// caller. Otherwise fn waits for AfterUpdate, which reports exceptions instead. A handle without
// state drops fn.
void LoadHandle::OnComplete(std::function<void()> fn) const {
  if (!state_ || !fn) return;
  if (state_->done) {
    fn();
    return;
  }
  state_->waiters.push_back({std::move(fn), {}});
}

void PackageOperation::OnComplete(std::function<void()> fn) {
  if (!fn) return;
  if (isDone()) {
    fn();
    return;
  }
  callbacks_.push_back(std::move(fn));
}

const char* ToString(OperationStatus s) {
  switch (s) {
    case OperationStatus::None: return "None";
    case OperationStatus::Processing: return "Processing";
    case OperationStatus::Succeeded: return "Succeeded";
    case OperationStatus::Failed: return "Failed";
  }
  return "?";
}

const char* ToString(PlayMode m) {
  switch (m) {
    case PlayMode::EditorSimulate: return "EditorSimulate";
    case PlayMode::Offline: return "Offline";
    case PlayMode::Host: return "Host";
    case PlayMode::Web: return "Web";
  }
  return "?";
}

// ---------------------------------------------------------------- the store

AssetStore& AssetStore::Get() {
  static AssetStore store;
  static bool registered = false;
  // First use joins the frame loop and takes the unload hook, so Application::UnloadUnusedAssets
  // ends up in ReleaseUnused.
  if (!registered) {
    registered = true;
    Application::Get().Register(&store);
    Application::Get().SetUnloadHook([] { AssetStore::Get().ReleaseUnused(); });
  }
  return store;
}

// request_paths_ is left alone, because load states hold raw pointers to its keys and entries.
// Raising the epoch makes the cache slots remembered in those entries invalid.
void AssetStore::Reset() {
  root_.clear();
  art_.clear();
  audio_.clear();
  cache_.clear();
  ++cache_epoch_;
  failed_.clear();
  reading_.clear();
  check_loads_.clear();
  manifest_error_.clear();
  // Callbacks may hold handles on their own request; dropping them breaks that cycle (awaiting
  // coroutines are dropped too: they are never resumed).
  for (auto& st : pending_) st->waiters.clear();
  for (auto& st : completing_) st->waiters.clear();
  pending_.clear();
  completing_.clear();
  operations_.clear();
  stepping_.clear();
  release_count_ = 0;
  request_count_ = 0;
  package_state_ = PackageState::None;
  packages_.clear();
  default_package_.reset();
  package_name_.clear();
  manifest_version_.clear();
  if (resolver_installed_) {
    TemplateLibrary::SetResolver(nullptr);
    resolver_installed_ = false;
  }
}

void AssetStore::SetRoot(std::filesystem::path dir) {
  root_ = std::move(dir);
  cache_.clear();
  ++cache_epoch_;
  // Failures belong to the old root; a path that failed there may load from the new one.
  failed_.clear();
  LoadManifests();
  if (root_.empty()) {
    if (resolver_installed_) TemplateLibrary::SetResolver(nullptr);
    resolver_installed_ = false;
    return;
  }
  // A nested template that cannot be used fails the template that holds it, with its reason.
  TemplateLibrary::SetResolver([](std::string_view p) {
    AssetStore& store = AssetStore::Get();
    // reading_ holds the templates whose check is under way. If A nests B and B nests A, the
    // request for A arrives while both are in the set and throws; B's load fails with that reason,
    // and A's fails with it in turn.
    if (store.reading_.count(std::string(p)))
      throw std::runtime_error("nested template " + std::string(p) + " contains itself");
    std::string error;
    auto t = std::static_pointer_cast<Template>(store.LoadNow(AssetKind::Template, p, &error));
    // Null without an error means that no such template was found or its path was rejected; that
    // null goes back to the library.
    if (!t && !error.empty()) throw AssetError(error);
    return t;
  });
  resolver_installed_ = true;
}

namespace {
const char* TypeName(const nlohmann::json& j) { return j.type_name(); }

// A number at v[key] within [min, +FLT_MAX] (a missing key gives def); AssetError otherwise.
float ManifestNumber(const std::string& file, const std::string& entry, const nlohmann::json& v, const char* key,
                     float def, double min, bool minIncluded) {
  auto it = v.find(key);
  if (it == v.end()) return def;
  const std::string where = file + ": /" + entry + "/" + key + ": ";
  if (!it->is_number()) throw AssetError(where + "expected a number, found " + TypeName(*it));
  const double d = it->get<double>();
  // Written as a negated comparison so that NaN is refused too. With a min of 0, a width of 0
  // passes when min is included, while a pixelsPerUnit of 0 does not.
  if (!(d <= FLT_MAX) || d < min || (!minIncluded && d == min))
    throw AssetError(where + it->dump() + " is out of range (" + (minIncluded ? "at least " : "above ") +
                     nlohmann::json(min).dump() + ")");
  return static_cast<float>(d);
}
}  // namespace

void AssetStore::LoadManifests() {
  art_.clear();
  audio_.clear();
  manifest_error_.clear();
  if (root_.empty()) return;
  // A manifest that is there but unusable keeps none of its entries; the start-up reports it.
  auto read = [&](const char* rel, auto&& each) {
    if (!manifest_error_.empty()) return;
    std::string text;
    // A manifest that is absent or cannot be opened is no error; its table just stays empty.
    if (!ReadFile(root_ / rel, text)) return;
    try {
      nlohmann::json j = ParseJson(text, rel);
      if (!j.is_object()) throw AssetError(std::string(rel) + ": expected a JSON object, found " + TypeName(j));
      for (auto& [key, value] : j.items()) {
        if (!value.is_object())
          throw AssetError(std::string(rel) + ": /" + key + ": expected an object, found " + TypeName(value));
        each(key, value);
      }
    } catch (const AssetError& e) {
      manifest_error_ = e.what();
    }
  };
  // Both manifests are read into local maps and installed together at the end, so an error in
  // audio.json also leaves the art table empty.
  std::map<std::string, ArtInfo, std::less<>> art;
  std::map<std::string, float, std::less<>> audio;
  read("Assets/HotUpdate/art.json", [&](const std::string& key, const nlohmann::json& v) {
    const std::string f = "Assets/HotUpdate/art.json";
    art[key] = ArtInfo{ManifestNumber(f, key, v, "width", 100, 0, true),
                       ManifestNumber(f, key, v, "height", 100, 0, true),
                       ManifestNumber(f, key, v, "pixelsPerUnit", 100, 0, false)};
  });
  read("Assets/HotUpdate/audio.json", [&](const std::string& key, const nlohmann::json& v) {
    audio[key] = ManifestNumber("Assets/HotUpdate/audio.json", key, v, "length", 1.0f, 0, true);
  });
  if (!manifest_error_.empty()) return;
  art_ = std::move(art);
  audio_ = std::move(audio);
}

// Accepts relative paths with forward slashes and no ".." segment. Segments are compared whole:
// "a/../b" is refused, "a/b..c.png" passes. The loop runs while start <= size, so the last segment
// is tested too.
bool AssetStore::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool AssetStore::RealFile(const std::string& path) const {
  if (root_.empty() || !IsSafePath(path)) return false;
  // With an error code, is_regular_file returns false on a failed lookup instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(root_ / path, ec);
}

bool AssetStore::Exists(std::string_view path) const {
  if (root_.empty() || !IsSafePath(path)) return false;
  // A manifest entry is enough: art and sound may exist as metadata without a file on disk.
  if (art_.find(path) != art_.end() || audio_.find(path) != audio_.end()) return true;
  return RealFile(std::string(path));
}

// Null means that nothing of this kind is at the path; an exception means that a template is there
// but unusable. LoadSafe depends on the difference, since it remembers only exceptions as
// failures. Nothing is cached here.
std::shared_ptr<Asset> AssetStore::Read(AssetKind kind, const std::string& path) {
  const std::string ext = LowerExtension(path);
  switch (kind) {
    case AssetKind::Template: {
      if (!IsTemplateExt(ext) || !RealFile(path)) return nullptr;
      std::string text;
      if (!ReadFile(root_ / path, text)) throw AssetError(path + ": cannot be read");
      auto t = std::make_shared<Template>();
      t->root = ParseJson(text, path);
      if (!t->root.is_object()) throw AssetError(path + ": expected a JSON object, found " + TypeName(t->root));
      t->path = path;
      // Checked once here, so a template that cannot be built fails its load, once, instead of
      // every instantiation.
      reading_.insert(path);
      try {
        CheckTemplate(*t);
      } catch (...) {
        // The path leaves reading_ before ForgetCheckLoads, which does nothing while that set
        // still has entries. Skipping the erase on failure would make later nested requests for
        // this path look like a cycle.
        reading_.erase(path);
        ForgetCheckLoads();
        throw;
      }
      reading_.erase(path);
      ForgetCheckLoads();
      return t;
    }
    case AssetKind::Sprite:
    case AssetKind::Texture2D: {
      if (!IsArtExt(ext)) return nullptr;
      ArtInfo info;
      // The manifest wins over the file, which is then not opened. Without an entry only a .png is
      // measured; a .jpg, or a PNG whose header cannot be read, keeps the defaults of ArtInfo.
      if (auto it = art_.find(path); it != art_.end()) {
        info = it->second;
      } else if (RealFile(path)) {
        std::string bytes;
        if (ext == ".png" && ReadFile(root_ / path, bytes)) PngSize(bytes, info.width, info.height);
      } else {
        return nullptr;
      }
      if (kind == AssetKind::Sprite) {
        auto s = std::make_shared<Sprite>();
        s->path = path;
        s->width = info.width;
        s->height = info.height;
        s->pixelsPerUnit = info.pixelsPerUnit;
        return s;
      }
      auto t = std::make_shared<Texture2D>();
      t->path = path;
      // The fraction is cut off: a manifest width of 100.7 becomes 100.
      t->width = static_cast<int>(info.width);
      t->height = static_cast<int>(info.height);
      return t;
    }
    case AssetKind::TextAsset: {
      if (!RealFile(path)) return nullptr;
      auto t = std::make_shared<TextAsset>();
      // Unlike a template, a text that cannot be read gives null, so it is not remembered as a
      // failure and the next load tries again.
      if (!ReadFile(root_ / path, t->text)) return nullptr;
      t->path = path;
      return t;
    }
    case AssetKind::AudioClip: {
      if (!IsSoundExt(ext)) return nullptr;
      auto c = std::make_shared<AudioClip>();
      c->path = path;
      // The length comes from the manifest, otherwise it is 1 second; the sound file itself is not
      // opened.
      if (auto it = audio_.find(path); it != audio_.end()) {
        c->length = it->second;
      } else if (RealFile(path)) {
        c->length = 1.0f;
      } else {
        return nullptr;
      }
      return c;
    }
  }
  return nullptr;
}

std::shared_ptr<Asset> AssetStore::FindCached(AssetKind kind, std::string_view path) const {
  auto it = cache_.find(std::pair<AssetKind, std::string_view>(kind, path));
  return it == cache_.end() ? nullptr : it->second;
}

// A rejected path is warned about on each call, leaves error untouched and is not entered in
// failed_.
std::shared_ptr<Asset> AssetStore::LoadNow(AssetKind kind, std::string_view path, std::string* error) {
  if (!IsSafePath(path)) {
    Log::Warning("asset path rejected (it must stay inside the asset root): " + std::string(path));
    return nullptr;
  }
  return LoadSafe(kind, path, error, nullptr);
}

// Expects a path that has passed IsSafePath. known, when given, remembers the cache slot per kind,
// so repeated requests for one path skip the map lookup for as long as the epoch is unchanged.
std::shared_ptr<Asset> AssetStore::LoadSafe(AssetKind kind, std::string_view path, std::string* error,
                                            detail::RequestedPath* known) {
  // A package that failed to initialise serves nothing.
  if (root_.empty() || package_state_ == PackageState::Failed) return nullptr;
  const auto k = static_cast<size_t>(kind);
  std::shared_ptr<Asset>* hit = nullptr;
  if (known && known->cached[k] && known->cachedEpoch[k] == cache_epoch_) {
    hit = known->cached[k];
  } else if (auto it = cache_.find(std::pair<AssetKind, std::string_view>(kind, path)); it != cache_.end()) {
    hit = &it->second;
    if (known) {
      known->cached[k] = hit;
      known->cachedEpoch[k] = cache_epoch_;
    }
  }
  if (hit) {
    // A template that failed to build was reported by its builder; from now on it is a failed load.
    auto* t = kind == AssetKind::Template ? static_cast<Template*>(hit->get()) : nullptr;
    if (!t || t->buildError.empty()) return *hit;
    // Copied before the erase, which may destroy the template that owns the text.
    std::string why = t->buildError;
    cache_.erase(cache_.find(std::pair<AssetKind, std::string_view>(kind, path)));
    ++cache_epoch_;
    if (error) *error = why;
    failed_[{kind, std::string(path)}] = std::move(why);
    return nullptr;
  }
  // A remembered failure lasts until SetRoot or Reset, so correcting the file in between has no
  // effect on loads of that path.
  if (auto it = failed_.find(std::pair<AssetKind, std::string_view>(kind, path)); it != failed_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  std::string key(path);
  std::shared_ptr<Asset> asset;
  try {
    asset = Read(kind, key);
  } catch (const std::exception& e) {
    // Reported here, once; later loads of the path complete with null at once.
    std::string what = e.what();
    // A caller that passes error takes over the reporting; otherwise the reason is logged here.
    if (error) {
      *error = what;
    } else {
      Log::Error(what);
    }
    failed_[{kind, std::move(key)}] = std::move(what);
    return nullptr;
  }
  // A null asset is neither cached nor remembered, so a file that appears later is found by the
  // next load.
  if (asset) {
    // Loads made during a template's check are noted for ForgetCheckLoads. This has to come before
    // key is moved into the cache.
    if (!reading_.empty()) check_loads_.emplace_back(kind, key);
    std::shared_ptr<Asset>& slot = cache_[{kind, std::move(key)}];
    slot = asset;
    if (known) {
      known->cached[k] = &slot;
      known->cachedEpoch[k] = cache_epoch_;
    }
  }
  return asset;
}

void AssetStore::ForgetCheckLoads() {
  // Only the outermost check decides: what it alone pulled in is not kept, so the cache holds
  // what was asked for and what instantiations used.
  if (!reading_.empty()) return;
  // A use count of 1 means that the cache is the last holder. An asset that a check pulled in but
  // something else now holds stays cached.
  for (const auto& key : check_loads_)
    if (auto it = cache_.find(key); it != cache_.end() && it->second.use_count() == 1) {
      cache_.erase(it);
      ++cache_epoch_;
    }
  check_loads_.clear();
}

std::string AssetStore::LoadError(AssetKind kind, std::string_view path) const {
  auto it = failed_.find(std::pair<AssetKind, std::string_view>(kind, path));
  return it == failed_.end() ? std::string() : it->second;
}

// Reads nothing yet. Each distinct path gets one entry in request_paths_, which keeps the result
// of IsSafePath for later requests and owns the string that the state points to.
LoadHandle AssetStore::LoadAsync(AssetKind kind, std::string_view path) {
  auto st = std::allocate_shared<detail::LoadState>(detail::BlockAllocator<detail::LoadState>{});
  auto known = request_paths_.find(path);
  if (known == request_paths_.end())
    known = request_paths_.emplace(std::string(path), detail::RequestedPath{IsSafePath(path)}).first;
  st->path = &known->first;
  st->known = &known->second;
  st->kind = kind;
  st->requestFrame = Time::frameCount();
  ++request_count_;
  pending_.push_back(st);
  return LoadHandle(std::move(st));
}

// Tries the kind's extensions in order and takes the first file found: a Sprite named "a/b" looks
// for Resources/a/b.png, then .jpg. It calls Read directly, so each call builds a new object
// outside the cache, and a template's exception reaches the caller.
std::shared_ptr<Asset> AssetStore::LoadResourceKind(AssetKind kind, std::string_view name) {
  if (root_.empty() || !IsSafePath(name)) return nullptr;
  static const char* const kTemplate[] = {".prefab", nullptr};
  static const char* const kArt[] = {".png", ".jpg", nullptr};
  static const char* const kSound[] = {".mp3", ".wav", ".ogg", nullptr};
  static const char* const kText[] = {".txt", ".json", ".csv", nullptr};
  const char* const* exts = kText;
  switch (kind) {
    case AssetKind::Template: exts = kTemplate; break;
    case AssetKind::Sprite:
    case AssetKind::Texture2D: exts = kArt; break;
    case AssetKind::AudioClip: exts = kSound; break;
    case AssetKind::TextAsset: exts = kText; break;
  }
  for (; *exts; ++exts) {
    std::string rel = "Resources/" + std::string(name) + *exts;
    if (RealFile(rel)) return Read(kind, rel);
  }
  return nullptr;
}

void AssetStore::ReleaseUnused() {
  ++release_count_;
  // Raised before the sweep and even if nothing goes, which costs later requests one map lookup at
  // most.
  ++cache_epoch_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.use_count() == 1) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

// A load requested in frame 10 is kept by that frame's pass and completes in frame 11. Loads come
// before package operations, so a load completing in the frame an initialisation fails still sees
// the earlier package state.
void AssetStore::AfterUpdate() {
  const int64_t now = Time::frameCount();
  if (!pending_.empty()) {
    // Requests of this frame wait for the next one.
    completing_.clear();
    // Compacts in place: due requests move out, the others slide down, and both groups keep their
    // request order.
    size_t keep = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i]->requestFrame < now) {
        completing_.push_back(std::move(pending_[i]));
      } else {
        pending_[keep++] = std::move(pending_[i]);
      }
    }
    pending_.resize(keep);
    // Callbacks may start loads (they go to pending_) or reset the store (completing_ empties).
    for (size_t i = 0; i < completing_.size(); ++i) {
      // An own reference, since a callback may reset the store and empty completing_ while this
      // request is still in use.
      std::shared_ptr<detail::LoadState> st = completing_[i];
      if (st->known->safe) {
        st->asset = LoadSafe(st->kind, *st->path, nullptr, st->known);
      } else {
        st->asset = LoadNow(st->kind, *st->path);  // rejected, with its warning
      }
      // Set before the waiters run, so a callback that calls OnComplete on the same handle is
      // served at once instead of joining a list that is no longer read.
      st->done = true;
      auto waiters = std::move(st->waiters);
      st->waiters.clear();
      for (auto& w : waiters) {
        // An entry without a callback is an awaiting coroutine; it is resumed outside the try
        // block below.
        if (!w.callback) {
          detail::ResumeWaiter(w.coroutine);
          continue;
        }
        try {
          w.callback();
        } catch (const std::exception& e) {
          Application::ReportException("asset load completion", e);
        }
      }
    }
    completing_.clear();
  }
  if (!operations_.empty()) {
    stepping_.clear();
    // Works on a copy of the list: operations started by a callback join operations_ and are first
    // stepped in a later frame.
    for (auto& op : operations_) stepping_.push_back(op);
    for (size_t i = 0; i < stepping_.size(); ++i) {
      std::shared_ptr<PackageOperation> held = stepping_[i];  // a callback may reset the store
      PackageOperation& op = *held;
      if (op.isDone() || op.lastFrame_ >= now) continue;
      op.lastFrame_ = now;
      // One stage per frame: {0.5, 1.0} shows 0.5 in the first frame after the start and finishes
      // in the second, while {1.0} finishes in the first.
      if (op.nextStage_ < op.stages_.size()) op.progress_ = op.stages_[op.nextStage_++];
      if (op.nextStage_ >= op.stages_.size()) Finish(op);
    }
    stepping_.clear();
    // Done only after the callbacks, and by state rather than position, so operations they added
    // are kept.
    operations_.erase(std::remove_if(operations_.begin(), operations_.end(), [](auto& op) { return op->isDone(); }),
                      operations_.end());
  }
}

void AssetStore::StartOperation(const std::shared_ptr<PackageOperation>& op, std::vector<float> stages,
                                OperationStatus finalStatus, std::string finalError) {
  op->status_ = OperationStatus::Processing;
  op->progress_ = 0;
  op->stages_ = std::move(stages);
  op->nextStage_ = 0;
  // Marks the current frame as already stepped, so an operation does not advance in the frame that
  // started it.
  op->lastFrame_ = Time::frameCount();
  op->finalStatus_ = finalStatus;
  op->finalError_ = std::move(finalError);
  operations_.push_back(op);
}

// The result is set first, then onFinish_ updates the store, then the callbacks run. A callback on
// initialisation can therefore request the version at once, because the package is already Ready.
void AssetStore::Finish(PackageOperation& op) {
  op.progress_ = 1.0f;
  op.status_ = op.finalStatus_;
  op.error_ = op.finalError_;
  if (op.onFinish_) {
    auto fn = std::move(op.onFinish_);
    op.onFinish_ = nullptr;
    fn();
  }
  RunCallbacks(op.callbacks_, "package operation completion");
}

// Only Offline mode with an Assets/HotUpdate folder under the root can succeed. A failure is not
// thrown but delivered through the operation one frame later. Until the operation finishes the
// state is Initialising, and loads still work, since LoadSafe refuses them only in Failed.
std::shared_ptr<InitOperation> AssetStore::InitializePackage(std::string packageName, PlayMode mode,
                                                              BuildPipeline /*pipeline*/) {
  auto op = std::make_shared<InitOperation>();
  package_name_ = std::move(packageName);
  std::string error;
  if (mode == PlayMode::Offline) {
    std::error_code ec;
    if (root_.empty()) {
      error = "package " + package_name_ + ": no asset root is set";
    } else if (!fs::is_directory(root_ / "Assets/HotUpdate", ec)) {
      error = "package " + package_name_ + ": " + root_.string() + " holds no Assets/HotUpdate folder";
    }
  } else if (mode == PlayMode::EditorSimulate) {
    error = "play mode EditorSimulate needs the authoring editor's simulated build (BuiltinBuildPipeline), which "
            "this build does not have";
  } else {
    error = std::string("play mode ") + ToString(mode) + " needs a remote asset host, which this build does not have";
  }
  const bool ok = error.empty();
  package_state_ = PackageState::Initialising;
  // The state changes when the operation finishes, not here, so RequestPackageVersion fails if
  // called before that.
  op->onFinish_ = [this, ok] { package_state_ = ok ? PackageState::Ready : PackageState::Failed; };
  if (ok) {
    StartOperation(op, {0.5f, 1.0f}, OperationStatus::Succeeded, {});
  } else {
    StartOperation(op, {1.0f}, OperationStatus::Failed, std::move(error));
  }
  return op;
}

std::shared_ptr<PackageVersionOperation> AssetStore::RequestPackageVersion() {
  auto op = std::make_shared<PackageVersionOperation>();
  if (package_state_ != PackageState::Ready) {
    StartOperation(op, {1.0f}, OperationStatus::Failed, "package " + package_name_ + " is not initialised");
    return op;
  }
  std::string text;
  op->version_ = "1.0.0";
  // White space is trimmed from both ends, so " 2.1" with a newline gives "2.1". A missing or
  // blank file leaves "1.0.0". The operation carries the version from the start, ahead of its
  // success.
  if (ReadFile(root_ / "Assets/HotUpdate/version.txt", text)) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t b = 0;
    while (b < text.size() && isSpace(static_cast<unsigned char>(text[b]))) ++b;
    if (b < text.size()) op->version_ = text.substr(b);
  }
  StartOperation(op, {1.0f}, OperationStatus::Succeeded, {});
  return op;
}

std::shared_ptr<PackageOperation> AssetStore::UpdatePackageManifest(std::string version) {
  auto op = std::make_shared<PackageOperation>();
  // The state is checked at the call, while the version is stored only once the operation
  // succeeds; until then manifest_version_ keeps its old value.
  if (package_state_ != PackageState::Ready) {
    StartOperation(op, {1.0f}, OperationStatus::Failed, "package " + package_name_ + " is not initialised");
  } else if (version.empty()) {
    StartOperation(op, {1.0f}, OperationStatus::Failed, "no package version to update the manifest to");
  } else {
    op->onFinish_ = [this, v = std::move(version)] { manifest_version_ = v; };
    StartOperation(op, {1.0f}, OperationStatus::Succeeded, {});
  }
  return op;
}

std::shared_ptr<PackageOperation> AssetStore::ReleaseUnusedAsync() {
  auto op = std::make_shared<PackageOperation>();
  // The sweep runs when the operation finishes, so assets whose last outside reference goes before
  // then are released too.
  op->onFinish_ = [this] { ReleaseUnused(); };
  StartOperation(op, {1.0f}, OperationStatus::Succeeded, {});
  return op;
}

}  // namespace eng
