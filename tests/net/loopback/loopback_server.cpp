// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include "loopback/loopback_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/clock.h"
#include "loopback/tls_listen.h"
#include "net/my_socket_base.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_login.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace loopback {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {
std::string BioText(BIO* bio) {
  char* data = nullptr;
  // The memory belongs to the BIO, so the text is copied out before the caller frees it. It is not
  // NUL-terminated, hence the length.
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}
}  // namespace

TestCertificate MakeTestCertificate(const std::string& subjectAltNames) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("EVP_EC_gen failed");
  X509* cert = X509_new();
  // The field counts from 0, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, which tolerates a slightly slow clock, until 24 hours from now. Both
  // are relative to this call, so a stored certificate expires within a day.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("idlepark loopback"),
                             -1, -1, 0);
  // Issuer and subject are the same and the certificate is signed with its own key, so a client
  // has to be given this very certificate to trust it.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // Takes OpenSSL's configuration syntax, for example "DNS:localhost". Text it cannot parse gives
  // null, which ok carries to the throw at the end.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, subjectAltNames.c_str());
  bool ok = san && X509_add_ext(cert, san, -1) == 1;
  // X509_add_ext stored a copy, so this one is freed whether or not it was added; null is
  // accepted.
  X509_EXTENSION_free(san);
  // Signing comes last because the signature covers every field and extension set above.
  ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  TestCertificate out;
  if (ok) {
    BIO* c = BIO_new(BIO_s_mem());
    BIO* k = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(c, cert);
    PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.certPem = BioText(c);
    out.keyPem = BioText(k);
    BIO_free(c);
    BIO_free(k);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  // Thrown only after the certificate and key are freed, so a failure leaks neither.
  if (!ok) throw std::runtime_error("certificate generation failed");
  return out;
}

