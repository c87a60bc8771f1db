#pragma once
// Build settings of the whole game. Fixed for a run; the console may set them before start-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class LoginType : int32_t { local = 0, deviceUID = 1, douYin = 2, weiXin = 3 };
enum class SocketEnvironment : int32_t { testingEnvironment = 0, productionEnvironment = 1 };
enum class AssetLoadPathAndType : int32_t {
  Editor = 0,
  LocalStreamingAssetsPath = 1,
  LocalPersistentDataPath = 2,
  RemotePath = 3,
  WebGLPath = 4,
};

struct GameSetting {
  static inline std::string version = "V1.1.0";
  static inline bool inReview = false;
  static inline std::string clientType = "1";
  static inline std::string platform = "1";
  static inline std::string appPlatform = "1";
  static inline AssetLoadPathAndType assetLoadPathType = AssetLoadPathAndType::LocalStreamingAssetsPath;
  static inline LoginType loginType = LoginType::deviceUID;
  static inline SocketEnvironment socketEnvironment = SocketEnvironment::productionEnvironment;
  static inline std::string socketTestIP = "wss://test-game.idlepark.cn:8443/websocket";
  static inline std::string socketProductionIP = "wss://game.idlepark.cn/websocket";
  static inline std::string httpTestHost = "https://test-api.idlepark.cn:8443";
  static inline std::string httpProdHost = "https://api.idlepark.cn";
  // The key the version check's signature shares with the web server (32 lower-case hex digits).
  static inline std::string versionSignKey = "3f9c1a7e5b2d4c8e9a0b6d1f7e3c5a92";
  // The hosts avatar images may come from, separated by commas (https only); empty: the host of
  // the configured web server.
  static inline std::string avatarHosts;
  // The avatar link the user-info upload names; empty: "/cdn/.../DefaultAvatar.png" on the
  // configured web server.
  static inline std::string defaultAvatarLink;
  static inline int32_t mapIndex = 0;
  static inline bool openGuide = true;
  static inline bool openIconUnlock = true;
  static inline bool openLevel = true;
  // The developer tools (frame-rate overlay, test keys) act only when on.
  static inline bool debugTools = false;
  // The remote asset host's root for the host load mode; ends with a slash.
  static inline std::string remoteAssetRoot = "https://cdn.idlepark.cn/";
  // The device save store's database file; empty: "save.db" in the user's data folder.
  static inline std::string savePath;

  // Every setting back to its built-in default.
  static void Reset();

  // One console option per setting: "--login-type" for loginType and so on.
  struct Option {
    std::string flag;  // without the leading dashes, e.g. "login-type"
    std::string help;
  };
  static std::vector<Option> Options();
  // Sets the setting behind the option from its text value; false with a one-line error otherwise.
  static bool SetOption(std::string_view flag, std::string_view value, std::string& error);
};

}  // namespace game
