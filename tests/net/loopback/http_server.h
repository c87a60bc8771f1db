#pragma once
// The web server for tests: HTTPS on a loopback address, the ranking and likes queries, the
// signed version check, avatar images, and fault switches. It runs on its own thread; every
// public call is safe from the test's thread. Replies use the envelope
// {"status":200,"msg":"","error":"","data":{...}}.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace loopback {

// What the JSON paths answer instead of their data.
enum class HttpFault {
  None,
  Status500,  // HTTP 500, a transfer failure for the client
  Status404,  // HTTP 404
  Status400,  // 200 with the envelope's status 400 and a msg
  NoData,     // status 200 without data
  BadJson,    // a body cut off in the middle of the JSON
  Hang,       // reads the request and never answers
};

struct HttpPlayer {
  int32_t sid = 0;
  std::string userName;
  std::string avatarLink;
  int32_t likeNumber = 0;
  int64_t bankNoteNum = 0;
};

struct HttpRequestRecord {
  double time = 0;     // the test clock at receipt
  std::string target;  // path and query exactly as sent
};

struct HttpServerOptions {
  std::string certPem, keyPem;
  std::string bindAddress = "127.0.0.1";  // must be a loopback address
  uint16_t port = 0;                      // 0: an ephemeral port
  std::string signKey;                    // the version check's shared key
};

class HttpLoopbackServer {
 public:
  static constexpr const char* kSignatureRefused = "签名错误";
  static constexpr const char* kNonceRepeated = "nonce重复";
  static constexpr const char* kFaultMessage = "请求参数错误";

  // Binds and starts serving; throws std::runtime_error for a non-loopback address or a bind failure.
  explicit HttpLoopbackServer(HttpServerOptions options);
  ~HttpLoopbackServer();
  HttpLoopbackServer(const HttpLoopbackServer&) = delete;
  HttpLoopbackServer& operator=(const HttpLoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  // "https://127.0.0.1:P"
  std::string origin() const;
  // An avatar address this server serves ("https://127.0.0.1:P/cdn/<name>.png").
  std::string AvatarUrl(const std::string& name) const;

  // The ranking is these players ordered by banknotes, most first (ties in the given order).
  void SetPlayers(std::vector<HttpPlayer> players);
  std::vector<HttpPlayer> Players() const;
  // Adds the player, or updates the name, avatar and banknotes of the one with its sid (its likes
  // stay).
  void UpsertPlayer(const HttpPlayer& player);
  // A like of `target` by `liker` on `day`. The first of each (liker, target, day) counts: the
  // target's count rises and the liker joins its likers since its last likes query. False for a
  // repeat or an unknown target.
  bool Like(int32_t liker, int32_t target, int day);
  // The targets `liker` liked on `day`, in the order liked.
  std::vector<int32_t> LikedOn(int32_t liker, int day) const;

  // The isUpdate value of the version reply.
  void SetUpdate(int isUpdate);
  void SetFault(HttpFault fault);
  // Avatar paths answer an HTML page instead of the image.
  void SetAvatarNotImage(bool on);
  void SetClock(double time) { clock_ = time; }

  std::vector<HttpRequestRecord> Requests() const;
  // Version checks refused, one reason each.
  std::vector<std::string> Refused() const;

  // A minimal PNG file of the given size (signature, IHDR and IEND; no pixel data).
  static std::string PngBytes(uint32_t width, uint32_t height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
  std::atomic<double> clock_{0};
};

}  // namespace loopback