std::vector<uint8_t> Frame(int32_t cmd, const std::string& body) {
  return game::FrameCodec::Encode(cmd, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

std::vector<uint8_t> WithLengthField(std::vector<uint8_t> frame, int32_t length) {
  auto b = game::FrameCodec::IntToBytes(length);
  // Only the first four bytes change and the real size stays, which gives a frame whose length
  // field disagrees with its content. A frame shorter than four bytes is overwritten as far as it
  // goes.
  for (size_t i = 0; i < 4 && i < frame.size(); ++i) frame[i] = b[i];
  return frame;
}

namespace {
std::string DecodeBody(int32_t cmd, const std::vector<uint8_t>& body) {
  std::string bytes(body.begin(), body.end());
  // The argument only picks the message type to parse into. A body that does not parse still
  // yields a text, so decoding for the log never rejects a frame.
  auto text = [&](auto msg) { return msg.ParseFromString(bytes) ? msg.ShortDebugString() : std::string("<unparsable>"); };
  switch (cmd) {
    case 100: return text(pb_cs_login::ReqLogin());
    case 203: return text(pb_cs_account::ReqUpdatePlayerInfo());
    case 221: return text(pb_cs_account::ReqUpdateFinishStatus());
    case 222: return text(pb_cs_account::ReqUpdateLikeInfo());
    case 311: return text(pb_cs_setting::ReqUpdateVoiceSetting());
    case 810: return text(pb_cs_task_daily::ReqUpdateTaskInfo());
    case 1411: return text(pb_cs_bag::ReqUpdateBagInfo());
    case 1412: return text(pb_cs_bag::ReqUpdateMapDataInfo());
    case 1413: return text(pb_cs_bag::ReqUpdateTouristInfo());
    case 1510: return text(pb_cs_bag::ReqUpdateAchieveInfo());
    case 1515: return text(pb_cs_bag::ReqUpdateStaffList());
    case 1530: return text(pb_cs_bag::ReqUpdateAdvInvestment());
    case 1532: return text(pb_cs_bag::ReqUpdateBoothModule());
    case 1610: return text(pb_cs_level::ReqUpdateLevelInfo());
    default: return std::to_string(body.size()) + " bytes";
  }
}
}  // namespace

// Two kinds of state meet here. What mu guards is open to the test's threads; sessions belong to
// the server thread alone, so the public calls reach them by posting to ioc.
struct LoopbackServer::Impl {
  struct Session;

  LoopbackServer& owner;
  ServerOptions options;
  asio::io_context ioc;
  ssl::context ctx{ssl::context::tls_server};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  mutable std::mutex mu;
  // Guarded by mu:
  std::map<int32_t, std::vector<std::vector<uint8_t>>> scripts;
  Faults faults;
  std::vector<FrameRecord> frames;
  std::vector<std::string> rejected, errors;
  // attempts counts each accepted TCP connection, connections only those whose WebSocket handshake
  // succeeded. A client stopped at TLS or refused at the upgrade raises the first alone.
  int connections = 0, attempts = 0;
  GameAccounts accounts;
  // Empty means the machine's clock. A set text stands still until it is changed.
  std::string dateTime;
  std::ofstream logFile;
  // Only on the server thread:
  std::set<std::shared_ptr<Session>> sessions;

  Impl(LoopbackServer& o, ServerOptions opts) : owner(o), options(std::move(opts)) {}

  // Every line starts with the machine's local time, to the millisecond.
  void Log(const std::string& line) {
    if (!logFile.is_open()) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[96];
    // Zero-padded, so lines sort by time as text: "2026/01/05 09:07:03.042 ". tm counts years from
    // 1900 and months from 0.
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    // endl flushes each line, so the log can be followed while the server runs and survives an
    // abrupt end of the test.
    logFile << stamp << line << std::endl;
  }
  // Under mu.
  std::string Now() const {
    if (!dateTime.empty()) return dateTime;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    eng::DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return eng::Clock::Format(d);
  }

  // One connection's path: TLS handshake, HTTP upgrade request, WebSocket accept, then a loop of
  // Read and OnFrame until End. A single thread runs ioc, so handlers never overlap and these
  // members need no lock. Each handler holds self, which keeps the session alive while an
  // operation is pending.
  struct Session : std::enable_shared_from_this<Session> {
    Impl& server;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    // The front is the message being written and must stay in place until its write completes; the
    // rest wait behind it.
    std::deque<std::vector<uint8_t>> outbox;
    bool writing = false, open = false, closing = false;
    // Silenced: reads and answers nothing (no pong either), the TCP connection left open.
    bool silent = false;
    int received = 0;
    std::string device;  // set by the session's login, for the game state
    asio::steady_timer delay;

    Session(Impl& s, tcp::socket socket) : server(s), ws(std::move(socket), s.ctx), delay(s.ioc) {}

    // Copies the switches so that mu is not held while the caller acts on them.
    Faults CurrentFaults() {
      std::lock_guard lock(server.mu);
      return server.faults;
    }
    void Error(const std::string& what) {
      // mu is not recursive, so Error must not be called from code that already holds it.
      std::lock_guard lock(server.mu);
      server.errors.push_back(what);
      server.Log("error " + what);
    }
    void End() {
      if (!device.empty()) {
        std::lock_guard lock(server.mu);
        server.accounts.OnDisconnect(device, server.Now());
        // Clearing the device makes a second End skip the account, so one connection reports one
        // disconnect at most.
        device.clear();
      }
      open = false;
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().close(ignored);
      // A loop over sessions that calls End must walk a copy, since this changes the set.
      server.sessions.erase(shared_from_this());
    }

    void Start() {
      if (CurrentFaults().abortTls) return End();
      auto self = shared_from_this();
      // Ten seconds cover the TLS handshake and the upgrade request together, so a client that
      // connects and says nothing does not hold its session for good.
      beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
      ws.next_layer().async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) {
          self->Error("tls: " + ec.message());
          return self->End();
        }
        // The upgrade request is read as plain HTTP first, so that its path can be checked and
        // refused with a real HTTP status before any WebSocket exists.
        http::async_read(self->ws.next_layer(), self->buffer, self->request,
                         [self](beast::error_code ec, size_t) { self->OnRequest(ec); });
      });
    }

    void OnRequest(beast::error_code ec) {
      auto self = shared_from_this();
      if (ec) {
        Error("http: " + ec.message());
        return End();
      }
      bool refuse = CurrentFaults().refuseHandshake;
      if (!websocket::is_upgrade(request) || request.target() != "/websocket" || refuse) {
        // Shared because the write refers to the response until its handler runs. The refuse
        // switch gives 403 even for a valid path; otherwise a wrong path or a request that is no
        // upgrade gives 404.
        auto res = std::make_shared<http::response<http::string_body>>(
            refuse ? http::status::forbidden : http::status::not_found, request.version());
        res->set(http::field::content_type, "text/plain");
        res->body() = refuse ? "refused" : "no such path";
        res->prepare_payload();
        Error(std::string("handshake refused for ") + std::string(request.target()));
        http::async_write(ws.next_layer(), *res, [self, res](beast::error_code, size_t) { self->End(); });
        return;
      }
      // The WebSocket stream brings its own timeouts, set in the next step, and the TCP deadline
      // from Start would cut a healthy connection after ten seconds.
      beast::get_lowest_layer(ws).expires_never();
      ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
      ws.binary(true);
      // 1 << 20 is 1048576 bytes; a longer message fails the read and so ends the session.
      ws.read_message_max(1 << 20);
      ws.async_accept(request, [self](beast::error_code ec) {
        if (ec) {
          self->Error("accept: " + ec.message());
          return self->End();
        }
        self->open = true;
        {
          std::lock_guard lock(self->server.mu);
          ++self->server.connections;
          self->server.Log("open " + std::to_string(self->server.connections));
        }
        self->Read();
      });
    }

    void Read() {
      auto self = shared_from_this();
      // The read appends to the buffer, so without this the next message would arrive glued to the
      // last one.
      buffer.clear();
      ws.async_read(buffer, [self](beast::error_code ec, size_t) {
        // Silence cancels the pending read, which lands here with an error. Returning first keeps
        // End from closing the socket that is meant to stay open.
        if (self->silent) return;
        if (ec) {
          self->server.Log("closed: " + ec.message());
          return self->End();
        }
        auto data = self->buffer.data();
        const auto* p = static_cast<const uint8_t*>(data.data());
        self->OnFrame(std::vector<uint8_t>(p, p + data.size()));
        // OnFrame may have begun a close; no new read is started then, and the close handler ends
        // the session.
        if (self->open && !self->closing) self->Read();
      });
    }

    void OnFrame(std::vector<uint8_t> message) {
      std::string why;
      auto frame = game::FrameCodec::Decode(message, why);
      // Stricter than the client: the length field must equal what arrived.
      if (frame && static_cast<size_t>(game::FrameCodec::BytesToInt(std::span<const uint8_t, 4>(message.data(), 4))) !=
                       message.size()) {
        // A message of 20 bytes whose field says 24, or 16, is treated like one that did not
        // decode.
        frame.reset();
        why = "length field disagrees with the " + std::to_string(message.size()) + " bytes received";
      }
      std::vector<std::vector<uint8_t>> answers;
      Faults f;
      {
        std::lock_guard lock(server.mu);
        f = server.faults;
        if (!frame) {
          server.rejected.push_back(why);
          server.Log("rejected " + why);
          // A rejected frame gets no answer and does not count towards closeAfterFrames, but the
          // connection stays and reading goes on.
          return;
        }
        FrameRecord r;
        r.time = server.owner.clock_;
        r.cmd = frame->cmd;
        r.body.assign(frame->body.begin(), frame->body.end());
        r.decoded = DecodeBody(r.cmd, r.body);
        char head[64];
        std::snprintf(head, sizeof head, "frame t=%.3f cmd=%d ", r.time, r.cmd);
        // A login names its device on its own line already.
        std::string who = device;
        if (pb_cs_login::ReqLogin login; r.cmd == 100 && login.ParseFromArray(r.body.data(), static_cast<int>(r.body.size())))
          who = login.user();
        server.Log("[device " + (who.empty() ? std::string("-") : who) + "] " + head + r.decoded);
        server.frames.push_back(std::move(r));
        auto it = server.scripts.find(frame->cmd);
        if (it != server.scripts.end()) {
          // A script replaces the game state for its command: the accounts do not see the frame,
          // not even a login. The answers are copied, so the script serves each later frame too,
          // and an empty script means no answer.
          answers = it->second;
        } else if (server.options.gameState) {
          server.accounts.downloadOnReconnect = f.downloadOnReconnect;
          const std::string body(frame->body.begin(), frame->body.end());
          // OnFrame appends its complaints to the shared list; the old size marks where this
          // frame's begin, so only those are logged.
          const size_t before = server.rejected.size();
          answers = server.accounts.OnFrame(device, frame->cmd, body, server.Now(), server.rejected);
          for (size_t i = before; i < server.rejected.size(); ++i) server.Log("rejected " + server.rejected[i]);
        }
      }
      ++received;
      // Outside the game state the session's device is the last login's.
      if (!server.options.gameState && frame->cmd == 100) {
        pb_cs_login::ReqLogin login;
        // Lets later log lines name the device. A login that does not parse leaves the earlier
        // name.
        if (login.ParseFromArray(frame->body.data(), static_cast<int>(frame->body.size()))) device = login.user();
      }
      // Done after the lock is released; f was copied under it, so the frame is handled with one
      // consistent set of switches.
      for (auto& a : answers) Queue(std::move(a), f.replyDelayMs);
      // Counts decoded frames only: with 3 the third one triggers the close, after its answers
      // were queued. 0 turns it off.
      if (f.closeAfterFrames > 0 && received >= f.closeAfterFrames) Close();
    }

    void Queue(std::vector<uint8_t> message, int delayMs) {
      if (delayMs <= 0) {
        outbox.push_back(std::move(message));
        // A WebSocket stream allows one write at a time. If one is running, its handler goes on to
        // this message.
        if (!writing) Write();
        return;
      }
      auto self = shared_from_this();
      // Each delayed message has its own timer, kept alive by the handler that captures it. When
      // it fires the message joins the outbox like any other, or is dropped if the session has
      // ended.
      auto timer = std::make_shared<asio::steady_timer>(server.ioc, std::chrono::milliseconds(delayMs));
      timer->async_wait([self, timer, m = std::move(message)](beast::error_code ec) mutable {
        if (!ec && self->open) self->Queue(std::move(m), 0);
      });
    }

    void Write() {
      if (!open || silent || outbox.empty()) return;
      writing = true;
      auto self = shared_from_this();
      ws.async_write(asio::buffer(outbox.front()), [self](beast::error_code ec, size_t) {
        self->writing = false;
        // Silence has emptied the outbox by then, so the pop below would act on an empty queue.
        if (self->silent) return;
        if (ec) return self->End();
        self->outbox.pop_front();
        self->Write();
      });
    }

    void Close() {
      // Repeated calls do nothing, because a second close must not start while one is under way.
      if (!open || closing) return;
      closing = true;
      auto self = shared_from_this();
      ws.async_close(websocket::close_reason(websocket::close_code::normal, "closed by the test server"),
                     [self](beast::error_code) { self->End(); });
    }
  };

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;  // the acceptor was closed
      {
        std::lock_guard lock(mu);
        ++attempts;
      }
      auto s = std::make_shared<Session>(*this, std::move(socket));
      // Must precede Start, which can call End at once under abortTls: inserted afterwards, the
      // dead session would stay in the set.
      sessions.insert(s);
      s->Start();
      Accept();
    });
  }
};

