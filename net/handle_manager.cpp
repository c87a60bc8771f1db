#include "net/handle_manager.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "engine/log.h"
#include "net/my_socket_base.h"

namespace game {

bool HandleManager::IsIncomingCommand(int32_t cmd) {
  static constexpr std::array<int32_t, 22> kIncoming = {104,  205,  220,  223,  310,  800,  1401, 1402,
                                                        1403, 1500, 1501, 1502, 1503, 1504, 1505, 1506,
                                                        1507, 1520, 1521, 1522, 1523, 1600};
  return std::find(kIncoming.begin(), kIncoming.end(), cmd) != kIncoming.end();
}

void HandleManager::OnReceiveMessage(int32_t cmd, std::span<const uint8_t> body) {
  if (!IsIncomingCommand(cmd)) {
    unknownCommands_.Write(NetLogHead() + "ignored message with unknown command " + std::to_string(cmd) + " (" +
                           std::to_string(body.size()) + " body bytes)");
    return;
  }
  auto it = handlers_.find(cmd);
  if (it == handlers_.end() || !it->second) return;
  // A fault inside a setter or a default routine loses this message only.
  try {
    it->second(body);
  } catch (const std::exception& e) {
    eng::Log::Error("net: message " + std::to_string(cmd) + " failed: " + e.what());
  }
}

}  // namespace game
