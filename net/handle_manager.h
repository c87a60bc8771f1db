#pragma once
// Routes each decoded incoming message by its command id.
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace game {

class HandleManager {
 public:
  using Handler = std::function<void(std::span<const uint8_t> body)>;

  // The commands the server sends; every other id is logged and dropped.
  static bool IsIncomingCommand(int32_t cmd);

  void SetHandler(int32_t cmd, Handler handler) { handlers_[cmd] = std::move(handler); }
  // An empty body stands for "no record".
  void OnReceiveMessage(int32_t cmd, std::span<const uint8_t> body);

 private:
  std::map<int32_t, Handler> handlers_;
};

}  // namespace game