LoopbackServer::LoopbackServer(ServerOptions options) : impl_(std::make_unique<Impl>(*this, std::move(options))) {
  Impl& m = *impl_;
  // Runs before the server thread exists, so the callback may change the accounts without the
  // lock.
  if (m.options.setUpAccounts) m.options.setUpAccounts(m.accounts);
  port_ = ListenOnLoopback(m.ctx, m.acceptor, m.options.bindAddress, m.options.port, m.options.certPem, m.options.keyPem);
  if (!m.options.logFile.empty()) m.logFile.open(m.options.logFile, std::ios::app);
  // Queued before run() starts, which would otherwise return for lack of work.
  m.Accept();
  m.thread = std::thread([&m] { m.ioc.run(); });
}

LoopbackServer::~LoopbackServer() {
  Impl& m = *impl_;
  PostClose(m.ioc, m.acceptor, m.sessions);
  // The sessions end at once; give their aborted operations a moment, then stop.
  asio::post(m.ioc, [&m] { asio::post(m.ioc, [&m] { m.ioc.stop(); }); });
  // From here on this is the only thread that touches ioc, so it may restart and poll it.
  m.thread.join();
  // Finish the aborted operations here, while everything they refer to still exists.
  m.ioc.restart();
  // poll returns the number of handlers it ran, so the loop ends when none is ready. The bound of
  // 64 keeps handlers that queue further ones from holding up the destructor.
  for (int i = 0; i < 64 && m.ioc.poll() > 0; ++i) {
  }
  // A silenced session may have no handler left and live only through this set; it is released
  // while ioc and ctx still exist.
  m.sessions.clear();
}

