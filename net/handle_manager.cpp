#include "net/handle_manager.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "engine/log.h"
#include "net/my_socket_base.h"

namespace game {

namespace {
// The login reply, the records of a download in the server's order, and its end.
constexpr std::array<int32_t, 22> kIncoming = {205,  220,  223,  310,  800,  1401, 1402, 1403,
                                               1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507,
                                               1520, 1521, 1522, 1523, 1600, 104};

bool Has(const std::vector<int32_t>& list, int32_t cmd) { return std::find(list.begin(), list.end(), cmd) != list.end(); }

std::string Join(const std::vector<int32_t>& list) {
  std::string out;
  for (int32_t cmd : list) out += (out.empty() ? "" : ", ") + std::to_string(cmd);
  return out.empty() ? "nothing" : out;
}
}  // namespace

bool HandleManager::IsIncomingCommand(int32_t cmd) {
  return std::find(kIncoming.begin(), kIncoming.end(), cmd) != kIncoming.end();
}

std::string HandleManager::DownloadReport() const {
  if (!loginReplied_)
    return "no login reply (205) came" +
           (droppedBeforeLogin_ ? "; " + std::to_string(droppedBeforeLogin_) + " messages before it were dropped"
                                : std::string());
  std::vector<int32_t> missing;
  for (int32_t cmd : kIncoming)
    if (!Has(downloaded_, cmd)) missing.push_back(cmd);
  return "received " + Join(downloaded_) + "; missing " + Join(missing);
}

void HandleManager::OnReceiveMessage(int32_t cmd, std::span<const uint8_t> body) {
  if (!IsIncomingCommand(cmd)) {
    unknownCommands_.Write(NetLogHead() + "ignored message with unknown command " + std::to_string(cmd) + " (" +
                           std::to_string(body.size()) + " body bytes)");
    return;
  }
  // Before the login reply the records would belong to no known user (and 104 would enter the
  // game as user 0).
  if (cmd != 205 && loginFirst && !LoginAnswered()) {
    ++droppedBeforeLogin_;
    eng::Log::Warning("net: message " + std::to_string(cmd) + " before the login reply: dropped");
    return;
  }
  if (cmd == 205) {
    loginReplied_ = true;
    downloaded_.clear();
  }
  if (!Has(downloaded_, cmd)) downloaded_.push_back(cmd);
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
