/*
 * Asks the web server whether an update is due and clears openLevel when the answer is yes.
 * InitSystem awaits the query for two login types and does nothing for the others; CheckVersionUrl
 * signs and encodes the request. A failed transfer, an unreadable reply or a refused status is
 * logged and leaves the settings unchanged.
 */
#include "net/update_system.h"

#include "app/game_setting.h"
#include "app/player_prefs.h"
#include "engine/crypto.h"
#include "engine/log.h"
#include "net/http_service.h"
#include "net/ranking_records.h"

namespace game {

eng::Task<void> UpdateSystem::InitSystem() {
  if (GameSetting::loginType == LoginType::douYin || GameSetting::loginType == LoginType::weiXin)
    co_await HttpCheckVersionData();
}

std::string UpdateSystem::GenerateMD5Signature(std::string_view text, std::string_view key) {
  std::string signedText(text);
  signedText += key;
  return eng::crypto::Md5Base64(signedText);
}

std::string UpdateSystem::Escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Read as unsigned char so that a byte above 0x7F gives a table index from 0 to 15 and not a
  // negative one. "+" is 0x2B and becomes %2B.
  for (unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string UpdateSystem::CheckVersionUrl(const std::string& origin, const std::string& uuid, const std::string& nonce) {
  // The signature covers the raw values in this order, with the key last. Encoding comes after it,
  // so another order or signing the encoded text would give a different signature. appPlatform is
  // sent but not signed.
  const std::string sign = GenerateMD5Signature(
      GameSetting::clientType + GameSetting::platform + GameSetting::version + uuid + nonce, GameSetting::versionSignKey);
  return origin + "/common/getVersionInfo?clientType=" + Escape(GameSetting::clientType) +
         "&platform=" + Escape(GameSetting::platform) + "&version=" + Escape(GameSetting::version) +
         "&uuid=" + Escape(uuid) + "&nonce_str=" + Escape(nonce) + "&sign=" + Escape(sign) +
         "&app_platform=" + Escape(GameSetting::appPlatform);
}

eng::Task<void> UpdateSystem::HttpCheckVersionData() {
  // The HTTP service is not set up yet: the origin comes from the settings.
  const std::string url = CheckVersionUrl(HttpService::ConfiguredOrigin(), PlayerPrefs::Instance().DeviceIdentifier(),
                                          eng::crypto::NewGuidV4());
  ++requests;
  const eng::HttpsReply reply = co_await HttpService::Instance().Get(url);
  if (!reply.ok) {
    eng::Log::Error("发送数据错误[" + reply.error + "]");
    co_return;
  }
  CheckVersionResponse r;
  std::string why;
  if (!ReadWebResponse(reply.body, r, why)) {
    eng::Log::Error("version check: the reply does not fit: " + why);
    co_return;
  }
  // Only isUpdate equal to 1 counts; a missing key reads as 0 and leaves openLevel as it was.
  if (r.status == 200) {
    if (!r.data) eng::Log::Error("数据为空");
    else if (r.data->isUpdate == 1) GameSetting::openLevel = false;
  } else if (r.status == 400) {
    eng::Log::Error("接收数据异常[" + r.msg + "]");
  }
}

}  // namespace game
