/*
 * Wraps OpenSSL's EVP calls in functions over byte strings, and adds a table-driven CRC-32, GUID
 * text and an in-memory clipboard. The AES functions settle the key length first and then share
 * RunCipher; the two PBKDF2 forms share one helper and differ only in the digest. Failed cipher,
 * digest, derivation and random calls become CryptoError, while Base64Decode answers bad text with
 * nullopt. The clipboard text lives in a FrameSystem that registers itself with Application on
 * first use.
 */
#include "engine/crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/app.h"

namespace eng::crypto {

namespace {

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// OpenSSL takes these lengths as int, so a size above INT_MAX must be refused here rather than
// wrap to a negative or shortened length.
int ToInt(size_t n, const char* what) {
  if (n > static_cast<size_t>(INT_MAX)) throw CryptoError(std::string(what) + " too long");
  return static_cast<int>(n);
}

// The newest OpenSSL error text for an exception message; also empties OpenSSL's error queue.
std::string OpenSslError(const char* what) {
  unsigned long code = ERR_get_error();
  std::string text = what;
  if (code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  ERR_clear_error();
  return text;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Shared by CBC and ECB in both directions; iv is null for ECB. The key travels as a bare pointer,
// so its length must already match the cipher.
std::string RunCipher(const EVP_CIPHER* cipher, std::string_view input, std::string_view key, const unsigned char* iv,
                      bool encrypt, bool padding) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError(OpenSslError("cannot create a cipher context"));
  int inLen = ToInt(input.size(), "input");
  if (EVP_CipherInit_ex2(ctx.get(), cipher, Bytes(key), iv, encrypt ? 1 : 0, nullptr) != 1)
    throw CryptoError(OpenSslError("cipher initialisation failed"));
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
  // One spare block leaves room for padding: 16 plain bytes get a 32-byte buffer, the update
  // writes 16 and the final call 16 more. The resize at the end trims what was not used, as with 5
  // bytes, which give 16 out of 21.
  std::string out(input.size() + static_cast<size_t>(EVP_CIPHER_CTX_get_block_size(ctx.get())), '\0');
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), Bytes(out), &n, Bytes(input), inLen) != 1)
    throw CryptoError(OpenSslError(encrypt ? "encryption failed" : "decryption failed"));
  if (EVP_CipherFinal_ex(ctx.get(), Bytes(out) + n, &tail) != 1) {
    // The buffer may already hold decrypted blocks when the final call fails, so it is wiped
    // before the exception frees it.
    OPENSSL_cleanse(out.data(), out.size());
    // With padding on, a failed decrypt points to the key or the data; with padding off, the final
    // call fails because a partial block is left over.
    if (!encrypt && padding) throw CryptoError(OpenSslError("bad decrypt (wrong key or damaged data)"));
    throw CryptoError(OpenSslError(padding ? "encryption failed" : "input is not a whole number of blocks"));
  }
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

void RequireLength(std::string_view s, size_t n, const char* what) {
  if (s.size() != n)
    throw CryptoError(std::string(what) + " must be " + std::to_string(n) + " bytes, not " + std::to_string(s.size()));
}

const EVP_CIPHER* EcbFor(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default:
      throw CryptoError("AES key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
  }
}

std::string Pbkdf2(const EVP_MD* md, std::string_view password, std::string_view salt, int iterations, size_t outLen) {
  if (iterations < 1) throw CryptoError("PBKDF2 needs at least one iteration");
  std::string out(outLen, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), ToInt(password.size(), "password"), Bytes(salt),
                        ToInt(salt.size(), "salt"), iterations, md, ToInt(outLen, "key"), Bytes(out)) != 1)
    throw CryptoError(OpenSslError("PBKDF2 failed"));
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Writes the high four bits first, so the byte 0x4F becomes "4f".
std::string Hex(const unsigned char* p, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 0xF];
  }
  return s;
}

// Built at compile time. Each entry is the index after eight shift steps, with the polynomial
// mixed in whenever a 1 bit falls out. Index 128 shifts down to 1 in seven steps, and the eighth
// leaves 0xEDB88320.
struct Crc32Table {
  uint32_t entry[256];
  constexpr Crc32Table() : entry{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[i] = c;
    }
  }
};
constexpr Crc32Table kCrc32Table;

