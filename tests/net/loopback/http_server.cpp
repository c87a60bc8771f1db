// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include "loopback/http_server.h"

#include <openssl/evp.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "engine/crypto.h"
#include "loopback/tls_listen.h"

namespace loopback {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using json = nlohmann::json;

namespace {
// The query's values as sent: split at '&' and the first '=', nothing decoded.
std::vector<std::pair<std::string, std::string>> RawQuery(std::string_view target) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t q = target.find('?');
  // A target without '?' has no pairs at all, which CheckVersion later sees as 0 keys.
  if (q == std::string_view::npos) return out;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view part = rest.substr(0, amp);
    size_t eq = part.find('=');
    // Without '=' the find gives npos, so substr(0, eq) takes the whole part as the key and the
    // value is empty: "?a=1=2&b" yields {"a", "1=2"} and {"b", ""}.
    out.emplace_back(std::string(part.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(part.substr(eq + 1)));
    // The last part must leave the loop here: npos + 1 wraps to 0, so the substr below would
    // return the same text again without end.
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

// The first pair with the key wins. A missing key and an empty value both come back as "", so a
// caller that must tell them apart has to look at the pairs, as CheckVersion does.
std::string Value(const std::vector<std::pair<std::string, std::string>>& q, const std::string& key) {
  for (auto& [k, v] : q)
    if (k == key) return v;
  return {};
}

// Percent-escapes decoded as RFC 3986 has them; "+" stays "+" (no form decoding).
std::string PercentDecoded(const std::string& v) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // An escape is decoded only when both digits exist and are hex; otherwise the '%' is copied
    // like any other character, so "%4" and "%zz" stay as they are. "%2B" gives 2 * 16 + 11 = 43,
    // which is '+'.
    if (v[i] == '%' && i + 2 < v.size() && hex(v[i + 1]) >= 0 && hex(v[i + 2]) >= 0) {
      out += static_cast<char>(hex(v[i + 1]) * 16 + hex(v[i + 2]));
      // Skips the two digits; the loop's own step passes the '%'. Decoded output is not scanned
      // again, so "%2541" becomes "%41" and not "A".
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Base64(MD5(text)), computed here apart from the client's own code.
std::string Md5Base64(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
  // MD5 gives 16 bytes and Base64 writes 4 characters for each 3 begun, so 24 characters and a
  // terminating NUL fit well within 64. The returned length leaves the NUL out.
  unsigned char out[64];
  int len = EVP_EncodeBlock(out, digest, static_cast<int>(n));
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(len));
}

// For successful replies only. The refusals and faults in Answer build their own JSON, because
// they carry another status or no data.
std::string Envelope(const json& data) {
  json j = {{"status", 200}, {"msg", ""}, {"error", ""}, {"data", data}};
  return j.dump();
}

void PutBE(std::string& s, uint32_t v) {
  // Most significant byte first, whatever the host's byte order, as PNG requires: 64 is written as
  // 00 00 00 40.
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The length counts the data alone, while the checksum covers the type and the data but not the
// length. An empty chunk such as IEND therefore still takes 12 bytes.
void Chunk(std::string& s, const std::string& type, const std::string& data) {
  PutBE(s, static_cast<uint32_t>(data.size()));
  s += type + data;
  PutBE(s, eng::crypto::Crc32(type + data));
}
}  // namespace

std::string HttpLoopbackServer::PngBytes(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBE(ihdr, width);
  PutBE(ihdr, height);
  // The explicit length is needed because the literal holds zero bytes; read as a C string it
  // would end after two. With width and height this makes the 13 bytes an IHDR must have.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IEND", "");
  return png;
}

// Shared by the server thread, which runs ioc, and the test's threads, which come in through the
// public calls. The acceptor is built from ioc, so ioc must stay declared ahead of it.
struct HttpLoopbackServer::Impl {
  struct Session;
  HttpLoopbackServer& owner;
  HttpServerOptions options;
  asio::io_context ioc;
  ssl::context ctx{ssl::context::tls_server};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  mutable std::mutex mu;
  // Guarded by mu:
  std::vector<HttpPlayer> players;
  std::set<std::tuple<int32_t, int32_t, int>> likes;         // (liker, target, day)
  std::map<std::pair<int32_t, int>, std::vector<int32_t>> likedOn;  // (liker, day) -> targets
  std::map<int32_t, std::vector<int32_t>> newLikers;         // target -> likers since its last likes query
  // The rank last reported to each sid, against which RankingInfo measures the next move. It is
  // written by queries, not by changes to the players.
  std::map<int32_t, int32_t> lastRank;
  // Nothing removes entries, so a nonce is accepted once in the server's lifetime.
  std::set<std::string> nonces;
  int isUpdate = 0;
  HttpFault fault = HttpFault::None;
  bool avatarNotImage = false;
  std::vector<HttpRequestRecord> requests;
  std::vector<std::string> refused;
  // Only on the server thread:
  std::set<std::shared_ptr<Session>> sessions;

  Impl(HttpLoopbackServer& o, HttpServerOptions opts) : owner(o), options(std::move(opts)) {}

  // Sorts a copy, so players keeps the given order that decides ties. Like PlayerOf, RankingInfo,
  // RankingList and CheckVersion it takes no lock: the caller must hold mu, which is not
  // recursive.
  std::vector<HttpPlayer> Ranked() const {
    std::vector<HttpPlayer> r = players;
    std::stable_sort(r.begin(), r.end(), [](const HttpPlayer& a, const HttpPlayer& b) { return a.bankNoteNum > b.bankNoteNum; });
    return r;
  }
  // The pointer goes into players, so it holds only while mu is held and the vector is unchanged.
  const HttpPlayer* PlayerOf(int32_t sid) const {
    for (auto& p : players)
      if (p.sid == sid) return &p;
    return nullptr;
  }

  // A query with side effects: it moves lastRank for the sid and, with withLikers, empties its
  // list of new likers. Asking twice can therefore give two different answers.
  json RankingInfo(int32_t sid, bool withLikers) {
    auto ranked = Ranked();
    // A sid that is not among the players ranks just behind them: with 3 players it gets 4, and 0
    // likes.
    int32_t rank = static_cast<int32_t>(ranked.size()) + 1;
    int32_t likeNumber = 0;
    for (size_t i = 0; i < ranked.size(); ++i)
      if (ranked[i].sid == sid) {
        rank = static_cast<int32_t>(i + 1);
        likeNumber = ranked[i].likeNumber;
      }
    int lifting = 0;
    int32_t moved = 0;
    if (auto it = lastRank.find(sid); it != lastRank.end() && it->second != rank) {
      // A smaller rank number is a rise. From 5 to 3 gives type 1 with 2 places moved, from 3 to 5
      // gives type 2 with 2. The first query of a sid has nothing to compare with and reports 0
      // and 0.
      lifting = rank < it->second ? 1 : 2;
      moved = std::abs(rank - it->second);
    }
    lastRank[sid] = rank;
    json likers = json::array();
    if (withLikers) {
      for (int32_t liker : newLikers[sid]) {
        const HttpPlayer* p = PlayerOf(liker);
        likers.push_back({{"sid", liker},
                          {"userName", p ? p->userName : std::to_string(liker)},
                          {"avatarLink", p ? p->avatarLink : ""}});
      }
      // Each like is handed out once; a query of type 1 skips this block and leaves the likers for
      // the next type 2.
      newLikers[sid].clear();
    }
    return {{"liftingType", lifting}, {"rankingIndex", rank}, {"liftingNumber", moved}, {"likeNumber", likeNumber},
            {"likeUserList", likers}};
  }

  json RankingList() const {
    // Starting from an explicit array makes an empty ranking serialise as [] and not as null.
    json list = json::array();
    for (auto& p : Ranked())
      list.push_back({{"sid", p.sid},
                      {"userName", p.userName},
                      {"avatarLink", p.avatarLink},
                      {"likeNumber", p.likeNumber},
                      {"bankNoteNum", p.bankNoteNum}});
    return {{"rankingUserList", list}};
  }

  // Checks the signature over the raw values; "" or why it was refused.
  std::string CheckVersion(const std::vector<std::pair<std::string, std::string>>& q) {
    static const char* order[] = {"clientType", "platform", "version", "uuid", "nonce_str", "sign", "app_platform"};
    if (q.size() != 7) return "expected 7 query keys, got " + std::to_string(q.size());
    // Both the names and their order must match, and the size check above keeps q[i] in range. A
    // repeated key fails here too, since it sits where another is expected.
    for (size_t i = 0; i < 7; ++i)
      if (q[i].first != order[i]) return std::string("key ") + std::to_string(i) + " is '" + q[i].first + "'";
    auto v = [&](const char* key) { return PercentDecoded(Value(q, key)); };
    // The values are joined in their percent-decoded form with no separator, and the key goes
    // last. sign and app_platform are not part of the text.
    const std::string text = v("clientType") + v("platform") + v("version") + v("uuid") + v("nonce_str") + options.signKey;
    if (Md5Base64(text) != v("sign")) return kSignatureRefused;
    // Reached only after the signature matched, so a request with a wrong signature does not use
    // up its nonce.
    if (!nonces.insert(v("nonce_str")).second) return kNonceRepeated;
    return {};
  }

  // The reply to one request; `hang` set when it gets none.
  http::response<http::string_body> Answer(const http::request<http::string_body>& req, bool& hang) {
    const std::string target(req.target());
    const std::string path = target.substr(0, target.find('?'));
    const auto q = RawQuery(target);
    http::response<http::string_body> res{http::status::ok, req.version()};
    // One request per connection: the session closes once the reply is written.
    res.keep_alive(false);
    std::lock_guard lock(mu);
    // Recorded before any path or fault is looked at, so requests that fail, hang or get a 404
    // show up in Requests as well.
    requests.push_back({owner.clock_, target});
    // Avatars are answered ahead of the fault switch, so a fault leaves them working; only
    // avatarNotImage changes them.
    if (path.rfind("/cdn/", 0) == 0) {
      if (avatarNotImage) {
        res.set(http::field::content_type, "text/html");
        res.body() = "<html><body>not here</body></html>";
      } else {
        res.set(http::field::content_type, "image/png");
        res.body() = PngBytes(64, 64);
      }
      return res;
    }
    const bool api = path == "/user/rankingInfo" || path == "/user/rankingList" || path == "/common/getVersionInfo";
    if (!api) {
      res.result(http::status::not_found);
      res.body() = "no such path";
      return res;
    }
    res.set(http::field::content_type, "application/json");
    // Faults return before any query runs, so a faulted request leaves the last ranks, new likers
    // and nonces untouched and a retry finds them as they were.
    switch (fault) {
      case HttpFault::None: break;
      case HttpFault::Status500: res.result(http::status::internal_server_error); res.body() = "error"; return res;
      case HttpFault::Status404: res.result(http::status::not_found); res.body() = "not found"; return res;
      case HttpFault::Status400:
        res.body() = json{{"status", 400}, {"msg", kFaultMessage}, {"error", "bad request"}}.dump();
        return res;
      case HttpFault::NoData: res.body() = json{{"status", 200}, {"msg", ""}, {"error", ""}}.dump(); return res;
      case HttpFault::BadJson: res.body() = R"({"status":200,"msg":"","data":{"likeNu)"; return res;
      case HttpFault::Hang: hang = true; return res;
    }
    int32_t sid = 0;
    try {
      // stol throws on empty or non-numeric text and on values out of its range, and each case
      // falls back to sid 0. The version check carries no sid and passes through here the same
      // way.
      sid = static_cast<int32_t>(std::stol(Value(q, "sid")));
    } catch (...) {
      sid = 0;
    }
    if (path == "/user/rankingInfo") {
      const std::string type = Value(q, "ranking_type");
      if (type != "1" && type != "2") {
        res.body() = json{{"status", 400}, {"msg", "ranking_type"}, {"error", ""}}.dump();
        return res;
      }
      res.body() = Envelope(RankingInfo(sid, type == "2"));
    } else if (path == "/user/rankingList") {
      res.body() = Envelope(RankingList());
    } else {
      std::string why = CheckVersion(q);
      if (!why.empty()) {
        refused.push_back(why);
        res.body() = json{{"status", 400}, {"msg", why}, {"error", ""}}.dump();
        return res;
      }
      res.body() = Envelope({{"isUpdate", isUpdate},
                             {"updateType", 1},
                             {"fileUrl", ""},
                             {"version", "V9.9.9"},
                             {"updateContent", "loopback"},
                             {"newFileUrl", ""}});
    }
    return res;
  }

  struct Session : std::enable_shared_from_this<Session> {
    Impl& server;
    beast::ssl_stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    // Request, response and buffer are members because the asynchronous operations refer to them
    // until their handlers run.
    http::request<http::string_body> request;
    http::response<http::string_body> response;

    Session(Impl& s, tcp::socket socket) : server(s), stream(std::move(socket), s.ctx) {}
    // The erase drops the set's reference; the self held by the calling handler keeps the session
    // alive until that handler returns.
    void End() {
      beast::error_code ignored;
      beast::get_lowest_layer(stream).socket().close(ignored);
      server.sessions.erase(shared_from_this());
    }
    void Start() {
      auto self = shared_from_this();
      stream.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) return self->End();
        http::async_read(self->stream, self->buffer, self->request, [self](beast::error_code ec, size_t) {
          if (ec) return self->End();
          bool hang = false;
          self->response = self->server.Answer(self->request, hang);
          // No operation is pending after this, so the entry in sessions is all that keeps the
          // connection open.
          if (hang) return;  // held open until the server stops
          // Sets the content length from the body, so it must follow the last change to the
          // response.
          self->response.prepare_payload();
          http::async_write(self->stream, self->response, [self](beast::error_code, size_t) { self->End(); });
        });
      });
    }
  };

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      // A failed accept, such as from a closed acceptor, ends the chain; otherwise each accept
      // starts the next.
      if (ec) return;
      auto s = std::make_shared<Session>(*this, std::move(socket));
      sessions.insert(s);
      s->Start();
      Accept();
    });
  }
};

