/*
 * Exercises the asset protection helpers with real files and fixed vectors: password-based AES for
 * bytes and files, raw-key AES for text, CRC-32, bundle configuration parsing, record building and
 * two ways of reading protected bundles. The tests share one fixture that supplies an empty
 * temporary directory, default AssetCryptoSettings and a running log capture. Several tests check
 * the log as well as the result, because the helpers that return nothing or an empty optional
 * report their failures there. Configuration goes from JSON through ParseBundleConfig into a
 * ModuleABConfig, which BuildRecords turns into asset and bundle records joined by shared
 * pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/asset_crypto.h"
#include "engine/crypto.h"
#include "engine/engine.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }
std::string S(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }
// Writes the high four bits first, then the low four: 0x96 gives '9' and '6', so n bytes become 2n
// lowercase digits.
std::string Hex(const std::vector<uint8_t>& b) {
  static constexpr char d[] = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 0xF];
  }
  return s;
}

// The settings, the log and the engine are process-wide state, so the fixture resets them around a
// test. TearDown also runs after a failed assertion, which keeps a changed salt or iteration count
// from reaching the next test.
class AssetCryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    AssetCryptoSettings::Reset();
    eng::Log::StartCapture();
    // A fresh GUID in the name keeps parallel or aborted runs out of this directory; the exact
    // counts from FilesInDir rely on that.
    dir = fs::temp_directory_path() / ("asset_crypto_" + eng::crypto::NewGuidV4());
    fs::create_directories(dir);
  }
  void TearDown() override {
    eng::Log::StopCapture();
    AssetCryptoSettings::Reset();
    fs::remove_all(dir);
    eng::ResetEngine();
  }
  fs::path Write(const std::string& name, std::string_view content) {
    fs::path p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file is closed before the path is returned. Binary mode prevents newline translation,
    // which would alter ciphertext on Windows.
    std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
  }
  // Gives an empty string for a file that can't be opened as well as for an empty one, so a test
  // that cares about the difference must check existence itself.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Counts direct entries without descending into them; a symbolic link counts as an entry too.
  size_t FilesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
  // Bytes of every value, NULs included, over several blocks.
  static std::string Sample() {
    std::string s;
    // 37 is odd, so i * 37 % 256 runs through all 256 values before it repeats; i = 7 is the first
    // to wrap, giving 3. The 1000 bytes are 62 AES blocks plus 8 bytes, so the last block needs
    // padding.
    for (int i = 0; i < 1000; ++i) s += static_cast<char>(i * 37 % 256);
    return s;
  }
  fs::path dir;
};

TEST_F(AssetCryptoTest, SettingsHoldThePasswordIvAndSalt) {
  EXPECT_EQ(AssetCryptoSettings::keyValue.size(), 32u);
  // Sixteen bytes are one AES block, the IV size CBC needs. In Base64 they take six groups of four
  // characters, the last ending in two equals signs, hence 24.
  for (const std::string* b64 : {&AssetCryptoSettings::ivBase64, &AssetCryptoSettings::saltBase64}) {
    EXPECT_EQ(b64->size(), 24u);
    auto bytes = eng::crypto::Base64Decode(*b64);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 16u);
  }
  // Both values are spoiled first, so the checks after Reset can't pass merely because nothing had
  // changed.
  AssetCryptoSettings::keyValue = "x";
  AssetCryptoSettings::kdfIterations = 1;
  AssetCryptoSettings::Reset();
  EXPECT_EQ(AssetCryptoSettings::keyValue, "IdleParkAES#HotUpdate@2024!Key32");
  EXPECT_EQ(AssetCryptoSettings::kdfIterations, 1000);
}

// Computed independently with `openssl kdf ... PBKDF2` (SHA-256, the settings' salt, 1000 rounds)
// and `openssl enc -aes-256-cbc -K <key> -iv <settings' IV>`.
TEST_F(AssetCryptoTest, AesMatchesTheOpenSslToolUnderTheSettings) {
  // The 11 input bytes are padded to one 16-byte block, hence 32 hex digits. The fixed result
  // catches a changed key derivation or mode, which a round trip alone would hide.
  auto cipher = AESHelper::AESEncrypt(B("hello, park"), AssetCryptoSettings::keyValue);
  EXPECT_EQ(Hex(cipher), "96c14648384859e7690f73c75d3d1e67");
  EXPECT_EQ(S(AESHelper::AESDecrypt(cipher, AssetCryptoSettings::keyValue)), "hello, park");

  // Each setting is read at the time of the call.
  AssetCryptoSettings::saltBase64 = "AAAAAAAAAAAAAAAAAAAAAA==";
  EXPECT_NE(AESHelper::AESEncrypt(B("hello, park"), AssetCryptoSettings::keyValue), cipher);
  // Resetting between the changes leaves the iteration count as the only difference from the call
  // that made cipher; one round fewer must already yield another key.
  AssetCryptoSettings::Reset();
  AssetCryptoSettings::kdfIterations = 999;
  EXPECT_NE(AESHelper::AESEncrypt(B("hello, park"), AssetCryptoSettings::keyValue), cipher);
  AssetCryptoSettings::Reset();
  // An IV that can't be decoded has to stop the encryption with CryptoError, not lead to output
  // under some other IV.
  AssetCryptoSettings::ivBase64 = "not base64";
  EXPECT_THROW(AESHelper::AESEncrypt(B("hello, park"), "pw"), eng::crypto::CryptoError);
}

// The two rows with both strings empty fix the order of the checks: they expect the message about
// the input, not the one about the password.
TEST_F(AssetCryptoTest, EmptyInputIsCheckedBeforeTheEmptyPassword) {
  struct Case {
    bool decrypt;
    std::string input, password, message;
  };
  const Case cases[] = {
      {false, "", "", "明文不得为空"},   {false, "", "pw", "明文不得为空"}, {false, "x", "", "密钥不得为空"},
      {true, "", "", "密文不得为空"},    {true, "", "pw", "密文不得为空"},  {true, "x", "", "密钥不得为空"},
  };
  for (const Case& k : cases) {
    try {
      // The returned bytes are ignored, as only the exception counts. One of a type other than
      // std::invalid_argument gets past the catch below and fails the test.
      k.decrypt ? AESHelper::AESDecrypt(B(k.input), k.password) : AESHelper::AESEncrypt(B(k.input), k.password);
      ADD_FAILURE() << "no error for '" << k.input << "', '" << k.password << "'";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), k.message);
    }
  }
}

TEST_F(AssetCryptoTest, FileEncryptDecryptRoundTrip) {
  const std::string original = Sample();
  fs::path p = Write("bundle", original);

  AESHelper::AESFileEncrypt(p, "secret");
  std::string sealed = Read(p);
  ASSERT_EQ(sealed.substr(0, 10), "AESEncrypt");
  // The padding always adds 1 to 16 bytes, so an exact multiple of 16 would grow by a whole block.
  // Here 1000 / 16 is 62, plus 1 makes 63 blocks or 1008 bytes, and the header brings the file to
  // 1018.
  EXPECT_EQ(sealed.size(), 10 + (original.size() / 16 + 1) * 16);
  EXPECT_EQ(sealed.find(original.substr(0, 32)), std::string::npos);
  EXPECT_EQ(S(AESHelper::AESFileByteDecrypt(p, "secret")), original);

  // The header is what marks a file as protected. Without that check a second call would encrypt
  // the ciphertext again, and one decryption would no longer restore the original.
  AESHelper::AESFileEncrypt(p, "secret");  // already protected: untouched
  EXPECT_EQ(Read(p), sealed);

  AESHelper::AESFileDecrypt(p, "secret");
  EXPECT_EQ(Read(p), original);
  AESHelper::AESFileDecrypt(p, "secret");  // no header: untouched
  EXPECT_EQ(Read(p), original);

  // Skipping a file that is already in the wanted state is not an error, so neither of the skipped
  // calls may log.
  EXPECT_TRUE(eng::Log::Entries().empty());
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind

  // Through a link the target is replaced and the link stays.
  fs::create_symlink(p, dir / "link");
  // The file is plain again at this point, so this call really encrypts instead of stopping at the
  // header.
  AESHelper::AESFileEncrypt(dir / "link", "secret");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  // Reading through p, not through the link, shows that the target itself received the new
  // content.
  EXPECT_EQ(S(AESHelper::AESFileByteDecrypt(p, "secret")), original);
}

// The in-place file operations log their errors and return normally, while AESFileByteDecrypt
// throws for the same wrong password. In both cases the stored bytes must stay whole, since a
// half-written bundle could not be recovered.
TEST_F(AssetCryptoTest, FailedFileOperationsLeaveTheFileAsItWas) {
  fs::path p = Write("bundle", Sample());
  AESHelper::AESFileEncrypt(p, "secret");
  const std::string sealed = Read(p);

  AESHelper::AESFileDecrypt(p, "wrong password");
  EXPECT_EQ(Read(p), sealed);
  EXPECT_TRUE(eng::Log::Contains("AESFileDecrypt"));
  EXPECT_THROW(AESHelper::AESFileByteDecrypt(p, "wrong password"), eng::crypto::CryptoError);

  // Cleared so that the next Contains can match only what the following call logs.
  eng::Log::Clear();
  AESHelper::AESFileDecrypt(p, "");
  EXPECT_EQ(Read(p), sealed);
  EXPECT_TRUE(eng::Log::Contains("密钥不得为空"));

  eng::Log::Clear();
  fs::path empty = Write("empty", "");
  AESHelper::AESFileEncrypt(empty, "secret");
  EXPECT_EQ(Read(empty), "");
  EXPECT_TRUE(eng::Log::Contains("明文不得为空"));

  // A missing file is passed over silently: no log entry, no exception, and no file created in its
  // place.
  eng::Log::Clear();
  AESHelper::AESFileEncrypt(dir / "missing", "secret");
  AESHelper::AESFileDecrypt(dir / "missing", "secret");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(eng::Log::Entries().empty());
  // Only "bundle" and "empty" remain, so the failed calls left no temporary files either.
  EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(AssetCryptoTest, FileByteDecryptSkipsTenBytesUnseenAndPassesErrorsOn) {
  auto cipher = AESHelper::AESEncrypt(B("scene bytes"), "pw");
  // AESFileByteDecrypt drops the first ten bytes without comparing them, unlike the in-place
  // calls, which look for the header. GetData returns the file whole, prefix included.
  fs::path p = Write("scenes", "0123456789" + S(cipher));  // any 10 bytes, not the header
  EXPECT_EQ(S(AESHelper::AESFileByteDecrypt(p, "pw")), "scene bytes");
  EXPECT_EQ(S(*AESHelper::GetData(p)), "0123456789" + S(cipher));

  EXPECT_FALSE(AESHelper::GetData(dir / "missing").has_value());
  // GetData reports the missing file with an empty optional; AESFileByteDecrypt turns the same
  // case into an exception.
  EXPECT_THROW(AESHelper::AESFileByteDecrypt(dir / "missing", "pw"), std::runtime_error);
  // Dropping ten bytes from a ten-byte file leaves an empty ciphertext, which ends in the same
  // exception type as the empty-input check.
  fs::path headerOnly = Write("short", "AESEncrypt");
  EXPECT_THROW(AESHelper::AESFileByteDecrypt(headerOnly, "pw"), std::invalid_argument);
}

TEST_F(AssetCryptoTest, TextEncryptAndDecipher) {
  // `openssl enc -aes-128-ecb -K <hex of the key> | base64`
  EXPECT_EQ(AESHelper::Encrypt("hello, park", "0123456789abcdef"), "K2dg2grSlkw+ntqvC3q9DQ==");
  EXPECT_EQ(AESHelper::Decipher("K2dg2grSlkw+ntqvC3q9DQ==", "0123456789abcdef"), "hello, park");

  // The key text is used directly as key bytes, so its length selects the AES variant: 16, 24 or
  // 32 characters for AES-128, AES-192 or AES-256.
  for (std::string key : {"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef"}) {
    auto sealed = AESHelper::Encrypt("游乐园 park", key);
    ASSERT_TRUE(sealed.has_value()) << key;
    EXPECT_EQ(AESHelper::Decipher(*sealed, key), "游乐园 park");
    auto raw = eng::crypto::Base64Decode(*sealed);
    // The byte overload takes the ciphertext without Base64 and returns bytes, so the text form is
    // decoded first.
    EXPECT_EQ(AESHelper::Decipher(B(*raw), key), B("游乐园 park"));
  }
  EXPECT_TRUE(eng::Log::Entries().empty());

  EXPECT_FALSE(AESHelper::Decipher("not base64!", "0123456789abcdef").has_value());
  EXPECT_TRUE(eng::Log::Contains("解密出错："));
  eng::Log::Clear();
  // Four bytes are not a whole 16-byte block. Like the bad Base64 above and the nine-character key
  // below, this gives an empty optional and a log entry instead of an exception.
  EXPECT_FALSE(AESHelper::Decipher(B("0123"), "0123456789abcdef").has_value());
  EXPECT_TRUE(eng::Log::Contains("解密出错："));
  eng::Log::Clear();
  EXPECT_FALSE(AESHelper::Encrypt("text", "short key").has_value());
  EXPECT_TRUE(eng::Log::Contains("加密出错："));
}

TEST_F(AssetCryptoTest, Crc32HashText) {
  struct Case {
    std::string data, hash;
  };
  std::string big(100000, '\0');
  // The pattern repeats every 251 bytes, a prime, so it doesn't line up with power-of-two buffer
  // sizes. Reading chunks in the wrong order or twice would therefore show up in the checksum.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  char bigHash[9];
  // The width of 8 keeps leading zeros, as the empty input's "00000000" requires; the ninth char
  // of the buffer holds the terminator.
  std::snprintf(bigHash, sizeof bigHash, "%08x", eng::crypto::Crc32(big));
  for (const Case& k : {Case{"123456789", "cbf43926"}, Case{"", "00000000"},
                        Case{"The quick brown fox jumps over the lazy dog", "414fa339"}, Case{big, bigHash}}) {
    std::istringstream in(k.data);
    EXPECT_EQ(AssetUtility::GetCRC32Hash(in), k.hash);
  }
  std::istringstream in("123456789");
  // The most significant byte comes first, so the array reads in the same order as the hex text
  // cbf43926.
  EXPECT_EQ(AssetUtility::CRC32(in), (std::array<uint8_t, 4>{0xCB, 0xF4, 0x39, 0x26}));

  // The byte order is passed in as an argument, which lets the refusal be tested on a
  // little-endian machine.
  EXPECT_NO_THROW(AssetUtility::RequireLittleEndian(std::endian::little));
  try {
    AssetUtility::RequireLittleEndian(std::endian::big);
    ADD_FAILURE() << "big endian accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not supported on Big Endian processors");
  }
}

ModuleABConfig SampleConfig() {
  // The argument fixes the number of asset slots, and AddAsset fills them by index. The three
  // assets below share bundles on purpose: "common" is both an owner and a dependency, and "fonts"
  // is only a dependency.
  ModuleABConfig c(3);
  c.version = "1.0.2";
  c.platformType = "Android";
  c.AddBundle("ui", {"ui", "1a2b3c4d", 2048, {"Assets/HotUpdate/UI/a.prefab"}});
  c.AddBundle("common", {"common", "99", 512, {"Assets/HotUpdate/Art/x.png"}});
  c.AddBundle("fonts", {"fonts", "", 7, {}});
  c.AddAsset(0, {"Assets/HotUpdate/UI/a.prefab", "ui", {"fonts", "common"}});
  c.AddAsset(1, {"Assets/HotUpdate/Art/x.png", "common", {}});
  c.AddAsset(2, {"Assets/HotUpdate/UI/b.prefab", "ui", {"common"}});
  return c;
}

TEST_F(AssetCryptoTest, ConfigMapsFieldByFieldAfterThreeSkippedBytes) {
  const ModuleABConfig config = SampleConfig();
  const std::string json = nlohmann::json(config).dump();
  EXPECT_NE(json.find("\"bundleDic\""), std::string::npos);
  // The order of dependencies must survive, because BuildRecords keeps it in the records.
  EXPECT_NE(json.find("\"dependencies\":[\"fonts\",\"common\"]"), std::string::npos);

  EXPECT_EQ(ParseBundleConfig("\xEF\xBB\xBF" + json), config);
  EXPECT_EQ(ParseBundleConfig("XYZ" + json), config);  // skipped whatever they are
  EXPECT_TRUE(eng::Log::Entries().empty());

  // The three bytes are removed unconditionally. Here they are the opening brace, a quote and the
  // first letter of a key, so the rest is no longer JSON.
  EXPECT_FALSE(ParseBundleConfig(json).has_value());  // without a mark the text loses its start
  EXPECT_EQ(eng::Log::Entries().size(), 1u);

  // The letters BOM merely fill the three skipped bytes. Absent fields keep their defaults, so the
  // empty object in assetArray still counts as one default asset.
  auto sparse = ParseBundleConfig(R"(BOM{"version":"2","bundleDic":{"b":{"bundleSize":5}},"assetArray":[{}]})");
  ASSERT_TRUE(sparse.has_value());
  EXPECT_EQ(sparse->version, "2");
  EXPECT_EQ(sparse->platformType, "");
  EXPECT_EQ(sparse->bundleDic.at("b"), (BundleInfo{"", "", 5, {}}));
  EXPECT_EQ(sparse->assetArray, std::vector<AssetInfo>(1));

  eng::Log::Clear();
  // In order: cut-off JSON, a string where a number belongs, a size above the 32-bit signed
  // maximum of 2147483647, an array at the top level, no bytes at all, and nothing after the
  // skipped three. One log entry is expected for each.
  for (std::string_view bad : {"BOM{\"version\":", "BOM{\"bundleDic\":{\"b\":{\"bundleSize\":\"5\"}}}",
                               "BOM{\"bundleDic\":{\"b\":{\"bundleSize\":3000000000}}}", "BOM[1,2]", "", "BOM"})
    EXPECT_FALSE(ParseBundleConfig(bad).has_value()) << bad;
  EXPECT_EQ(eng::Log::Entries().size(), 6u);

  ModuleABConfig c(1);
  // With one slot, index 0 is the only valid one.
  EXPECT_THROW(c.AddAsset(1, {}), std::out_of_range);
}

TEST_F(AssetCryptoTest, RecordsShareBundlesAndRefuseAPathGivenTwice) {
  ModuleABConfig config = SampleConfig();
  AssetRefMap assets;
  BundleRefMap bundles;
  // Stands for a bundle record that an earlier module already created; its size of 1 differs from
  // the 2048 in the configuration.
  auto preexisting = std::make_shared<BundleRef>(BundleRef{{"ui", "old", 1, {}}, {}});
  bundles["ui"] = preexisting;

  BuildRecords(config, assets, bundles);
  ASSERT_EQ(bundles.size(), 3u);
  // Compares pointers, so an equal copy would not pass. Holders of the old record and the new
  // assets must go on sharing one object.
  EXPECT_EQ(bundles.at("ui"), preexisting);  // kept, not replaced
  EXPECT_EQ(bundles.at("common")->bundleInfo.bundleSize, 512);
  ASSERT_EQ(assets.size(), 3u);
  const AssetRef& a = *assets.at("Assets/HotUpdate/UI/a.prefab");
  EXPECT_EQ(a.bundleRef, preexisting);
  ASSERT_EQ(a.dependencies.size(), 2u);
  EXPECT_EQ(a.dependencies[0], bundles.at("fonts"));
  EXPECT_EQ(a.dependencies[1], bundles.at("common"));
  // x.png lives in "common", so its owner is the very record that a.prefab has as its second
  // dependency.
  EXPECT_EQ(assets.at("Assets/HotUpdate/Art/x.png")->bundleRef, a.dependencies[1]);
  EXPECT_EQ(a.asset, nullptr);
  EXPECT_EQ(a.bundleRef->bundle, nullptr);

  ModuleABConfig twice(3);
  twice.AddBundle("ui", {});
  twice.AddAsset(0, {"p1", "ui", {}});
  twice.AddAsset(1, {"p2", "ui", {}});
  twice.AddAsset(2, {"p1", "ui", {}});
  AssetRefMap a2;
  BundleRefMap b2;
  EXPECT_THROW(BuildRecords(twice, a2, b2), BundleConfigError);
  // The repeated p1 is noticed at the third slot, after p1 and p2 were stored. Nothing is rolled
  // back, so a caller that catches the error still holds a partly filled map.
  EXPECT_EQ(a2.size(), 2u);

  ModuleABConfig unknown(1);
  unknown.AddAsset(0, {"p", "nowhere", {}});
  AssetRefMap a3;
  BundleRefMap b3;
  EXPECT_THROW(BuildRecords(unknown, a3, b3), BundleConfigError);
}

TEST_F(AssetCryptoTest, OffsetDecryptionSkipsThePrefix) {
  const std::string payload = "UnityFS-like bundle body";
  fs::path p32 = Write("b32", std::string(32, '\x01') + payload);
  fs::path p35 = Write("b35", std::string(35, '\x02') + payload);

  auto r = FileOffsetDecryption().LoadAssetBundle({"b", p32, 0});
  ASSERT_TRUE(r.bundle.has_value());
  EXPECT_EQ(S(*r.bundle), payload);
  EXPECT_EQ(r.managedStream, nullptr);

  // The default offset is 32 bytes, while this constant makes it 35, matching the two files
  // written above.
  FileOffsetDecryption nested(FileOffsetDecryption::kPackageLoaderOffset);
  EXPECT_EQ(S(*nested.LoadAssetBundleAsync({"b", p35, eng::crypto::Crc32(payload)}).bundle), payload);
  EXPECT_TRUE(eng::Log::Entries().empty());

  // Flipping the lowest bit guarantees a checksum different from the real one, whatever the
  // payload is.
  EXPECT_FALSE(nested.LoadAssetBundle({"b", p35, eng::crypto::Crc32(payload) ^ 1}).bundle.has_value());
  EXPECT_FALSE(FileOffsetDecryption().LoadAssetBundle({"b", dir / "missing", 0}).bundle.has_value());
  // The file is exactly as long as the prefix, so no payload remains, and that counts as a failed
  // load.
  EXPECT_FALSE(FileOffsetDecryption().LoadAssetBundle({"b", Write("bare", std::string(32, 'x')), 0}).bundle);
  EXPECT_EQ(eng::Log::Entries().size(), 3u);

  EXPECT_THROW(FileOffsetDecryption().ReadFileData({"b", p32, 0}), NotImplementedError);
  EXPECT_THROW(FileOffsetDecryption().ReadFileText({"b", p32, 0}), NotImplementedError);
}

TEST_F(AssetCryptoTest, BundleStreamXorsEveryByteRead) {
  const std::string plain = Sample();
  std::string stored = plain;
  // XOR with the same key undoes itself, so storing plain ^ KEY makes the stream return plain.
  for (char& ch : stored) ch = static_cast<char>(ch ^ BundleStream::KEY);
  BundleStream s(Write("xored", stored));
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Length(), plain.size());

  std::string back;
  // 0xEE marks bytes the stream hasn't written. The 1000 bytes arrive as 15 full reads of 64 and a
  // last one of 40.
  std::vector<uint8_t> buf(64, 0xEE);
  size_t n = 0;
  while ((n = s.Read(buf)) > 0) back.append(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
  EXPECT_EQ(back, plain);

  // A short last read: only the bytes read are touched.
  ASSERT_TRUE(s.Seek(plain.size() - 3));
  std::fill(buf.begin(), buf.end(), 0xEE);
  ASSERT_EQ(s.Read(buf), 3u);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 3), plain.substr(plain.size() - 3));
  // Still the marker: the XOR is limited to the number of bytes read and does not run over the
  // whole buffer.
  EXPECT_EQ(buf[3], 0xEE);

  BundleStream missing(dir / "missing");
  EXPECT_FALSE(missing.IsOpen());
  // An unopened stream reads as already ended, so a read loop stops at once.
  EXPECT_EQ(missing.Read(buf), 0u);
}

}  // namespace
