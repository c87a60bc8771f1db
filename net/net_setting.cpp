#include "net/net_setting.h"

namespace game {

void NetSetting::Reset() { socketCaFile.clear(); }

std::vector<NetSetting::Option> NetSetting::Options() {
  return {{"socket-ca-file", "PEM file of the CAs trusted for the game server (default: the system store)"}};
}

bool NetSetting::HasOption(std::string_view flag) { return flag == "socket-ca-file"; }

bool NetSetting::SetOption(std::string_view flag, std::string_view value, std::string& error) {
  if (flag != "socket-ca-file") return false;
  if (value.empty()) {
    error = "bad value '' for --socket-ca-file (a PEM file)";
    return false;
  }
  socketCaFile = std::string(value);
  return true;
}

}  // namespace game
