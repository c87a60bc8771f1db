#pragma once
// An HTTPS client (https only), polled from the frame loop: GETs run on the client's own I/O
// context, which only Poll drives, so a slow server never holds up a frame. The peer's
// certificate and host name are always verified. Each request has a time limit counted in the
// engine's unscaled game time; a reply body has a size limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset.h"
#include "engine/task.h"

namespace eng {

struct HttpsOptions {
  // PEM file of trusted certificate authorities; empty: the system trust store.
  std::string caFile;
  // PEM text of further trusted authorities (a test's own CA).
  std::string caPem;
  // Largest reply body accepted; a bigger one fails the request.
  size_t maxBodyBytes = 4u << 20;
  // Game seconds (unscaled) from the start of a request to its failure.
  double timeoutSeconds = 15;
};

struct HttpsReply {
  // The transfer ended with a 2xx status.
  bool ok = false;
  // The HTTP status; 0 when no reply arrived.
  int status = 0;
  // Why it failed ("" when ok).
  std::string error;
  std::string body;
  std::string contentType;
};

struct TextureReply {
  bool ok = false;
  std::string error;
  // The downloaded image: its size read from the file, its bytes kept; the URL as its path.
  std::shared_ptr<Texture2D> texture;
};

// The parts of an "https://host[:port]/path" URL; false for anything else.
struct HttpsUrl {
  std::string host;
  uint16_t port = 443;
  std::string path = "/";  // with the query
};
bool ParseHttpsUrl(const std::string& url, HttpsUrl& out);

class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options = {});
  // Abandons every request; no callback runs afterwards.
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // Options for the requests started from now on.
  void SetOptions(HttpsOptions options);
  const HttpsOptions& options() const;

  // Starts a GET; `done` runs once, inside a later Poll, on the calling thread.
  void Get(const std::string& url, std::function<void(HttpsReply)> done);
  // The same as a task, polling the client each frame until the reply is in. A client destroyed
  // meanwhile ends it with a failure.
  Task<HttpsReply> Fetch(std::string url);
  // A GET whose 2xx body must be a PNG or JPEG image; anything else is a failure.
  Task<TextureReply> FetchTexture(std::string url);

  // Runs the network work that is ready, fails requests past their time limit and delivers the
  // finished ones, in the order they finished. A throwing callback is logged.
  void Poll();
  // Requests started and not yet delivered.
  size_t pending() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace eng
