/*
 * Checks the eng::crypto functions against published test vectors, by round trips, and by input
 * they must refuse. Binary values are written as hex and pass through FromHex and ToHex, so
 * expected and actual values compare as plain text or bytes. Bad keys, lengths and iteration
 * counts are reported by CryptoError, whereas bad Base64 gives an empty optional. Only the
 * clipboard keeps state between calls, and the engine reset clears it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/crypto.h"
#include "engine/engine.h"

namespace c = eng::crypto;

namespace {

// Reads two digits at a time. The i + 1 bound drops a lone last digit, and std::stoi throws where
// a pair does not begin with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}
std::string ToHex(std::string_view bytes) {
  static constexpr char d[] = "0123456789abcdef";
  std::string s;
  // The bytes must be unsigned: as a negative char, 0xfb shifted right would index before the
  // start of the digit table.
  for (unsigned char b : bytes) {
    s += d[b >> 4];
    s += d[b & 0xF];
  }
  return s;
}

class CryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
  }
  void TearDown() override { eng::ResetEngine(); }
};

TEST_F(CryptoTest, Md5KnownAnswers) {
  struct Case {
    std::string_view in, hex;
  };
  for (const Case& k : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
                        Case{"hello", "5d41402abc4b2a76b9719d911017c592"},
                        Case{"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"}}) {
    EXPECT_EQ(c::Md5Hex(k.in), k.hex) << k.in;
    auto raw = c::Md5(k.in);
    EXPECT_EQ(ToHex(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())), k.hex);
  }
  // The Base64 form encodes the 16 raw bytes, not the hex text, which is why it has 24 characters
  // with two of padding.
  EXPECT_EQ(c::Md5Base64("hello"), "XUFAKrxLKna5cZ2REBfFkg==");
}

TEST_F(CryptoTest, Base64BothWays) {
  struct Case {
    std::string bytes, text;
  };
  // The cases cover each remainder of the length by 3, the two symbols + and /, and zero bytes.
  // Strings holding zeros are built with an explicit length, since a plain literal would end at
  // the first one.
  const Case cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
      {"\xfb\xef\xbe\xff\xff\xff", "++++////"},     {std::string("a\0b", 3), "YQBi"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c::Base64Encode(k.bytes), k.text);
    auto back = c::Base64Decode(k.text);
    ASSERT_TRUE(back.has_value()) << k.text;
    EXPECT_EQ(*back, k.bytes) << k.text;  // the padding is not counted as zero bytes
  }
}

TEST_F(CryptoTest, Base64RejectsBadText) {
  // Among these are lengths that are not a multiple of 4, data after padding, too much padding,
  // characters outside the alphabet, white space, and the URL-safe symbols - and _.
  for (std::string_view bad : {"Zg=", "Zm9vY", "Zg=a", "Z===", "====", "Zm9*", "Zm9v\n", " Zm9", "Zm-_"})
    EXPECT_FALSE(c::Base64Decode(bad).has_value()) << bad;
}

TEST_F(CryptoTest, Pbkdf2KnownAnswers) {
  using std::string_literals::operator""s;
  struct Case {
    bool sha256;
    std::string password, salt;
    int iterations;
    std::string hex;
  };
  const Case cases[] = {
      // RFC 6070
      {false, "password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {false, "password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {false, "password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {false, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {false, "pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
      {true, "password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {true, "password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
  };
  for (const Case& k : cases) {
    // The length asked for follows from the expected text. 50 digits mean 25 bytes, more than the
    // 20 of one SHA-1 block, so that case needs a second block; the 16-byte case cuts the first
    // one short.
    size_t len = k.hex.size() / 2;
    std::string out = k.sha256 ? c::Pbkdf2HmacSha256(k.password, k.salt, k.iterations, len)
                               : c::Pbkdf2HmacSha1(k.password, k.salt, k.iterations, len);
    EXPECT_EQ(ToHex(out), k.hex) << k.password << " " << k.iterations;
  }
  EXPECT_THROW(c::Pbkdf2HmacSha256("p", "s", 0, 32), c::CryptoError);
}

// NIST SP 800-38A F.2.5 / F.2.6: whole blocks, so padding is off for the raw vector.
TEST_F(CryptoTest, Aes256CbcNistVector) {
  const std::string key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string cipher = FromHex(
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
  EXPECT_EQ(c::Aes256CbcEncrypt(plain, key, iv, false), cipher);
  EXPECT_EQ(c::Aes256CbcDecrypt(cipher, key, iv, false), plain);

  // With padding a whole-block input gains one full block of 0x10 bytes.
  std::string padded = c::Aes256CbcEncrypt(plain, key, iv);
  ASSERT_EQ(padded.size(), plain.size() + 16);
  // In CBC a block depends only on itself and those before it, so adding padding at the end leaves
  // the first 64 bytes as they were.
  EXPECT_EQ(padded.substr(0, cipher.size()), cipher);
  // Decrypting with padding off leaves the added bytes in place, where they can be inspected.
  EXPECT_EQ(c::Aes256CbcDecrypt(padded, key, iv, false).substr(plain.size()), std::string(16, '\x10'));
  EXPECT_EQ(c::Aes256CbcDecrypt(padded, key, iv), plain);
}

TEST_F(CryptoTest, Aes256CbcPaddingAndFailures) {
  const std::string key(32, 'k'), iv(16, 'i');
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
    std::string plain(n, '\0');
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7);
    std::string cipher = c::Aes256CbcEncrypt(plain, key, iv);
    // Padding adds 1 to 16 bytes: 15 becomes 16, but 16 becomes 32 and an empty input still yields
    // one block.
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
    EXPECT_EQ(c::Aes256CbcDecrypt(cipher, key, iv), plain);
  }
  std::string cipher = c::Aes256CbcEncrypt("some secret text", key, iv);
  // 20 bytes is not a whole number of 16-byte blocks.
  EXPECT_THROW(c::Aes256CbcDecrypt(cipher.substr(0, 20), key, iv), c::CryptoError);  // truncated
  EXPECT_THROW(c::Aes256CbcEncrypt("x", std::string(31, 'k'), iv), c::CryptoError);
  EXPECT_THROW(c::Aes256CbcEncrypt("x", key, std::string(8, 'i')), c::CryptoError);
  // With padding off the caller must supply whole blocks, and this text has 11 bytes.
  EXPECT_THROW(c::Aes256CbcEncrypt("not sixteen", key, iv, false), c::CryptoError);
}

TEST_F(CryptoTest, AesEcbKeyLengthChoosesTheVariant) {
  // FIPS-197 appendix C: one block under AES-128, -192 and -256.
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  struct Case {
    std::string_view key, cipher;
  };
  for (const Case& k : {Case{"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
                        Case{"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
                        Case{"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
                             "8ea2b7ca516745bfeafc49904b496089"}}) {
    // The keys come out at 16, 24 and 32 bytes, and that length alone selects the variant; there
    // is no other parameter for it.
    std::string key = FromHex(k.key);
    EXPECT_EQ(ToHex(c::AesEcbEncrypt(plain, key, false)), k.cipher);
    EXPECT_EQ(c::AesEcbDecrypt(FromHex(k.cipher), key, false), plain);
    // Padding is on by default, so a 5-byte text survives the round trip.
    EXPECT_EQ(c::AesEcbDecrypt(c::AesEcbEncrypt("short", key), key), "short");
  }
  EXPECT_THROW(c::AesEcbEncrypt("x", "12345"), c::CryptoError);
}

TEST_F(CryptoTest, Crc32KnownAnswersAndContinuation) {
  EXPECT_EQ(c::Crc32(""), 0u);
  EXPECT_EQ(c::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(c::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // The second argument is the finished checksum of the preceding part, so data may be fed in
  // pieces: "1234" and then "56789" give the same value as the whole.
  EXPECT_EQ(c::Crc32("56789", c::Crc32("1234")), 0xCBF43926u);
}

TEST_F(CryptoTest, GuidIsVersion4Text) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string g = c::NewGuidV4();
    // The fixed positions read below rely on this length, so the test stops here if it is wrong.
    ASSERT_EQ(g.size(), 36u);
    for (size_t k = 0; k < g.size(); ++k) {
      // The dashes split the text into groups of 8, 4, 4, 4 and 12 digits.
      if (k == 8 || k == 13 || k == 18 || k == 23)
        EXPECT_EQ(g[k], '-') << g;
      else
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[k])) && !std::isupper(static_cast<unsigned char>(g[k])))
            << g;
    }
    // The third group begins with the version digit, and the fourth with the variant, whose top
    // two bits are 10, leaving 8, 9, a or b.
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(CryptoTest, ClipboardHoldsTextUntilTheEngineReset) {
  EXPECT_EQ(c::Clipboard::Get(), "");
  // The explicit length of 6 keeps the zero byte and the X after it; text cut at the zero would
  // come back as "code".
  c::Clipboard::Set(std::string("code\0X", 6));
  EXPECT_EQ(c::Clipboard::Get(), std::string("code\0X", 6));
  eng::ResetEngine();
  EXPECT_EQ(c::Clipboard::Get(), "");
}

}  // namespace
