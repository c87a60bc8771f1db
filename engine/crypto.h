#pragma once
// Digests, Base64, key derivation, AES, CRC-32 and identifiers, over OpenSSL's EVP layer.
//
// Byte strings travel in std::string / std::string_view (any byte value, embedded NULs included).
// Errors: the AES and key-derivation functions throw CryptoError (a bad key or IV length, a
// ciphertext whose padding does not check out, an OpenSSL failure); Base64Decode yields
// std::nullopt for text that is not Base64. Nothing here exposes an OpenSSL type.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng::crypto {

struct CryptoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// MD5 digest: raw 16 bytes, 32 lower-case hex digits, or Base64 of the raw digest.
std::array<uint8_t, 16> Md5(std::string_view data);
std::string Md5Hex(std::string_view data);
std::string Md5Base64(std::string_view data);

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding, no line breaks).
std::string Base64Encode(std::string_view bytes);
// Rejects a length that is not a multiple of 4, characters outside the alphabet, and misplaced "=".
std::optional<std::string> Base64Decode(std::string_view text);

// PBKDF2 (RFC 8018) with HMAC-SHA-256 / HMAC-SHA-1; iterations >= 1. Yields outLen bytes.
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations, size_t outLen);
std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int iterations, size_t outLen);

// AES-256-CBC: key 32 bytes, iv 16 bytes. With padding (the normal use) PKCS#7 is added and checked;
// without it the input must be whole 16-byte blocks. A failed padding check throws CryptoError.
// PKCS#7 is no authentication: a wrong key passes the check about once in 256 with garbage out.
std::string Aes256CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv,
                             bool padding = true);
std::string Aes256CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv,
                             bool padding = true);

// AES-ECB; the key length picks AES-128, -192 or -256 (16, 24 or 32 bytes; anything else throws).
std::string AesEcbEncrypt(std::string_view plain, std::string_view key, bool padding = true);
std::string AesEcbDecrypt(std::string_view cipher, std::string_view key, bool padding = true);

// CRC-32 of IEEE 802.3 / zlib (reflected 0xEDB88320, init 0xFFFFFFFF, final complement).
// Pass the previous result to continue over more data: Crc32(b, Crc32(a)) == Crc32(a + b).
uint32_t Crc32(std::string_view data, uint32_t previous = 0);

// A random (version 4, RFC 4122 variant) GUID as lower-case 8-4-4-4-12 text.
std::string NewGuidV4();

// Overwrites the bytes (keys, passwords) in a way the compiler does not drop, then empties s.
void SecureClear(std::string& s);

// The clipboard: text kept in memory (no system clipboard here), cleared by the engine reset.
class Clipboard {
 public:
  static void Set(std::string text);
  static const std::string& Get();
};

}  // namespace eng::crypto
