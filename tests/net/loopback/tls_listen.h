#pragma once
// The listening side both loopback servers share: taking the port and letting it go.
// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <cstdint>
#include <string>

namespace loopback {

// Loads the certificate into ctx and opens acceptor listening at the loopback address and port
// (0: an ephemeral one); returns the port taken. Throws std::runtime_error for an address that is
// not a loopback one, a bad certificate or a port that cannot be taken.
uint16_t ListenOnLoopback(boost::asio::ssl::context& ctx, boost::asio::ip::tcp::acceptor& acceptor,
                          const std::string& bindAddress, uint16_t port, const std::string& certPem,
                          const std::string& keyPem);

// Posted to the server's thread: the acceptor closes and every open session ends.
template <class Sessions>
void PostClose(boost::asio::io_context& ioc, boost::asio::ip::tcp::acceptor& acceptor, Sessions& sessions) {
  boost::asio::post(ioc, [&acceptor, &sessions] {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    auto open = sessions;
    for (auto& s : open) s->End();
  });
}

}  // namespace loopback
