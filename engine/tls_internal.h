#pragma once
// The TLS client set-up shared by the websocket and HTTPS clients (engine-internal; includes
// Boost). Verification is always on: the trust store, then the peer's certificate against the
// URL's host name, with SNI for names.
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace eng::tls {

using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// The parts of "<scheme>host[:port][/path]"; false for another scheme or a malformed authority.
struct UrlParts {
  std::string host;
  uint16_t port = 443;
  std::string path = "/";  // with the query, as written
};
bool ParseUrl(std::string_view url, std::string_view scheme, UrlParts& out);

// Peer verification and the trust anchors: the system store or the CA file, plus the PEM text.
// Returns "" or the reason it failed.
std::string ConfigureClient(boost::asio::ssl::context& ctx, const std::string& caFile, const std::string& caPem);

// SNI for a host name and the host-name check on the handshake; a refused certificate leaves its
// reason in `failure`, which must outlive the handshake.
void VerifyPeer(Stream& stream, const std::string& host, std::string& failure);

// The Host header for a host and port ("[v6]" bracketed, the port unless 443).
std::string HostHeader(const std::string& host, uint16_t port);

}  // namespace eng::tls
