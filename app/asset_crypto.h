#pragma once
// The parts of the bundle loaders that stand apart from the asset service: the bundle
// configuration and its run-time records, the AES helper for protected files and texts, the
// CRC-32 utility, and the decryption helpers for bundle files (an offset reader and an XOR stream).
// Nothing here runs loaded bytes: decrypted data is only handed back to the caller.
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset.h"

namespace game {

// Cipher parameters of the AES helper. Fixed values built into the program; tests may change them.
struct AssetCryptoSettings {
  static inline std::string keyValue = "IdleParkAES#HotUpdate@2024!Key32";  // 32 characters
  static inline std::string ivBase64 = "ZH4iXLOau8S95N01Ra/z+Q==";            // 16 bytes
  static inline std::string saltBase64 = "tp4OmN1nwgtPTwzGg8RlnA==";          // 16 bytes
  static inline int kdfIterations = 1000;
  static void Reset();
};

// AES for protected files (AES-256-CBC, PKCS#7, the settings' IV; the key is PBKDF2-HMAC-SHA256 of
// the password and the settings' salt) and for short texts (AES-ECB under the key's own bytes).
class AESHelper {
 public:
  static constexpr std::string_view AES_HEAD = "AESEncrypt";  // the header of a protected file

  // Throw std::invalid_argument for an empty input ("明文不得为空" / "密文不得为空", checked first)
  // or an empty password ("密钥不得为空"); eng::crypto::CryptoError when the cipher fails (a wrong
  // password usually fails the padding check of AESDecrypt).
  static std::vector<uint8_t> AESEncrypt(const std::vector<uint8_t>& bytes, std::string_view password);
  static std::vector<uint8_t> AESDecrypt(const std::vector<uint8_t>& bytes, std::string_view password);

  // Protect / unprotect a file in place: AES_HEAD followed by the ciphertext of the former content.
  // A missing file, an already protected file (encrypt) or an unprotected one (decrypt) is left
  // alone. Errors are logged, and then the file is as it was: the new content is written to a
  // temporary file beside it that replaces the file only when complete.
  static void AESFileEncrypt(const std::filesystem::path& path, std::string_view password);
  static void AESFileDecrypt(const std::filesystem::path& path, std::string_view password);

  // The decryption of a protected file's bytes after its first 10 (not checked). Throws when the
  // file cannot be read, and passes on the errors of AESDecrypt.
  static std::vector<uint8_t> AESFileByteDecrypt(const std::filesystem::path& path, std::string_view password);

  // The whole content of a local file; none when it cannot be read.
  static std::optional<std::vector<uint8_t>> GetData(const std::filesystem::path& path);

  // Text forms: AES-ECB/PKCS#7 under the key's UTF-8 bytes (16, 24 or 32 of them), Base64 outside.
  // Errors are logged ("加密出错：" / "解密出错：" + the error) and yield none.
  static std::optional<std::string> Encrypt(std::string_view text, std::string_view key);
  static std::optional<std::string> Decipher(std::string_view base64Text, std::string_view key);
  // Byte form of Decipher: raw ciphertext in, plain bytes out (no Base64).
  static std::optional<std::vector<uint8_t>> Decipher(const std::vector<uint8_t>& cipher, std::string_view key);
};

class AssetUtility {
 public:
  // The CRC-32 of the stream's remaining bytes as 8 lower-case hex digits, most significant first.
  static std::string GetCRC32Hash(std::istream& input);
  // The CRC-32 of IEEE 802.3 / zlib of the stream's remaining bytes, big-endian.
  static std::array<uint8_t, 4> CRC32(std::istream& input);
  // Throws std::runtime_error("Not supported on Big Endian processors") for a big-endian order.
  static void RequireLittleEndian(std::endian order = std::endian::native);
};

// ---- Bundle configuration ("hotupdate.json"): JSON keys are the field names.

inline constexpr std::string_view kBundleConfigName = "hotupdate";
inline constexpr std::string_view kBundleConfigExtension = ".json";

struct BundleInfo {
  std::string bundleName;
  std::string crcInfo;     // the bundle file's checksum as text
  int32_t bundleSize = 0;  // the bundle file's size in bytes
  std::vector<std::string> assets;
  bool operator==(const BundleInfo&) const = default;
};

struct AssetInfo {
  std::string assetPath;                  // project path, the load key
  std::string bundleName;                 // the bundle that holds the asset
  std::vector<std::string> dependencies;  // bundles to load before it
  bool operator==(const AssetInfo&) const = default;
};

struct ModuleABConfig {
  std::string version;
  std::string platformType;
  std::map<std::string, BundleInfo> bundleDic;
  std::vector<AssetInfo> assetArray;

