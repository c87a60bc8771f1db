/*
 * Encrypts and decrypts files and texts, computes checksums, and turns the bundle configuration
 * into the linked records the loaders work on. Configuration bytes pass through ParseBundleConfig,
 * whose from_json functions fill plain structs, and BuildRecords then replaces bundle names by
 * shared pointers. The byte-level AES calls throw, while the in-place file calls and the text
 * calls catch standard exceptions, log them and carry on. The password-based calls derive their
 * key anew through FileKey from the current AssetCryptoSettings, so data can be read back only
 * under the settings it was written with. The last part reads bundle files that are XORed or carry
 * a prefix.
 */
#include "app/asset_crypto.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/crypto.h"
#include "engine/log.h"

namespace game {

namespace crypto = eng::crypto;
namespace fs = std::filesystem;

// These values repeat the initialisers in the header and must stay equal to them, or a reset would
// leave files written under the defaults unreadable.
void AssetCryptoSettings::Reset() {
  keyValue = "IdleParkAES#HotUpdate@2024!Key32";
  ivBase64 = "ZH4iXLOau8S95N01Ra/z+Q==";
  saltBase64 = "tp4OmN1nwgtPTwzGg8RlnA==";
  kdfIterations = 1000;
}

namespace {

std::string_view View(const std::vector<uint8_t>& b) {
  // The view borrows the vector's memory, so the vector must outlive it. The length is carried
  // along, so zero bytes in binary data do not end it early.
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}
std::vector<uint8_t> ToBytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string SettingBytes(const std::string& base64, const char* what) {
  // Only the encoding is checked here; a decoded value of the wrong length is passed on to the
  // cipher or key derivation.
  auto bytes = crypto::Base64Decode(base64);
  if (!bytes) throw crypto::CryptoError(std::string("the ") + what + " setting is not Base64");
  return *bytes;
}

// Clears the derived key on every way out.
struct FileKey {
  std::string key;
  std::string iv;
  // The salt and IV are decoded before the key is derived. A destructor does not run when its
  // constructor throws, so the key comes last, with nothing after it that could throw and skip the
  // clearing.
  explicit FileKey(std::string_view password) {
    std::string salt = SettingBytes(AssetCryptoSettings::saltBase64, "salt");
    iv = SettingBytes(AssetCryptoSettings::ivBase64, "IV");
    key = crypto::Pbkdf2HmacSha256(password, salt, AssetCryptoSettings::kdfIterations, 32);
  }
  ~FileKey() { crypto::SecureClear(key); }
  // A copy would be a second holder of the key, so copying is ruled out.
  FileKey(const FileKey&) = delete;
  FileKey& operator=(const FileKey&) = delete;
};

// The file's content, opened as the in-place functions need it: readable and writable.
std::string ReadForUpdate(const fs::path& path) {
  // Asking for write access makes a read-only file fail here, before any work; the later rename
  // may not need that permission. This mode neither creates a missing file nor truncates an
  // existing one.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + path.string() + " for reading and writing");
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Replaces the file's content in one step: a complete temporary file beside it is renamed over it,
// so a failure part-way leaves the old content.
void ReplaceContent(const fs::path& file, std::string_view head, std::string_view body) {
  // Renaming over a link would replace the link itself with a regular file.
  const fs::path path = fs::is_symlink(file) ? fs::canonical(file) : file;  // replace the target, keep the link
  fs::path tmp = path;
  // The temporary name extends the target's own path, which keeps both in one directory, as a
  // one-step rename needs. The GUID keeps two writers from sharing a temporary file.
  tmp += ".tmp-" + crypto::NewGuidV4();
  try {
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot create " + tmp.string());
      out.write(head.data(), static_cast<std::streamsize>(head.size()));
      out.write(body.data(), static_cast<std::streamsize>(body.size()));
      // Buffered data may fail only when flushed, so the stream is closed before the last check;
      // otherwise a full disk could go unnoticed and an incomplete file be renamed into place.
      out.close();
      if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    // The new file would otherwise get default permissions. They are copied before the rename, so
    // the target never appears with the wrong ones.
    fs::permissions(tmp, fs::status(path).permissions());
    fs::rename(tmp, path);
  } catch (...) {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing and hiding the original error.
    fs::remove(tmp, ignored);
    throw;
  }
}

void CheckInput(const std::vector<uint8_t>& bytes, std::string_view password, const char* emptyInputMessage) {
  if (bytes.empty()) throw std::invalid_argument(emptyInputMessage);
  if (password.empty()) throw std::invalid_argument("密钥不得为空");
}

}  // namespace

// ---- AESHelper

std::vector<uint8_t> AESHelper::AESEncrypt(const std::vector<uint8_t>& bytes, std::string_view password) {
  CheckInput(bytes, password, "明文不得为空");
  FileKey k(password);
  // PKCS#7 always pads, so 20 bytes become 32 and 32 bytes become 48.
  return ToBytes(crypto::Aes256CbcEncrypt(View(bytes), k.key, k.iv));
}

std::vector<uint8_t> AESHelper::AESDecrypt(const std::vector<uint8_t>& bytes, std::string_view password) {
  CheckInput(bytes, password, "密文不得为空");
  FileKey k(password);
  return ToBytes(crypto::Aes256CbcDecrypt(View(bytes), k.key, k.iv));
}

void AESHelper::AESFileEncrypt(const fs::path& path, std::string_view password) {
  try {
    // A missing file returns without a log line, unlike one that exists but cannot be opened.
    if (!fs::exists(path)) return;
    const std::string content = ReadForUpdate(path);
    // Without this test a second call would encrypt the ciphertext again and one decryption would
    // no longer restore the file. Content shorter than the header compares as unequal and goes on
    // to be encrypted.
    if (content.compare(0, AES_HEAD.size(), AES_HEAD) == 0) return;  // already protected
    // An empty file is rejected by AESEncrypt, so it ends in the log and stays empty.
    std::vector<uint8_t> cipher = AESEncrypt(ToBytes(content), password);
    ReplaceContent(path, AES_HEAD, View(cipher));
  } catch (const std::exception& e) {
    eng::Log::Error("AESFileEncrypt " + path.string() + ": " + e.what());
  }
}

void AESHelper::AESFileDecrypt(const fs::path& path, std::string_view password) {
  try {
    if (!fs::exists(path)) return;
    const std::string content = ReadForUpdate(path);
    if (content.compare(0, AES_HEAD.size(), AES_HEAD) != 0) return;
    // The 10 header bytes are not part of the ciphertext. A file holding nothing but the header
    // gives an empty input, which AESDecrypt rejects, and the file stays unchanged.
    std::vector<uint8_t> plain = AESDecrypt(ToBytes(std::string_view(content).substr(AES_HEAD.size())), password);
    ReplaceContent(path, {}, View(plain));
  } catch (const std::exception& e) {
    eng::Log::Error("AESFileDecrypt " + path.string() + ": " + e.what());
  }
}

std::vector<uint8_t> AESHelper::AESFileByteDecrypt(const fs::path& path, std::string_view password) {
  auto data = GetData(path);
  if (!data) throw std::runtime_error("cannot read " + path.string());
  // The min keeps the start iterator inside a file shorter than the header. A 6-byte file leaves
  // nothing to decrypt, so AESDecrypt throws its empty-input error.
  size_t skip = std::min(data->size(), AES_HEAD.size());
  return AESDecrypt(std::vector<uint8_t>(data->begin() + static_cast<std::ptrdiff_t>(skip), data->end()), password);
}

std::optional<std::vector<uint8_t>> AESHelper::GetData(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function. An empty file gives an empty vector, which callers can tell apart from
  // none.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> AESHelper::Encrypt(std::string_view text, std::string_view key) {
  try {
    // The key's own bytes go to the cipher with no derivation, so a key of unsupported length ends
    // in the catch below.
    return crypto::Base64Encode(crypto::AesEcbEncrypt(text, key));
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("加密出错：") + e.what());
    return std::nullopt;
  }
}

std::optional<std::string> AESHelper::Decipher(std::string_view base64Text, std::string_view key) {
  try {
    auto cipher = crypto::Base64Decode(base64Text);
    // Turning bad Base64 into an exception sends it through the same log line as a cipher failure.
    if (!cipher) throw crypto::CryptoError("the text is not Base64");
    return crypto::AesEcbDecrypt(*cipher, key);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("解密出错：") + e.what());
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> AESHelper::Decipher(const std::vector<uint8_t>& cipher, std::string_view key) {
  try {
    return ToBytes(crypto::AesEcbDecrypt(View(cipher), key));
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("解密出错：") + e.what());
    return std::nullopt;
  }
}

// ---- AssetUtility

void AssetUtility::RequireLittleEndian(std::endian order) {
  if (order == std::endian::big) throw std::runtime_error("Not supported on Big Endian processors");
}

std::array<uint8_t, 4> AssetUtility::CRC32(std::istream& input) {
  RequireLittleEndian();
  uint32_t crc = 0;
  char buf[16 * 1024];
  // The last block is usually short, which makes read fail while gcount is still above zero;
  // without the second test those bytes would be left out. Passing the running crc back in makes
  // the result independent of the block size.
  while (input.read(buf, sizeof buf) || input.gcount() > 0)
    crc = crypto::Crc32(std::string_view(buf, static_cast<size_t>(input.gcount())), crc);
  // Shifting puts the most significant byte first: the text "123456789" has CRC CBF43926 and gives
  // CB, F4, 39, 26.
  return {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
          static_cast<uint8_t>(crc)};
}

std::string AssetUtility::GetCRC32Hash(std::istream& input) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : CRC32(input)) {
    // The high half of each byte goes first and leading zeros are kept, so 0x0A becomes "0a" and
    // the text always has 8 digits.
    s += kDigits[b >> 4];
    s += kDigits[b & 0xF];
  }
  return s;
}

