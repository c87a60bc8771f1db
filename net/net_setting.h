#pragma once
// Build settings of the game-server connection that the general settings do not hold.
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct NetSetting {
  // PEM file of the authorities trusted for the game server; empty: the system trust store.
  static inline std::string socketCaFile;
  // Real seconds of a silent link before the game-server connection counts as lost (a ping goes
  // out after half of it); 0: never.
  static inline double socketIdleTimeoutSeconds = 20;
  // Whether "web-server" named the HTTP host; "server" then leaves it, in whatever order they came.
  static inline bool webServerNamed = false;

  static void Reset();

  // Console options: "socket-ca-file", and "server" HOST:PORT, which points the test environment's
  // websocket ("wss://HOST:PORT/websocket") and HTTP host ("https://HOST:PORT") at one server and
  // selects that environment; "web-server" HOST:PORT points the HTTP host at a web server of its
  // own ("https://HOST:PORT").

  struct Option {
    std::string flag;  // without the leading dashes
    std::string help;
  };
  static std::vector<Option> Options();
  // False when the flag is not one of these options; `error` is set only for a bad value.
  static bool SetOption(std::string_view flag, std::string_view value, std::string& error);
  static bool HasOption(std::string_view flag);
};

}  // namespace game
