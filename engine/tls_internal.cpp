// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include "engine/tls_internal.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/address.hpp>
#include <charconv>

namespace eng::tls {

namespace asio = boost::asio;
namespace ssl = asio::ssl;

bool ParseUrl(std::string_view url, std::string_view scheme, UrlParts& out) {
  if (url.substr(0, scheme.size()) != scheme) return false;
  std::string_view rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  UrlParts u;
  u.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (authority.empty()) return false;
  std::string_view host = authority, port;
  if (authority.front() == '[') {  // [v6]:port
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return false;
  }
  // A query with no slash before it, as in "host?x=1", is still part of the authority here and is
  // refused, as is a "user@host" form.
  if (host.empty() || host.find_first_of("@ /?#") != std::string_view::npos) return false;
  if (!port.empty()) {
    unsigned p = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // The end check refuses trailing text such as "80x". The range is tested before the cast,
    // which would otherwise wrap 65537 to 1.
    if (ec != std::errc() || end != port.data() + port.size() || p == 0 || p > 65535) return false;
    u.port = static_cast<uint16_t>(p);
  }
  u.host = std::string(host);
  out = std::move(u);
  return true;
}

std::string ConfigureClient(ssl::context& ctx, const std::string& caFile, const std::string& caPem) {
  boost::system::error_code ec;
  ctx.set_verify_mode(ssl::verify_peer, ec);
  if (caFile.empty()) {
    ctx.set_default_verify_paths(ec);
    if (ec) return "cannot load the system trust store: " + ec.message();
  } else {
    ctx.load_verify_file(caFile, ec);
    if (ec) return "cannot load CA file '" + caFile + "': " + ec.message();
  }
  // The PEM text adds to the anchors loaded above and does not replace them.
  if (!caPem.empty()) {
    ctx.add_certificate_authority(asio::buffer(caPem), ec);
    if (ec) return "cannot load the given CA certificate: " + ec.message();
  }
  return {};
}

void VerifyPeer(Stream& stream, const std::string& host, std::string& failure) {
  boost::system::error_code addrEc;
  // Only the error matters: a host that does not parse as an address is taken for a name.
  asio::ip::make_address(host, addrEc);
  // SNI carries names only, never address literals.
  if (addrEc) SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
  // Runs during the handshake, for each certificate of the chain, and returning false ends it. The
  // host is copied into the callback, while failure is held by reference. The name check looks at
  // the peer's own certificate and lets the issuers above it through.
  stream.set_verify_callback(
      [&failure, host, check = ssl::host_name_verification(host)](bool preverified, ssl::verify_context& vc) mutable {
        if (!preverified) {
          // The reason has to be read here, while the store context is at hand.
          int err = X509_STORE_CTX_get_error(vc.native_handle());
          failure = std::string("certificate verify failed: ") + X509_verify_cert_error_string(err);
          return false;
        }
        if (!check(preverified, vc)) {
          failure = "certificate verify failed: the certificate does not match host '" + host + "'";
          return false;
        }
        return true;
      });
}

std::string HostHeader(const std::string& host, uint16_t port) {
  // ParseUrl strips the brackets, so a colon in the host means a v6 literal: "::1" with port 8443
  // becomes "[::1]:8443".
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 443) h += ":" + std::to_string(port);
  return h;
}

}  // namespace eng::tls
