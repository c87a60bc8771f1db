/*
 * Turns the console options of the game-server connection into settings: the CA file stays in
 * NetSetting, while the test hosts and the environment are written into GameSetting. SetOption
 * checks a value before it writes, so a refused one changes no setting. It returns false for an
 * unknown flag too and leaves error untouched then, so the caller needs an empty error beforehand
 * to tell the two apart.
 */
#include "net/net_setting.h"

#include <charconv>

#include "app/game_setting.h"

namespace game {

void NetSetting::Reset() {
  socketCaFile.clear();
  socketIdleTimeoutSeconds = 20;
  webServerNamed = false;
}

std::vector<NetSetting::Option> NetSetting::Options() {
  return {{"socket-ca-file", "PEM file of the CAs trusted for the game server (default: the system store)"},
          {"server", "HOST:PORT of a test game server: the test environment's websocket and HTTP hosts"},
          {"web-server", "HOST:PORT of the test web server, when it is not the --server one"}};
}

bool NetSetting::HasOption(std::string_view flag) {
  return flag == "socket-ca-file" || flag == "server" || flag == "web-server";
}

bool NetSetting::SetOption(std::string_view flag, std::string_view value, std::string& error) {
  if (flag == "socket-ca-file") {
    if (value.empty()) {
      error = "bad value '' for --socket-ca-file (a PEM file)";
      return false;
    }
    socketCaFile = std::string(value);
    return true;
  }
  if (flag != "server" && flag != "web-server") return false;
  // The last colon splits the value: "test:8080" gives host "test" and digits "8080". Without a
  // colon both stay empty and the check below refuses them.
  const size_t colon = value.rfind(':');
  unsigned port = 0;
  const std::string_view host = colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
  const std::string_view digits = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first character that is no digit, so "80x" is caught by the end
  // pointer, while "70000" parses and fails the range.
  if (host.empty() || host.find_first_of("/ ") != std::string_view::npos || digits.empty() || ec != std::errc() ||
      end != digits.data() + digits.size() || port == 0 || port > 65535) {
    error = "bad value '" + std::string(value) + "' for --" + std::string(flag) + " (HOST:PORT, a port from 1 to 65535)";
    return false;
  }
  const std::string where = std::string(host) + ":" + std::to_string(port);
  if (flag == "web-server") {
    GameSetting::httpTestHost = "https://" + where;
    webServerNamed = true;
    return true;
  }
  GameSetting::socketEnvironment = SocketEnvironment::testingEnvironment;
  GameSetting::socketTestIP = "wss://" + where + "/websocket";
  // A web host named earlier is kept; one named later overwrites this.
  if (!webServerNamed) GameSetting::httpTestHost = "https://" + where;
  return true;
}

}  // namespace game
