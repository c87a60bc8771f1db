#pragma once
// A game server for tests: TLS websocket at "/websocket" on a loopback address, strict frame
// parsing, a log of every frame received, scripted answers and fault switches. It runs on its own
// thread; every public call is safe from the test's thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

#include "loopback/game_accounts.h"

namespace loopback {

struct TestCertificate {
  std::string certPem;
  std::string keyPem;
};
// A self-signed EC P-256 certificate for the given subjectAltName list ("DNS:localhost,IP:127.0.0.1").
TestCertificate MakeTestCertificate(const std::string& subjectAltNames);

// One frame the server received, with the test clock's time at receipt.
struct FrameRecord {
  double time = 0;
  int32_t cmd = 0;
  std::vector<uint8_t> body;
  std::string decoded;  // the body as text where the command is known
};

struct Faults {
  int closeAfterFrames = 0;        // close the websocket after this many frames of a connection (0: never)
  bool refuseHandshake = false;    // answer the upgrade with 403
  bool abortTls = false;           // drop the TCP connection instead of the TLS handshake
  int replyDelayMs = 0;            // a slow peer: wait this long before each scripted answer
  bool downloadOnReconnect = false;  // game state: a reconnect login also gets a fresh download
};

struct ServerOptions {
  std::string certPem, keyPem;
  std::string bindAddress = "127.0.0.1";  // must be a loopback address
  uint16_t port = 0;                      // 0: an ephemeral port
  std::string logFile;                    // empty: no file
  // Play the game server: logins by device, downloads, stored uploads, likes. A scripted command
  // answers with its script instead.
  bool gameState = false;
  // Called once, before serving, to set up the game state (its web side, a new account's state).
  std::function<void(GameAccounts&)> setUpAccounts;
};

// Frames for faults: any bytes can be pushed.
std::vector<uint8_t> Frame(int32_t cmd, const std::string& body);
std::vector<uint8_t> WithLengthField(std::vector<uint8_t> frame, int32_t length);

class LoopbackServer {
 public:
  // Binds and starts serving; throws std::runtime_error for a non-loopback address or a bind failure.
  explicit LoopbackServer(ServerOptions options);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  std::string url() const;

  // On each frame with `cmd`, answer with these messages (raw websocket messages, in order).
  void Script(int32_t cmd, std::vector<std::vector<uint8_t>> answers);
  // Sends a raw message on every open connection.
  void Push(std::vector<uint8_t> message);
  // Closes every open connection with a websocket close.
  void CloseAll();
  // Drops every open connection without a close handshake.
  void DropAll();
  // A peer gone without a close: every open connection stays open but reads, answers and pongs
  // nothing from now on. Later connections are served as usual.
  void Silence();
  void SetFaults(Faults faults);
  void SetClock(double time) { clock_ = time; }
  // The date-time text of "now" for the game state (offline starts, days of likes); empty: the
  // machine's local time.
  void SetDateTime(std::string text);

  // Game state: sends the device's liked-today list (223) on its open connections, mid-game.
  void PushLikeList(const std::string& device);
  // A copy of what the game state holds for a device.
  std::optional<Account> AccountOf(const std::string& device) const;

  std::vector<FrameRecord> Frames() const;
  std::vector<std::string> Rejected() const;  // malformed frames, one line each
  int Connections() const;                     // websocket sessions accepted so far
  int Attempts() const;                        // TCP connections accepted so far
  int OpenConnections() const;
  std::vector<std::string> Errors() const;     // TLS and handshake failures seen by the server

 private:
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
  std::atomic<double> clock_{0};
};

}  // namespace loopback
