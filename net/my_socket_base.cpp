#include "net/my_socket_base.h"

#include <algorithm>

#include "app/common_manager.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "engine/crypto.h"
#include "engine/log.h"
#include "net/net_setting.h"
#include "net/net_system.h"

namespace game {

std::array<uint8_t, 4> FrameCodec::IntToBytes(int32_t value) {
  auto u = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
          static_cast<uint8_t>(u)};
}

int32_t FrameCodec::BytesToInt(std::span<const uint8_t, 4> b) {
  uint32_t u = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  return static_cast<int32_t>(u);
}

std::vector<uint8_t> FrameCodec::Encode(int32_t cmd, std::span<const uint8_t> body) {
  std::vector<uint8_t> out(kHeaderSize + body.size());
  auto put = [&out](size_t at, std::array<uint8_t, 4> b) { std::copy(b.begin(), b.end(), out.begin() + at); };
  put(0, IntToBytes(static_cast<int32_t>(body.size() + kHeaderSize)));
  put(4, IntToBytes(cmd));
  out[8] = 0;
  out[9] = 1;
  put(10, IntToBytes(12));
  put(14, IntToBytes(3));
  std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
  return out;
}

std::optional<FrameCodec::Frame> FrameCodec::Decode(std::span<const uint8_t> message, std::string& error) {
  if (message.size() < kHeaderSize) {
    error = "frame of " + std::to_string(message.size()) + " bytes is shorter than its 18-byte header";
    return std::nullopt;
  }
  int32_t length = BytesToInt(message.subspan<0, 4>());
  Frame f;
  f.cmd = BytesToInt(message.subspan<4, 4>());
  // The length field is signed; a negative one is never a size.
  if (length < 0) {
    error = "frame length field " + std::to_string(length) + " is negative (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  auto promised = static_cast<size_t>(length);
  if (promised > message.size()) {
    error = "frame length field " + std::to_string(length) + " promises more than the " +
            std::to_string(message.size()) + " bytes received (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  if (message.size() == kHeaderSize) return f;  // the header alone: no body
  if (promised < kHeaderSize) {
    error = "frame length field " + std::to_string(length) + " is below the header size on a message of " +
            std::to_string(message.size()) + " bytes (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  // Bytes behind the promised length are ignored.
  f.body = message.subspan(kHeaderSize, promised - kHeaderSize);
  return f;
}

MySocketBase::MySocketBase() : pingTime(5.0f), awaitTime(10.0f) {}

MySocketBase::~MySocketBase() = default;

void MySocketBase::OnInit() {
  if (!socket) init();
  handleManager = std::make_unique<HandleManager>();
}

void MySocketBase::init() {
  wsUrl = GameSetting::socketEnvironment == SocketEnvironment::testingEnvironment ? GameSetting::socketTestIP
                                                                                  : GameSetting::socketProductionIP;
  eng::WebSocketOptions options;
  options.caFile = NetSetting::socketCaFile;
  socket = std::make_unique<eng::WebSocketClient>(wsUrl, options);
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

void MySocketBase::Rebuild() {
  timeCounter = 0;
  isClosed = false;
  isError = false;
  socket.reset();
  init();
}

void MySocketBase::Update(float frameTime) {
  if (socket) socket->Poll();
  if (isClosed) {
    timeCounter += frameTime;
    if (timeCounter >= pingTime) {
      Rebuild();
      return;
    }
  }
  if (isError) {
    timeCounter += frameTime;
    if (timeCounter >= pingTime) {
      Rebuild();
      return;
    }
  }
  if (socket && !NetSystem::Instance().connectedFlag && !isClosed && !isError && loginCount >= 1) {
    connecteTime += frameTime;
    if (connecteTime >= awaitTime) {
      connecteTime = 0;
      if (GameSetting::loginType == LoginType::deviceUID) SendReLogin();
    }
  }
}

void MySocketBase::SendReLogin() {
  NetSystem::Instance().SendLogin(eng::crypto::DeviceUniqueIdentifier(), 0, "", "", 1);
}

void MySocketBase::Send(int32_t cmd, std::span<const uint8_t> body) {
  if (socket) socket->Send(Encode(cmd, body));
}

std::vector<uint8_t> MySocketBase::Encode(int32_t cmd, std::span<const uint8_t> body, int32_t /*sdk*/) {
  return FrameCodec::Encode(cmd, body);
}

void MySocketBase::Decode(const std::vector<uint8_t>& message) {
  std::string error;
  auto frame = FrameCodec::Decode(message, error);
  if (!frame) {
    eng::Log::Error("net: dropped a received frame: " + error);
    return;
  }
  cmdNum = frame->cmd;
  if (handleManager) handleManager->OnReceiveMessage(cmdNum, frame->body);
}

void MySocketBase::OnOpen() {
  if (onConnected) onConnected();
  auto& ui = UISystem::Instance();
  if (ui.CachedShown(PanelType::ReconnectionPopup)) ui.ClosePanel(PanelType::ReconnectionPopup);
  if (isConnected && NetSystem::Instance().loginFlag && GameSetting::loginType == LoginType::deviceUID) SendReLogin();
  isConnected = true;
  isClosed = false;
  isError = false;
}

void MySocketBase::OnClose(int code, const std::string& reason) {
  if (socket && socket->state() == eng::WebSocketState::Open) socket->Close();
  eng::Log::Info("net: game server connection closed (code " + std::to_string(code) +
                 (reason.empty() ? std::string() : ", " + reason) + ")");
  isClosed = true;
  NetSystem::Instance().connectedFlag = false;
}

void MySocketBase::OnError(std::error_code, const std::string& stage, const std::string& message) {
  if (socket && socket->state() == eng::WebSocketState::Open) socket->Close();
  eng::Log::Error("net: game server connection to " + wsUrl + " failed at " + stage + ": " + message);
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