std::string LoopbackServer::url() const { return "wss://127.0.0.1:" + std::to_string(port_) + "/websocket"; }

// Replaces any earlier script for the command and applies from the next such frame, on connections
// already open too.
void LoopbackServer::Script(int32_t cmd, std::vector<std::vector<uint8_t>> answers) {
  std::lock_guard lock(impl_->mu);
  impl_->scripts[cmd] = std::move(answers);
}

void LoopbackServer::Push(std::vector<uint8_t> message) {
  // Posted because sessions belong to the server thread. The call returns before anything is sent,
  // and only sessions open when the post runs get the message.
  asio::post(impl_->ioc, [this, m = std::move(message)]() mutable {
    for (auto& s : impl_->sessions)
      if (s->open) s->Queue(m, 0);
  });
}

void LoopbackServer::CloseAll() {
  asio::post(impl_->ioc, [this] {
    auto sessions = impl_->sessions;
    // Close ignores sessions that are still in their handshake; DropAll ends those as well, and
    // without a closing handshake.
    for (auto& s : sessions) s->Close();
  });
}

void LoopbackServer::DropAll() {
  asio::post(impl_->ioc, [this] {
    // Walks a copy, since End erases the session from the original while the loop runs.
    auto sessions = impl_->sessions;
    for (auto& s : sessions) s->End();
  });
}

