#pragma once
// A secure websocket client (wss only), polled from the frame loop. The network work runs inside
// Poll on the calling thread, and every event reaches its handler there, one at a time, in the
// order of arrival. The peer's certificate is always verified against the trust store and the
// URL's host name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace eng {

enum class WebSocketState { Connecting, Open, Closing, Closed };

struct WebSocketOptions {
  // PEM file of trusted certificate authorities; empty: the system trust store.
  std::string caFile;
  // PEM text of further trusted authorities (a test's own CA).
  std::string caPem;
  // Largest message accepted; a bigger one fails the connection.
  size_t maxMessageBytes = 4u << 20;
  // A link that carries nothing is noticed by websocket pings (control frames, unseen by the
  // handlers), in real seconds, as the peer answers in real time: after half of this without a
  // received frame a ping goes out (from Poll), and with nothing received (frame or pong) within
  // the whole the connection fails at "read". 0: no pings, an idle link stays open for ever.
  double idleTimeoutSeconds = 20;
};

// The parts of a "wss://host[:port]/path" URL; false for anything else.
struct WebSocketUrl {
  std::string host;
  uint16_t port = 443;
  std::string path = "/";
};
bool ParseWebSocketUrl(const std::string& url, WebSocketUrl& out);

class WebSocketClient {
 public:
  WebSocketClient(std::string url, WebSocketOptions options = {});
  // Drops the connection at once; no handler runs afterwards.
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  std::function<void()> onOpen;
  std::function<void(const std::vector<uint8_t>& message)> onMessage;
  // After a close handshake `code` is the peer's close code; 1006 when the connection was lost.
  std::function<void(int code, const std::string& reason)> onClose;
  // `stage` is where it failed: "url", "resolve", "connect", "tls", "handshake", "read", "write".
  std::function<void(std::error_code ec, const std::string& stage, const std::string& message)> onError;

  // Starts connecting; a failed attempt raises error and then close.
  void Connect();
  // Starts the close handshake (or abandons a connection attempt); close follows.
  void Close();
  WebSocketState state() const;
  // Sent only while open, in call order; dropped without notice in every other state.
  void Send(std::vector<uint8_t> message);
  // Messages accepted by Send whose write has not completed yet (Poll does the writing).
  size_t pendingMessages() const;
  // Runs the network work that is ready and delivers the queued events. When a handler throws,
  // the event counts as delivered, the error is logged and the rest wait for the next Poll.
  void Poll();
  const std::string& url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
