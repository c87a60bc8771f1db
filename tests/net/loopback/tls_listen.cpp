/*
 * Turns PEM text, an address and a port into a listening socket for a TLS server. It works on the
 * caller's context and acceptor and keeps no state. The address is checked first, then the
 * certificate, so a refusal of either comes before any socket is opened.
 */
#include "loopback/tls_listen.h"

#include <boost/asio.hpp>
#include <stdexcept>
#include <string>

namespace loopback {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

uint16_t ListenOnLoopback(ssl::context& ctx, tcp::acceptor& acceptor, const std::string& bindAddress, uint16_t port,
                          const std::string& certPem, const std::string& keyPem) {
  boost::system::error_code ec;
  auto address = asio::ip::make_address(bindAddress, ec);
  if (ec || !address.is_loopback()) throw std::runtime_error("the test server binds only to loopback addresses");
  ctx.use_certificate_chain(asio::buffer(certPem), ec);
  if (!ec) ctx.use_private_key(asio::buffer(keyPem), ssl::context::pem, ec);
  if (ec) throw std::runtime_error("bad test certificate: " + ec.message());
  tcp::endpoint ep(address, port);
  acceptor.open(ep.protocol(), ec);
  // Each step runs only while ec is clear, so the message below reports the first failure.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(ep, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " + ec.message());
  // Read back from the socket, because with port 0 the system picks the number.
  return acceptor.local_endpoint().port();
}

}  // namespace loopback
