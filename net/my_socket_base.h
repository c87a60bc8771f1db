#pragma once
// The game's one connection to the game server: the 18-byte frame around every message, the
// rebuild of a lost connection and the login watchdog. Driven from the frame loop.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/repeated_warning.h"
#include "engine/websocket.h"
#include "net/frame_codec.h"
#include "net/handle_manager.h"

namespace game {

// The head of the client's log lines about the connection: "net [t=12.3 s]: ", in unscaled game time.
std::string NetLogHead();

class MySocketBase {
 public:
  MySocketBase();
  virtual ~MySocketBase();

  virtual void OnInit();
  virtual void Close();
  virtual void init();

  // The per-frame work: events of the connection, the rebuild timer and the login watchdog.
  void Update(float frameTime);

  // Frames `body` under `cmd` and sends it; dropped unless the connection is open.
  void Send(int32_t cmd, std::span<const uint8_t> body);
  // Frames handed to an open connection so far, and whether some of them are still being written.
  int64_t sentFrames = 0;
  bool SendsPending() const;
  std::vector<uint8_t> Encode(int32_t cmd, std::span<const uint8_t> body, int32_t sdk = 0);
  void Decode(const std::vector<uint8_t>& message);

  // Hooks for a platform login; no login type of the game calls them.
  void OnLoginSuccessCallback(const std::string& code, const std::string& anonymousCode, bool isLogin);
  void OnLoginFailedCallback(const std::string& errMsg);

  std::string wsUrl;
  int32_t cmdNum = 0;
  std::unique_ptr<HandleManager> handleManager;
  std::unique_ptr<eng::WebSocketClient> socket;
  bool isConnected = false;
  float pingTime = 0;
  float timeCounter = 0;
  bool isClosed = false;
  bool isError = false;
  std::function<void()> onConnected;
  float awaitTime = 0;
  float connecteTime = 0;
  int32_t loginCount = 0;
  // Connections made so far (the first one and every rebuild).
  int32_t connectCount = 0;

 private:
  void OnOpen();
  void OnClose(int code, const std::string& reason);
  void OnError(std::error_code ec, const std::string& stage, const std::string& message);
  void OnMessage(const std::vector<uint8_t>& message);
  void SendReLogin();
  void Rebuild();

  eng::RepeatedWarning badFrames_;
};

}  // namespace game