  ModuleABConfig() = default;
  explicit ModuleABConfig(size_t assetCount) : assetArray(assetCount) {}
  void AddBundle(const std::string& name, BundleInfo info) { bundleDic[name] = std::move(info); }
  // Sets an element of the asset array; an index past its end throws std::out_of_range.
  void AddAsset(size_t index, AssetInfo info) { assetArray.at(index) = std::move(info); }
  bool operator==(const ModuleABConfig&) const = default;
};

// JSON mapping. A missing (or null) key keeps the default; a value of the wrong type throws.
void to_json(nlohmann::json& j, const BundleInfo& v);
void from_json(const nlohmann::json& j, BundleInfo& v);
void to_json(nlohmann::json& j, const AssetInfo& v);
void from_json(const nlohmann::json& j, AssetInfo& v);
void to_json(nlohmann::json& j, const ModuleABConfig& v);
void from_json(const nlohmann::json& j, ModuleABConfig& v);

// Maps a configuration file's bytes, always skipping the first 3 (the byte-order mark). Invalid
// JSON or a mismatched value: none, with the error's message logged.
std::optional<ModuleABConfig> ParseBundleConfig(std::string_view fileBytes);

// ---- Run-time records built from a configuration.

struct BundleRef {
  BundleInfo bundleInfo;
  std::shared_ptr<void> bundle;  // the opened bundle; none until opened
};

struct AssetRef {
  AssetInfo assetInfo;
  std::shared_ptr<BundleRef> bundleRef;                  // its own bundle
  std::vector<std::shared_ptr<BundleRef>> dependencies;  // in the configuration's order
  std::shared_ptr<eng::Asset> asset;                     // none until loaded
};

using AssetRefMap = std::map<std::string, std::shared_ptr<AssetRef>>;
using BundleRefMap = std::map<std::string, std::shared_ptr<BundleRef>>;

struct BundleConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Adds a BundleRef for every configured bundle not yet in nameToBundleRef, then one AssetRef per
// asset, in order. Throws BundleConfigError for an asset path given twice (also against records
// already in the map) or a bundle name the bundles do not know; records added before stay.
void BuildRecords(const ModuleABConfig& config, AssetRefMap& pathToAssetsRef, BundleRefMap& nameToBundleRef);

// ---- Decryption helpers for the asset-bundle manager.

struct NotImplementedError : std::logic_error {
  using std::logic_error::logic_error;
};

// A file stream whose reads come out XORed with KEY, byte by byte.
class BundleStream {
 public:
  static constexpr uint8_t KEY = 0x5A;
  explicit BundleStream(const std::filesystem::path& path);
  bool IsOpen() const { return file_.is_open(); }
  // Reads up to destination.size() bytes, XORs each byte read with KEY, returns the count read.
  size_t Read(std::span<uint8_t> destination);
  bool Seek(uint64_t position);
  uint64_t Length();

 private:
  std::ifstream file_;
};

struct DecryptFileInfo {
  std::string bundleName;
  std::filesystem::path fileLoadPath;
  uint32_t fileLoadCRC = 0;  // CRC-32 expected of the bundle bytes; 0 skips the check
};

struct DecryptResult {
  std::optional<std::vector<uint8_t>> bundle;  // the bundle's bytes; none when it cannot be opened
  std::shared_ptr<BundleStream> managedStream;  // a stream the manager must keep open; never set here
};

// Opens bundle files that carry a fixed-size prefix: the bytes after the first `offset` ones.
class FileOffsetDecryption {
 public:
  static constexpr uint64_t kBundleOffset = 32;
  static constexpr uint64_t kPackageLoaderOffset = 35;  // the package loader's bundles

  explicit FileOffsetDecryption(uint64_t offset = kBundleOffset) : offset_(offset) {}
  uint64_t offset() const { return offset_; }

  // A missing file, one no longer than the prefix, or a CRC mismatch: no bundle, with a log line.
  DecryptResult LoadAssetBundle(const DecryptFileInfo& info) const;
  // The same; a local file has nothing to wait for, so the result is complete on return.
  DecryptResult LoadAssetBundleAsync(const DecryptFileInfo& info) const { return LoadAssetBundle(info); }
  // Not offered: throw NotImplementedError.
  std::vector<uint8_t> ReadFileData(const DecryptFileInfo& info) const;
  std::string ReadFileText(const DecryptFileInfo& info) const;

 private:
  uint64_t offset_;
};

}  // namespace game
