/*
 * Drives one WebSocket client by polling: the callbacks record what happened, and Update, run each
 * frame, polls the client and replaces it once a closed or failed connection has waited for
 * pingTime. Outgoing bodies pass through Send and Encode to the client; a received message passes
 * from OnMessage to Decode and on to handleManager. isClosed and isError ask for a rebuild, while
 * isConnected remembers that the connection has been open before.
 */
#include "net/my_socket_base.h"

#include <algorithm>

#include "app/common_manager.h"
#include "app/game_setting.h"
#include "app/player_prefs.h"
#include "app/ui_system.h"
#include "engine/countdown.h"
#include "engine/crypto.h"
#include "engine/log.h"
#include "engine/time.h"
#include "net/net_setting.h"
#include "net/net_system.h"

namespace game {

// A lost connection waits 5 before it is rebuilt, and a login without an answer is repeated after
// 10, both in the unit of the frameTime given to Update.
MySocketBase::MySocketBase() : pingTime(5.0f), awaitTime(10.0f) {}

MySocketBase::~MySocketBase() = default;

void MySocketBase::OnInit() {
  if (!socket) init();
  handleManager = std::make_unique<HandleManager>();
  handleManager->RegisterGameHandlers();
}

void MySocketBase::init() {
  wsUrl = GameSetting::socketEnvironment == SocketEnvironment::testingEnvironment ? GameSetting::socketTestIP
                                                                                  : GameSetting::socketProductionIP;
  eng::WebSocketOptions options;
  options.caFile = NetSetting::socketCaFile;
  options.idleTimeoutSeconds = NetSetting::socketIdleTimeoutSeconds;
  socket = std::make_unique<eng::WebSocketClient>(wsUrl, options);
  // The callbacks are set before Connect so that its first event finds them. They hold a bare
  // this, so the client must not outlive this object.
  socket->onOpen = [this] { OnOpen(); };
  socket->onClose = [this](int code, const std::string& reason) { OnClose(code, reason); };
  socket->onMessage = [this](const std::vector<uint8_t>& m) { OnMessage(m); };
  socket->onError = [this](std::error_code ec, const std::string& stage, const std::string& message) {
    OnError(ec, stage, message);
  };
  ++connectCount;
  socket->Connect();
}

void MySocketBase::Close() {
  if (!socket) return;
  socket->Close();
  socket->onOpen = nullptr;
  socket->onClose = nullptr;
  socket->onMessage = nullptr;
  socket->onError = nullptr;
  socket.reset();
}

// Both flags and the timer are cleared first, so a new attempt that fails gets a full wait of its
// own. isConnected stays as it was, which is how OnOpen tells a reconnect from the first
// connection.
void MySocketBase::Rebuild() {
  timeCounter = 0;
  isClosed = false;
  isError = false;
  socket.reset();
  init();
}

// Rebuilding happens here, after Poll has returned, and not in the callbacks, because they are
// members of the very client that Rebuild destroys.
void MySocketBase::Update(float frameTime) {
  if (socket) socket->Poll();
  if (isClosed && eng::Countdown::Every(timeCounter, frameTime, pingTime, eng::Reach::AtLeast)) {
    Rebuild();
    return;
  }
  if (isError && eng::Countdown::Every(timeCounter, frameTime, pingTime, eng::Reach::AtLeast)) {
    Rebuild();
    return;
  }
  // The watchdog covers a connection that is neither closed nor failed but still lacks
  // connectedFlag after a first login. Its timer runs for each login type, but only the device
  // login is repeated.
  if (socket && !NetSystem::Instance().connectedFlag && !isClosed && !isError && loginCount >= 1) {
    if (eng::Countdown::Every(connecteTime, frameTime, awaitTime, eng::Reach::AtLeast) &&
        GameSetting::loginType == LoginType::deviceUID)
      SendReLogin();
  }
}

void MySocketBase::SendReLogin() {
  NetSystem::Instance().SendLogin(PlayerPrefs::Instance().DeviceIdentifier(), 0, "", "", 1);
}

void MySocketBase::Send(int32_t cmd, std::span<const uint8_t> body) {
  if (!socket) return;
  if (socket->state() == eng::WebSocketState::Open) ++sentFrames;
  socket->Send(Encode(cmd, body));
}

bool MySocketBase::SendsPending() const { return socket && socket->pendingMessages() > 0; }

std::vector<uint8_t> MySocketBase::Encode(int32_t cmd, std::span<const uint8_t> body, int32_t /*sdk*/) {
  return FrameCodec::Encode(cmd, body);
}

// A frame that cannot be decoded is dropped alone: the connection stays up and cmdNum keeps the
// last good command.
void MySocketBase::Decode(const std::vector<uint8_t>& message) {
  std::string error;
  auto frame = FrameCodec::Decode(message, error);
  if (!frame) {
    badFrames_.Write(NetLogHead() + "dropped a received frame: " + error);
    return;
  }
  cmdNum = frame->cmd;
  if (handleManager) handleManager->OnReceiveMessage(cmdNum, frame->body);
}

void MySocketBase::OnOpen() {
  if (onConnected) onConnected();
  auto& ui = UISystem::Instance();
  if (ui.CachedShown(PanelType::ReconnectionPopup)) ui.ClosePanel(PanelType::ReconnectionPopup);
  // isConnected is tested before it is set, so the first opening sends no re-login here; a later
  // one does if loginFlag is set and the login is by device.
  if (isConnected && NetSystem::Instance().loginFlag && GameSetting::loginType == LoginType::deviceUID) SendReLogin();
  isConnected = true;
  isClosed = false;
  isError = false;
}

void MySocketBase::OnClose(int code, const std::string& reason) {
  if (socket && socket->state() == eng::WebSocketState::Open) socket->Close();
  eng::Log::Info(NetLogHead() + "game server connection closed (code " + std::to_string(code) +
                 (reason.empty() ? std::string() : ", " + reason) + ")");
  isClosed = true;
  NetSystem::Instance().connectedFlag = false;
}

void MySocketBase::OnError(std::error_code, const std::string& stage, const std::string& message) {
  if (socket && socket->state() == eng::WebSocketState::Open) socket->Close();
  eng::Log::Error(NetLogHead() + "game server connection to " + wsUrl + " failed at " + stage + ": " + message);
  isError = true;
  NetSystem::Instance().connectedFlag = false;
}

void MySocketBase::OnMessage(const std::vector<uint8_t>& message) { Decode(message); }

void MySocketBase::OnLoginSuccessCallback(const std::string& code, const std::string& anonymousCode, bool) {
  NetSystem::Instance().SendLogin("", 1, code, anonymousCode, 1);
}

void MySocketBase::OnLoginFailedCallback(const std::string& errMsg) {
  eng::Vec3 at{0, 0, 0};
  if (BasePanel* main = UISystem::Instance().CachedShown(PanelType::MainPanel)) at = main->transform()->localPosition();
  CommonManager::Instance().ShowTips(" 登录失败 错误消息：" + errMsg, at);
}

}  // namespace game
