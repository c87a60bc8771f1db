#pragma once
// The web server's origin and the one HTTPS client of the game. Requests are awaited tasks that
// poll the client each frame; each has the client's time limit.
#include <memory>
#include <string>

#include "app/singleton.h"
#include "engine/https.h"
#include "engine/task.h"

namespace game {

class HttpService : public Singleton<HttpService> {
 public:
  // Game seconds a request may take before it counts as failed.
  static constexpr double kRequestTimeout = 15;

  // httpHost = the origin of the configured environment.
  void OnInit();
  // httpProdHost outside the test environment, else httpTestHost.
  static std::string ConfiguredOrigin();

  eng::Task<eng::HttpsReply> Get(std::string url);
  // An avatar download; a link that is not https or names a host outside GameSetting::avatarHosts
  // (unset: the configured web server's host) fails without a request.
  eng::Task<eng::TextureReply> GetTexture(std::string url);
  static bool AvatarAllowed(const std::string& url);

  eng::HttpsClient& client();

  std::string httpHost;

 private:
  std::unique_ptr<eng::HttpsClient> client_;
  std::string clientCaFile_;
};

}  // namespace game
