// The loopback game server by hand: idle_loopback_server --port P [--cert FILE --key FILE]
// [--write-cert FILE] [--log FILE] [--http-port P] [--new-player-state FILE] (--help lists them). Without --cert it
// makes a certificate for localhost and 127.0.0.1 and writes it (the CA file for --socket-ca-file)
// to --write-cert. It plays the game server: accounts by device, downloads, stored uploads (in
// memory, for the process's life); with --new-player-state every new account starts with that
// stored player state. With --http-port the loopback web server runs beside it (0: an ephemeral
// port) and shares the game state: every account is in its ranking beside a few neighbours, a
// like over the websocket counts there. The avatar links are served as the clients uploaded them.
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/game_setting.h"
#include "host/player_state.h"
#include "pb_cs_bag.pb.h"
#include "loopback/http_server.h"
#include "loopback/loopback_server.h"

namespace {
constexpr const char* kUsage =
    "usage: idle_loopback_server [options]\n"
    "  --port P               websocket port on the bind address (0: an ephemeral one; default 0)\n"
    "  --bind ADDRESS         a loopback address to listen on (default 127.0.0.1)\n"
    "  --cert FILE            PEM certificate chain to serve (default: one made for localhost and 127.0.0.1)\n"
    "  --key FILE             PEM private key of --cert (default: the --cert file)\n"
    "  --write-cert FILE      write the made certificate there (the client's --socket-ca-file)\n"
    "  --log FILE             append a line per connection event and received frame\n"
    "  --http-port P          run the loopback web server beside it on port P (0: an ephemeral one)\n"
    "  --new-player-state F   every new account starts from the stored player state in F\n"
    "  --help                 this text\n"
    "It prints the websocket URL, then (with --http-port) the web server's origin, and serves until\n"
    "SIGINT or SIGTERM.\n";

volatile std::sig_atomic_t stop = 0;
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The players already in the ranking when the web server starts (sids apart from the accounts').
std::vector<loopback::HttpPlayer> Neighbours(const loopback::HttpLoopbackServer& web) {
  return {{501, "摩天轮老王", web.AvatarUrl("neighbour501"), 12, 50000},
          {502, "旋转木马", web.AvatarUrl("neighbour502"), 3, 9000},
          {503, "", web.AvatarUrl("neighbour503"), 0, 300}};
}

// An account as the web server ranks it: its stored banknotes and the avatar link it uploaded.
loopback::HttpPlayer RankedAccount(const loopback::Account& a) {
  loopback::HttpPlayer p;
  p.sid = static_cast<int32_t>(a.sid);
  p.userName = a.userName;
  p.avatarLink = a.avatarLink;
  if (auto it = a.records.find(1411); it != a.records.end()) {
    pb_cs_bag::ReqUpdateBagInfo bag;
    if (bag.ParseFromString(it->second)) p.bankNoteNum = bag.banknotenum();
  }
  return p;
}
}  // namespace

int main(int argc, char** argv) {
  loopback::ServerOptions options;
  options.gameState = true;  // by hand it plays the game server
  std::string certFile, keyFile, writeCert, newPlayerState;
  int httpPort = -1;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << kUsage;
      return 0;
    }
  try {
    for (int i = 1; i < argc; i += 2) {
      std::string flag = argv[i];
      if (i + 1 >= argc) {
        std::cerr << "option " << flag << " needs a value\n" << kUsage;
        return 2;
      }
      std::string value = argv[i + 1];
      if (flag == "--port") {
        int p = std::stoi(value);
        if (p < 0 || p > 65535) throw std::runtime_error("bad port " + value);
        options.port = static_cast<uint16_t>(p);
      } else if (flag == "--bind") options.bindAddress = value;
      else if (flag == "--cert") certFile = value;
      else if (flag == "--key") keyFile = value;
      else if (flag == "--write-cert") writeCert = value;
      else if (flag == "--log") options.logFile = value;
      else if (flag == "--new-player-state") newPlayerState = value;
      else if (flag == "--http-port") {
        httpPort = std::stoi(value);
        if (httpPort < 0 || httpPort > 65535) throw std::runtime_error("bad port " + value);
      }
      else {
        std::cerr << "unknown option " << flag << "\n" << kUsage;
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
    std::vector<std::pair<int32_t, std::string>> state;
    if (!newPlayerState.empty()) {
      std::vector<host::PlayerRecord> records;
      std::string error;
      if (!host::LoadPlayerState(newPlayerState, records, error)) throw std::runtime_error(newPlayerState + ": " + error);
      for (auto& r : records) state.emplace_back(r.command, r.body);
    }
    // The web server first: the game state points at it.
    std::unique_ptr<loopback::HttpLoopbackServer> web;
    if (httpPort >= 0) {
      web = std::make_unique<loopback::HttpLoopbackServer>(loopback::HttpServerOptions{
          options.certPem, options.keyPem, options.bindAddress, static_cast<uint16_t>(httpPort),
          game::GameSetting::versionSignKey});
      web->SetPlayers(Neighbours(*web));
    }
    std::string stateError;
    options.setUpAccounts = [&](loopback::GameAccounts& accounts) {
      if (!accounts.SetNewAccountState(state, stateError)) return;
      if (!web) return;
      loopback::HttpLoopbackServer* w = web.get();
      accounts.likeStore = [w](uint32_t liker, uint32_t target, const std::string& day) {
        return w->Like(static_cast<int32_t>(liker), static_cast<int32_t>(target), loopback::DayNumber(day));
      };
      accounts.changed = [w](const loopback::Account& a) { w->UpsertPlayer(RankedAccount(a)); };
    };
    loopback::LoopbackServer server(options);
    if (!stateError.empty()) throw std::runtime_error(newPlayerState + ": " + stateError);
    std::cout << server.url() << std::endl;
    if (web) std::cout << web->origin() << std::endl;
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
