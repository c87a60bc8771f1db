// The loopback game server by hand: idle_loopback_server --port P [--cert FILE --key FILE]
// [--write-cert FILE] [--log FILE] [--http-port P]. Without --cert it makes a certificate for
// localhost and 127.0.0.1 and writes it (the CA file for --socket-ca-file) to --write-cert. It plays
// the game server: accounts by device, downloads, stored uploads (in memory, for the process's
// life). With --http-port the loopback web server runs beside it (0: an ephemeral port).
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/game_setting.h"
#include "loopback/http_server.h"
#include "loopback/loopback_server.h"

namespace {
volatile std::sig_atomic_t stop = 0;
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

int main(int argc, char** argv) {
  loopback::ServerOptions options;
  options.gameState = true;  // by hand it plays the game server
  std::string certFile, keyFile, writeCert;
  int httpPort = -1;
  try {
    for (int i = 1; i + 1 < argc; i += 2) {
      std::string flag = argv[i], value = argv[i + 1];
      if (flag == "--port") {
        int p = std::stoi(value);
        if (p < 0 || p > 65535) throw std::runtime_error("bad port " + value);
        options.port = static_cast<uint16_t>(p);
      } else if (flag == "--bind") options.bindAddress = value;
      else if (flag == "--cert") certFile = value;
      else if (flag == "--key") keyFile = value;
      else if (flag == "--write-cert") writeCert = value;
      else if (flag == "--log") options.logFile = value;
      else if (flag == "--http-port") {
        httpPort = std::stoi(value);
        if (httpPort < 0 || httpPort > 65535) throw std::runtime_error("bad port " + value);
      }
      else {
        std::cerr << "unknown option " << flag << "\n";
        return 2;
      }
    }
    if (!certFile.empty()) {
      options.certPem = ReadFile(certFile);
      options.keyPem = ReadFile(keyFile.empty() ? certFile : keyFile);
    } else {
      auto cert = loopback::MakeTestCertificate("DNS:localhost,IP:127.0.0.1");
      options.certPem = cert.certPem;
      options.keyPem = cert.keyPem;
      if (!writeCert.empty()) std::ofstream(writeCert) << cert.certPem;
    }
    loopback::LoopbackServer server(options);
    std::cout << server.url() << std::endl;
    // The web server beside it, with the same certificate and the client's default signing key.
    std::unique_ptr<loopback::HttpLoopbackServer> web;
    if (httpPort >= 0) {
      web = std::make_unique<loopback::HttpLoopbackServer>(loopback::HttpServerOptions{
          options.certPem, options.keyPem, options.bindAddress, static_cast<uint16_t>(httpPort),
          game::GameSetting::versionSignKey});
      std::cout << web->origin() << std::endl;
    }
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
