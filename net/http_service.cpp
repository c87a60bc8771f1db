/*
 * Picks the web origin for the configured environment and sends requests through one HTTPS client,
 * made on first use. Get passes its URL straight on, while GetTexture first asks AvatarAllowed and
 * answers a refused link with an error reply.
 */
#include "net/http_service.h"

#include "app/game_setting.h"
#include "net/net_setting.h"

namespace game {

std::string HttpService::ConfiguredOrigin() {
  return GameSetting::socketEnvironment != SocketEnvironment::testingEnvironment ? GameSetting::httpProdHost
                                                                                 : GameSetting::httpTestHost;
}

void HttpService::OnInit() { httpHost = ConfiguredOrigin(); }

eng::HttpsClient& HttpService::client() {
  // The game and web servers are trusted through the same CA setting.
  if (!client_ || clientCaFile_ != NetSetting::socketCaFile) {
    eng::HttpsOptions o;
    o.caFile = NetSetting::socketCaFile;
    o.timeoutSeconds = kRequestTimeout;
    // An existing client gets the new options in place, so references handed out earlier by
    // client() stay valid.
    if (client_) client_->SetOptions(o);
    else client_ = std::make_unique<eng::HttpsClient>(o);
    clientCaFile_ = NetSetting::socketCaFile;
  }
  return *client_;
}

eng::Task<eng::HttpsReply> HttpService::Get(std::string url) { return client().Fetch(std::move(url)); }

bool HttpService::AvatarAllowed(const std::string& url) {
  eng::HttpsUrl parts;
  if (!eng::ParseHttpsUrl(url, parts)) return false;
  const std::string_view host = parts.host;
  // An empty list admits only the configured origin's host. It is worked out afresh, so this does
  // not depend on OnInit having set httpHost.
  if (GameSetting::avatarHosts.empty()) {
    eng::HttpsUrl web;
    return eng::ParseHttpsUrl(ConfiguredOrigin(), web) && web.host == host;
  }
  std::string_view list = GameSetting::avatarHosts;
  while (!list.empty()) {
    size_t comma = list.find(',');
    // For the last entry comma is npos, and substr then takes the rest.
    std::string_view entry = list.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    // Hosts must match in full: the entry a.b does not admit c.a.b.
    if (!entry.empty() && entry == host) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

namespace {
eng::Task<eng::TextureReply> Refused(std::string url) {
  eng::TextureReply r;
  r.error = "avatar link refused (https from the configured hosts only): " + url;
  co_return r;
}
}  // namespace

eng::Task<eng::TextureReply> HttpService::GetTexture(std::string url) {
  if (!AvatarAllowed(url)) return Refused(std::move(url));
  return client().FetchTexture(std::move(url));
}

}  // namespace game