HttpLoopbackServer::HttpLoopbackServer(HttpServerOptions options)
    : impl_(std::make_unique<Impl>(*this, std::move(options))) {
  Impl& m = *impl_;
  // Runs before the thread exists: if it throws, there is no running thread to join.
  port_ = ListenOnLoopback(m.ctx, m.acceptor, m.options.bindAddress, m.options.port, m.options.certPem, m.options.keyPem);
  // The pending accept gives run() work; started without any, the thread would return at once.
  m.Accept();
  m.thread = std::thread([&m] { m.ioc.run(); });
}

HttpLoopbackServer::~HttpLoopbackServer() {
  Impl& m = *impl_;
  PostClose(m.ioc, m.acceptor, m.sessions);
  // The thread uses Impl through a plain reference, so it must have finished before impl_ is
  // destroyed.
  m.thread.join();
}

std::string HttpLoopbackServer::origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
std::string HttpLoopbackServer::AvatarUrl(const std::string& name) const { return origin() + "/cdn/" + name + ".png"; }

void HttpLoopbackServer::SetPlayers(std::vector<HttpPlayer> players) {
  std::lock_guard lock(impl_->mu);
  // Only the players are replaced. Earlier likes and last ranks stay, so the next ranking query of
  // a sid compares with the rank it was told before.
  impl_->players = std::move(players);
}
std::vector<HttpPlayer> HttpLoopbackServer::Players() const {
  std::lock_guard lock(impl_->mu);
  return impl_->Ranked();
}
void HttpLoopbackServer::UpsertPlayer(const HttpPlayer& player) {
  std::lock_guard lock(impl_->mu);
  for (auto& p : impl_->players)
    if (p.sid == player.sid) {
      p.userName = player.userName;
      p.avatarLink = player.avatarLink;
      p.bankNoteNum = player.bankNoteNum;
      return;
    }
  // A new player goes to the end, behind earlier players with equal banknotes, and keeps the like
  // count it came with.
  impl_->players.push_back(player);
}
bool HttpLoopbackServer::Like(int32_t liker, int32_t target, int day) {
  std::lock_guard lock(impl_->mu);
  HttpPlayer* p = nullptr;
  for (auto& x : impl_->players)
    if (x.sid == target) p = &x;
  // The target is tested first, so a like for an unknown player is not remembered and can still
  // count once that player exists.
  if (!p || !impl_->likes.insert({liker, target, day}).second) return false;
  ++p->likeNumber;
  impl_->newLikers[target].push_back(liker);
  impl_->likedOn[{liker, day}].push_back(target);
  return true;
}
std::vector<int32_t> HttpLoopbackServer::LikedOn(int32_t liker, int day) const {
  std::lock_guard lock(impl_->mu);
  // find, unlike operator[], adds no empty entry for a day without likes.
  auto it = impl_->likedOn.find({liker, day});
  return it == impl_->likedOn.end() ? std::vector<int32_t>{} : it->second;
}
void HttpLoopbackServer::SetUpdate(int isUpdate) {
  std::lock_guard lock(impl_->mu);
  impl_->isUpdate = isUpdate;
}
void HttpLoopbackServer::SetFault(HttpFault fault) {
  std::lock_guard lock(impl_->mu);
  impl_->fault = fault;
}
void HttpLoopbackServer::SetAvatarNotImage(bool on) {
  std::lock_guard lock(impl_->mu);
  impl_->avatarNotImage = on;
}
// Returns a copy made under the lock, so the test can walk it while the server goes on recording.
std::vector<HttpRequestRecord> HttpLoopbackServer::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}
std::vector<std::string> HttpLoopbackServer::Refused() const {
  std::lock_guard lock(impl_->mu);
  return impl_->refused;
}

}  // namespace loopback
