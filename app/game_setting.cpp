/*
 * Turns text options into writes to the static GameSetting fields. One table pairs a flag and its
 * help text with a function that parses a value and stores it; Options lists that table and
 * SetOption searches it, so a new row serves both. Reset puts the fields back to their defaults
 * without touching the table. Nothing here locks, so settings are best written before other
 * threads read them.
 */
#include "app/game_setting.h"

#include <charconv>
#include <functional>

namespace game {

// These values repeat the initialisers in the header, so a default changed in one place must
// change in the other, or a reset game differs from a freshly started one. debugTools is reset
// here too, though the option table has no row for it.
void GameSetting::Reset() {
  version = "V1.1.0";
  inReview = false;
  clientType = "1";
  platform = "1";
  appPlatform = "1";
  assetLoadPathType = AssetLoadPathAndType::LocalStreamingAssetsPath;
  loginType = LoginType::deviceUID;
  socketEnvironment = SocketEnvironment::productionEnvironment;
  socketTestIP = "wss://test-game.idlepark.cn:8443/websocket";
  socketProductionIP = "wss://game.idlepark.cn/websocket";
  httpTestHost = "https://test-api.idlepark.cn:8443";
  httpProdHost = "https://api.idlepark.cn";
  versionSignKey = "3f9c1a7e5b2d4c8e9a0b6d1f7e3c5a92";
  avatarHosts.clear();
  defaultAvatarLink.clear();
  mapIndex = 0;
  openGuide = true;
  openIconUnlock = true;
  openLevel = true;
  debugTools = false;
  remoteAssetRoot = "https://cdn.idlepark.cn/";
  savePath.clear();
}

namespace {
// Accepts only a whole decimal number within lo..hi, both ends included. "2x" fails because
// parsing stops before the end, "" and "+1" fail because from_chars finds no number, and an
// overflowing value comes back as an error code. out is written only on success, so a refused
// value leaves the caller's variable alone.
bool ParseInt(std::string_view v, int lo, int hi, int& out) {
  int x = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
  if (ec != std::errc() || p != v.data() + v.size() || x < lo || x > hi) return false;
  out = x;
  return true;
}
// The match is exact and case-sensitive: "on" works, "On" and "yes" are refused and leave out
// unchanged.
bool ParseBool(std::string_view v, bool& out) {
  if (v == "1" || v == "true" || v == "on") { out = true; return true; }
  if (v == "0" || v == "false" || v == "off") { out = false; return true; }
  return false;
}

// One table row. set returns false for a value it refuses, and must then leave the setting as it
// was, since SetOption only reports the failure and undoes nothing.
struct Setter {
  const char* flag;
  const char* help;
  std::function<bool(std::string_view)> set;
};

// The cast does not check that x names an enumerator, so lo..hi must match the declared values,
// which works while they have no gaps: LoginType uses 0..3. A new enumerator needs a wider range
// here and a longer help text. target is held by reference and must outlive the table, as static
// fields do.
template <class E>
Setter EnumSetter(const char* flag, const char* help, E& target, int lo, int hi) {
  return {flag, help, [&target, lo, hi](std::string_view v) {
            int x;
            if (!ParseInt(v, lo, hi, x)) return false;
            target = static_cast<E>(x);
            return true;
          }};
}
Setter BoolSetter(const char* flag, const char* help, bool& target) {
  return {flag, help, [&target](std::string_view v) { return ParseBool(v, target); }};
}
// Takes any text, the empty one included, so it never reports a bad value. Passing "" to save-path
// therefore brings back the default location.
Setter StringSetter(const char* flag, const char* help, std::string& target) {
  return {flag, help, [&target](std::string_view v) { target = std::string(v); return true; }};
}

// Built on the first call and kept for the whole run. The rows refer to the fields themselves, not
// to copies, so they still work after Reset. The row order is the order Options returns.
const std::vector<Setter>& Setters() {
  static const std::vector<Setter> s = {
      StringSetter("version", "version text shown and sent with the version check", GameSetting::version),
      BoolSetter("in-review", "0|1: every crossing takes 1 s", GameSetting::inReview),
      StringSetter("client-type", "client type sent with the version check", GameSetting::clientType),
      StringSetter("platform", "platform sent with the version check", GameSetting::platform),
      StringSetter("app-platform", "app platform sent with the version check", GameSetting::appPlatform),
      EnumSetter("asset-load-path-type", "0..4: asset load mode (1 = bundled files)", GameSetting::assetLoadPathType, 0, 4),
      EnumSetter("login-type", "0 local, 1 device id, 2 douyin, 3 weixin", GameSetting::loginType, 0, 3),
      EnumSetter("socket-environment", "0 test, 1 production server addresses", GameSetting::socketEnvironment, 0, 1),
      StringSetter("socket-test-ip", "test game server websocket URL", GameSetting::socketTestIP),
      StringSetter("socket-production-ip", "production game server websocket URL", GameSetting::socketProductionIP),
      StringSetter("http-test-host", "test web server origin", GameSetting::httpTestHost),
      StringSetter("http-prod-host", "production web server origin", GameSetting::httpProdHost),
      StringSetter("version-sign-key", "key of the version check's signature", GameSetting::versionSignKey),
      StringSetter("avatar-hosts", "hosts avatar images may come from, comma-separated (default: the web server's)",
                   GameSetting::avatarHosts),
      StringSetter("default-avatar-link", "avatar link of the user-info upload (default: on the web server)",
                   GameSetting::defaultAvatarLink),
      {"map-index", "0..3: a new player's start map (list position)",
       [](std::string_view v) {
         int x;
         if (!ParseInt(v, 0, 3, x)) return false;
         GameSetting::mapIndex = x;
         return true;
       }},
      BoolSetter("open-guide", "0|1: tutorials may run", GameSetting::openGuide),
      BoolSetter("open-icon-unlock", "0|1: feature buttons hidden until unlocked", GameSetting::openIconUnlock),
      BoolSetter("open-level", "0|1: the hidden-object mini-game is offered", GameSetting::openLevel),
      StringSetter("remote-asset-root", "remote asset host root for load mode 3", GameSetting::remoteAssetRoot),
      StringSetter("save-path", "device save store file (default: the user's data folder)", GameSetting::savePath),
  };
  return s;
}
}  // namespace

std::vector<GameSetting::Option> GameSetting::Options() {
  std::vector<Option> out;
  for (auto& s : Setters()) out.push_back({s.flag, s.help});
  return out;
}

// flag comes without its dashes; the messages add them. error is written only on failure. For
// example, "login-type" with "4" is outside 0..3, so the text starts "bad value '4' for
// --login-type" and ends with the row's help in brackets.
bool GameSetting::SetOption(std::string_view flag, std::string_view value, std::string& error) {
  for (auto& s : Setters()) {
    if (flag != s.flag) continue;
    if (s.set(value)) return true;
    error = "bad value '" + std::string(value) + "' for --" + std::string(flag) + " (" + s.help + ")";
    return false;
  }
  error = "unknown option --" + std::string(flag);
  return false;
}

}  // namespace game