// ---- Bundle configuration

namespace {
template <class T>
void Field(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  // A missing or null key returns before the output is touched, so the struct's default survives.
  if (it == j.end() || it->is_null()) return;
  it->get_to(out);
}

// Overload resolution prefers this over the template for int32_t, so bundleSize gets a range check
// in place of a silent narrowing. A value such as 3.0 is rejected as well, since JSON holds it as
// a floating-point number.
void Field(const nlohmann::json& j, const char* key, int32_t& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_number_integer()) throw std::runtime_error(std::string(key) + " is not an integer");
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Large unsigned values must be caught before the signed conversion: 18446744073709551615 would
  // turn into -1 and pass the range test.
  bool tooBig = it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(kMax);
  int64_t v = tooBig ? 0 : it->get<int64_t>();
  if (tooBig || v < kMin || v > kMax) throw std::runtime_error(std::string(key) + " is out of range");
  out = static_cast<int32_t>(v);
}

void RequireObject(const nlohmann::json& j, const char* what) {
  // Gives a clear message when an array or a plain value stands where an object is expected.
  if (!j.is_object()) throw std::runtime_error(std::string(what) + " is not a JSON object");
}
}  // namespace

void to_json(nlohmann::json& j, const BundleInfo& v) {
  // Each inner pair starts with a string, which makes the library build an object and not an
  // array. The keys must match those read in from_json.
  j = {{"bundleName", v.bundleName}, {"crcInfo", v.crcInfo}, {"bundleSize", v.bundleSize}, {"assets", v.assets}};
}
void from_json(const nlohmann::json& j, BundleInfo& v) {
  RequireObject(j, "a BundleInfo");
  Field(j, "bundleName", v.bundleName);
  Field(j, "crcInfo", v.crcInfo);
  Field(j, "bundleSize", v.bundleSize);
  Field(j, "assets", v.assets);
}

