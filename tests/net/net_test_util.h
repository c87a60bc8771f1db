#pragma once
// Shared pieces of the network tests: one test certificate, its CA file, and bounded waiting.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/https.h"
#include "engine/log.h"
#include "engine/websocket.h"
#include "loopback/loopback_server.h"

namespace nettest {

inline const loopback::TestCertificate& Cert() {
  static const loopback::TestCertificate c = loopback::MakeTestCertificate("DNS:localhost,IP:127.0.0.1");
  return c;
}

// The options of a client that trusts the test certificate.
template <class ClientOptions>
ClientOptions Trusting() {
  ClientOptions o;
  o.caPem = Cert().certPem;
  return o;
}
inline eng::HttpsOptions TrustingHttps() { return Trusting<eng::HttpsOptions>(); }
inline eng::WebSocketOptions TrustingWebSocket() { return Trusting<eng::WebSocketOptions>(); }

inline loopback::ServerOptions Options(const loopback::TestCertificate& c = Cert()) {
  loopback::ServerOptions o;
  o.certPem = c.certPem;
  o.keyPem = c.keyPem;
  return o;
}

// A file holding the test certificate, the trust anchor of the clients.
inline std::string CaFile() {
  static const std::string path = [] {
    auto p = std::filesystem::temp_directory_path() / ("idlepark-test-ca-" + std::to_string(::getpid()) + ".pem");
    std::ofstream(p) << Cert().certPem;
    return p.string();
  }();
  return path;
}

// A loopback port where nothing listens.
inline uint16_t ClosedPort() {
  loopback::LoopbackServer s(Options());
  return s.port();
}

// Runs `pump` until `cond` holds, for at most `ms` of real time; the network needs real time to
// answer, while game time moves only where a test steps it.
inline bool WaitFor(const std::function<void()>& pump, const std::function<bool()>& cond, int ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The log so far, a line an entry, for failure messages.
inline std::string LogText() {
  std::string all;
  for (const auto& e : eng::Log::Entries()) all += e.text + "\n";
  return all;
}

}  // namespace nettest
