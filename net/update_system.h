#pragma once
// The version check of the platform logins (douYin, weiXin): one signed GET at start-up; an
// update reported switches the hidden-object mini-game off for the run. Every failure is a log
// line and start-up goes on; the request has the HTTP client's time limit.
#include <string>
#include <string_view>

#include "app/singleton.h"
#include "engine/task.h"

namespace game {

class UpdateSystem : public Singleton<UpdateSystem> {
 public:
  eng::Task<void> InitSystem();
  eng::Task<void> HttpCheckVersionData();
  // Base64 of the MD5 digest of the UTF-8 text followed by the key (24 characters).
  static std::string GenerateMD5Signature(std::string_view text, std::string_view key);
  // The request URL for the given device id and nonce. Every value is percent-encoded (RFC 3986
  // unreserved characters kept), so the "+" of a signature is not read as a space.
  static std::string CheckVersionUrl(const std::string& origin, const std::string& uuid, const std::string& nonce);
  static std::string Escape(std::string_view value);

  // Requests sent so far.
  int requests = 0;
};

}  // namespace game