void to_json(nlohmann::json& j, const AssetInfo& v) {
  j = {{"assetPath", v.assetPath}, {"bundleName", v.bundleName}, {"dependencies", v.dependencies}};
}
void from_json(const nlohmann::json& j, AssetInfo& v) {
  RequireObject(j, "an AssetInfo");
  Field(j, "assetPath", v.assetPath);
  Field(j, "bundleName", v.bundleName);
  Field(j, "dependencies", v.dependencies);
}

void to_json(nlohmann::json& j, const ModuleABConfig& v) {
  j = {{"version", v.version},
       {"platformType", v.platformType},
       {"bundleDic", v.bundleDic},
       {"assetArray", v.assetArray}};
}
void from_json(const nlohmann::json& j, ModuleABConfig& v) {
  RequireObject(j, "the bundle configuration");
  Field(j, "version", v.version);
  Field(j, "platformType", v.platformType);
  // Each map value and array element goes through its own from_json, so one bad entry makes the
  // whole configuration fail.
  Field(j, "bundleDic", v.bundleDic);
  Field(j, "assetArray", v.assetArray);
}

std::optional<ModuleABConfig> ParseBundleConfig(std::string_view fileBytes) {
  // The min keeps substr within range: input of 3 bytes or fewer leaves an empty text, which the
  // parser rejects, so the result is none.
  std::string_view text = fileBytes.substr(std::min<size_t>(3, fileBytes.size()));
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    return j.get<ModuleABConfig>();
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
    return std::nullopt;
  }
}

// ---- Run-time records