void LoopbackServer::Silence() {
  asio::post(impl_->ioc, [this] {
    for (auto& s : impl_->sessions) {
      if (!s->open || s->silent) continue;
      // Set before the cancel below, so that the handlers of the cancelled operations already find
      // it.
      s->silent = true;
      s->outbox.clear();
      // The pending read would answer pings; cancelled, it leaves the socket open and unread.
      beast::get_lowest_layer(s->ws).cancel();
      impl_->Log("silenced a connection");
    }
  });
}

void LoopbackServer::SetFaults(Faults faults) {
  std::lock_guard lock(impl_->mu);
  // An open connection picks up new switches with its next frame. abortTls and refuseHandshake are
  // read during connection set-up, so they affect only clients that have not passed that point.
  impl_->faults = faults;
}

void LoopbackServer::SetDateTime(std::string text) {
  std::lock_guard lock(impl_->mu);
  impl_->dateTime = std::move(text);
}

void LoopbackServer::PushLikeList(const std::string& device) {
  std::vector<uint8_t> frame;
  {
    std::lock_guard lock(impl_->mu);
    const Account* a = impl_->accounts.AccountFor(device);
    if (!a) return;
    // The account pointer is good only under the lock, so the finished frame is what crosses to
    // the server thread. An unknown device sends nothing.
    frame = impl_->accounts.LikeList(*a, DayOf(impl_->Now()));
  }
  asio::post(impl_->ioc, [this, device, m = std::move(frame)] {
    for (auto& s : impl_->sessions)
      if (s->open && s->device == device) s->Queue(m, 0);
  });
}

std::optional<Account> LoopbackServer::AccountOf(const std::string& device) const {
  std::lock_guard lock(impl_->mu);
  const Account* a = impl_->accounts.AccountFor(device);
  // Hands out a copy, as the account itself can change with the next frame.
  return a ? std::optional<Account>(*a) : std::nullopt;
}

std::vector<FrameRecord> LoopbackServer::Frames() const {
  std::lock_guard lock(impl_->mu);
  return impl_->frames;
}
std::vector<std::string> LoopbackServer::Rejected() const {
  std::lock_guard lock(impl_->mu);
  return impl_->rejected;
}
std::vector<std::string> LoopbackServer::Errors() const {
  std::lock_guard lock(impl_->mu);
  return impl_->errors;
}
int LoopbackServer::Connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->connections;
}
int LoopbackServer::Attempts() const {
  std::lock_guard lock(impl_->mu);
  return impl_->attempts;
}
int LoopbackServer::OpenConnections() const {
  // Counted on the server thread's behalf: accepted minus ended is not tracked, so ask the thread.
  std::promise<int> p;
  auto f = p.get_future();
  // p can be captured by reference because get() below blocks until the value is set. For the same
  // reason this must not be called from the server thread, which would wait for itself.
  asio::post(impl_->ioc, [this, &p] {
    int n = 0;
    // A silenced session still counts as open, since its connection stays up.
    for (auto& s : impl_->sessions) n += s->open ? 1 : 0;
    p.set_value(n);
  });
  return f.get();
}

}  // namespace loopback