// Holds the clipboard text so the engine reset clears it.
class ClipboardSystem : public FrameSystem {
 public:
  // The object is static, so the pointer given to Register stays valid while the engine runs; the
  // flag keeps it from being registered twice.
  static ClipboardSystem& Get() {
    static ClipboardSystem s;
    static bool registered = false;
    if (!registered) {
      registered = true;
      Application::Get().Register(&s);
    }
    return s;
  }
  int Order() const override { return 900; }
  void Reset() override { text.clear(); }
  std::string text;
};

}  // namespace

std::array<uint8_t, 16> Md5(std::string_view data) {
  std::array<uint8_t, 16> digest{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_md5(), nullptr) != 1 || len != digest.size())
    throw CryptoError(OpenSslError("MD5 failed"));
  return digest;
}

std::string Md5Hex(std::string_view data) {
  auto d = Md5(data);
  return Hex(d.data(), d.size());
}

std::string Md5Base64(std::string_view data) {
  auto d = Md5(data);
  return Base64Encode(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

std::string Base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  int inLen = ToInt(bytes.size(), "input");
  // Every started group of 3 bytes takes 4 characters: 5 bytes give 2 groups, so 8 characters plus
  // the NUL, which the resize drops.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // EVP_EncodeBlock writes a NUL
  int n = EVP_EncodeBlock(Bytes(out), Bytes(bytes), inLen);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  size_t pad = 0;
  while (pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
  // Everything before the counted padding must be in the alphabet. This refuses "=" in the middle
  // or a third one at the end, and also white space, which EVP_DecodeBlock would trim at the ends
  // by itself. "QQ==" passes with pad 2, decodes to 3 bytes and is cut to 1.
  for (size_t i = 0; i + pad < text.size(); ++i)
    if (!IsBase64Char(text[i])) return std::nullopt;
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(Bytes(out), Bytes(text), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts each "=" as a zero byte.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations, size_t outLen) {
  return Pbkdf2(EVP_sha256(), password, salt, iterations, outLen);
}

std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int iterations, size_t outLen) {
  return Pbkdf2(EVP_sha1(), password, salt, iterations, outLen);
}

std::string Aes256CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv, bool padding) {
  RequireLength(key, 32, "AES-256 key");
  RequireLength(iv, 16, "AES IV");
  return RunCipher(EVP_aes_256_cbc(), plain, key, Bytes(iv), true, padding);
}

std::string Aes256CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv, bool padding) {
  RequireLength(key, 32, "AES-256 key");
  RequireLength(iv, 16, "AES IV");
  return RunCipher(EVP_aes_256_cbc(), cipher, key, Bytes(iv), false, padding);
}

std::string AesEcbEncrypt(std::string_view plain, std::string_view key, bool padding) {
  return RunCipher(EcbFor(key), plain, key, nullptr, true, padding);
}

std::string AesEcbDecrypt(std::string_view cipher, std::string_view key, bool padding) {
  return RunCipher(EcbFor(key), cipher, key, nullptr, false, padding);
}

uint32_t Crc32(std::string_view data, uint32_t previous) {
  // Undoes the final complement of the previous call, which is what lets a checksum continue. The
  // default 0 becomes 0xFFFFFFFF, the usual start value, and empty data returns previous
  // unchanged.
  uint32_t c = ~previous;
  // Reading the data as unsigned char keeps bytes of 0x80 and above from being sign-extended.
  for (unsigned char b : data) c = kCrc32Table.entry[(c ^ b) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::string NewGuidV4() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw CryptoError(OpenSslError("no random bytes"));
  // Byte 6 opens the third group of the text, so that group starts with "4": 0xAB becomes 0x4B.
  // Byte 8 opens the fourth, which starts with 8, 9, a or b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string h = Hex(b, sizeof b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

void SecureClear(std::string& s) {
  // Must come before clear, which sets the size to 0 and would leave nothing to overwrite.
  OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

void Clipboard::Set(std::string text) { ClipboardSystem::Get().text = std::move(text); }
const std::string& Clipboard::Get() { return ClipboardSystem::Get().text; }

}  // namespace eng::crypto