void BuildRecords(const ModuleABConfig& config, AssetRefMap& pathToAssetsRef, BundleRefMap& nameToBundleRef) {
  // A bundle already known keeps its record, and with it any opened bytes and the pointers other
  // assets hold to it. Bundles are added before assets because the lookup below depends on them.
  for (const auto& [name, info] : config.bundleDic)
    if (!nameToBundleRef.contains(name)) nameToBundleRef.emplace(name, std::make_shared<BundleRef>(BundleRef{info, {}}));

  // Looks up the map key of bundleDic, not the bundleName inside the entry, and returns the shared
  // record. Opening a bundle through one asset thus opens it for all that use it.
  auto bundle = [&](const std::string& name, const std::string& assetPath) {
    auto it = nameToBundleRef.find(name);
    if (it == nameToBundleRef.end())
      throw BundleConfigError("asset " + assetPath + " names an unknown bundle: " + name);
    return it->second;
  };
  for (const AssetInfo& info : config.assetArray) {
    auto ref = std::make_shared<AssetRef>();
    ref->assetInfo = info;
    ref->bundleRef = bundle(info.bundleName, info.assetPath);
    ref->dependencies.reserve(info.dependencies.size());
    for (const std::string& dep : info.dependencies) ref->dependencies.push_back(bundle(dep, info.assetPath));
    // emplace leaves an existing record in place and reports it through second, so a repeated path
    // never overwrites the earlier asset.
    if (!pathToAssetsRef.emplace(info.assetPath, std::move(ref)).second)
      throw BundleConfigError("asset path given twice: " + info.assetPath);
  }
}

// ---- Decryption helpers

BundleStream::BundleStream(const fs::path& path) : file_(path, std::ios::binary) {}

size_t BundleStream::Read(std::span<uint8_t> destination) {
  if (!file_.is_open() || destination.empty()) return 0;
  file_.read(reinterpret_cast<char*>(destination.data()), static_cast<std::streamsize>(destination.size()));
  // Only the bytes actually read are decoded and counted. Reading a 100-byte file through a
  // 64-byte span returns 64, then 36, then 0.
  auto n = static_cast<size_t>(file_.gcount());
  if (file_.eof()) file_.clear();  // a short read at the end leaves the stream usable for Seek
  // The same key byte applies at every position, so a read after Seek needs no adjustment. A
  // stored 0x41 comes out as 0x1B.
  for (size_t i = 0; i < n; ++i) destination[i] ^= KEY;
  return n;
}

bool BundleStream::Seek(uint64_t position) {
  if (!file_.is_open()) return false;
  // A stream in a failed state ignores seekg, so earlier errors are cleared first.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(position));
  return static_cast<bool>(file_);
}

uint64_t BundleStream::Length() {
  if (!file_.is_open()) return 0;
  // The read position is saved and restored, so asking for the length does not disturb reading in
  // progress.
  auto here = file_.tellg();
  file_.seekg(0, std::ios::end);
  auto end = file_.tellg();
  file_.seekg(here);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

DecryptResult FileOffsetDecryption::LoadAssetBundle(const DecryptFileInfo& info) const {
  DecryptResult result;
  // Opening at the end lets tellg give the file size.
  std::ifstream in(info.fileLoadPath, std::ios::binary | std::ios::ate);
  if (!in) {
    eng::Log::Error("cannot open bundle file " + info.fileLoadPath.string());
    return result;
  }
  auto size = static_cast<uint64_t>(in.tellg());
  // This must come before the subtraction, which would wrap around for a shorter file. With the
  // default offset of 32, a 40-byte file yields 8 bytes and a 32-byte one is refused.
  if (size <= offset_) {
    eng::Log::Error("bundle file " + info.fileLoadPath.string() + " has no data after its " +
                    std::to_string(offset_) + "-byte prefix");
    return result;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size - offset_));
  in.seekg(static_cast<std::streamoff>(offset_));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read is refused as a whole, so a caller never gets a partly filled bundle.
  if (static_cast<size_t>(in.gcount()) != bytes.size()) {
    eng::Log::Error("cannot read bundle file " + info.fileLoadPath.string());
    return result;
  }
  if (info.fileLoadCRC != 0) {
    // The checksum covers only the bytes after the prefix, so the expected value must be computed
    // without it.
    uint32_t crc = crypto::Crc32(View(bytes));
    if (crc != info.fileLoadCRC) {
      eng::Log::Error("bundle " + info.bundleName + " fails its CRC check");
      return result;
    }
  }
  // The bundle is set only after every check has passed; the earlier returns leave it empty.
  result.bundle = std::move(bytes);
  return result;
}

std::vector<uint8_t> FileOffsetDecryption::ReadFileData(const DecryptFileInfo&) const {
  throw NotImplementedError("FileOffsetDecryption::ReadFileData is not implemented");
}

std::string FileOffsetDecryption::ReadFileText(const DecryptFileInfo&) const {
  throw NotImplementedError("FileOffsetDecryption::ReadFileText is not implemented");
}

}  // namespace game
