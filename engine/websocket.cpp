// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include "engine/websocket.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>

#include "engine/log.h"
#include "engine/tls_internal.h"

namespace eng {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Writes out only on success, so a refused URL leaves the caller's value as it was.
bool ParseWebSocketUrl(const std::string& url, WebSocketUrl& out) {
  tls::UrlParts u;
  if (!tls::ParseUrl(url, "wss://", u)) return false;
  out = WebSocketUrl{std::move(u.host), u.port, std::move(u.path)};
  return true;
}

namespace {
// One callback waiting for Poll. Message uses data, Close uses code and text (the reason), and
// Error uses ec, stage and text; the other fields stay empty.
struct Event {
  enum class Kind { Open, Message, Close, Error } kind;
  std::vector<uint8_t> data;
  int code = 0;
  std::error_code ec;
  std::string stage, text;
};
// Reported when the connection ended without a close handshake. The protocol reserves this number
// for local use, so it never travels in a close frame.
constexpr int kAbnormalClose = 1006;

// %g drops trailing zeros, so 20.0 reads "20" in the error text and 2.5 stays "2.5".
std::string SecondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}
}  // namespace

// Handlers capture this and run only inside ioc.poll(), so no locking is needed. A handler checks
// state before it acts, which makes a completion arriving after a close or failure harmless.
// Results go into events and are handed out by Poll, not from inside a network handler.
struct WebSocketClient::Impl {
  using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

  std::string url;
  WebSocketOptions options;
  WebSocketUrl parts;
  // Declared first so it outlives every I/O object below.
  asio::io_context ioc;
  // An idle poll() would otherwise stop the context and later work would never run.
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(ioc);
  ssl::context ctx{ssl::context::tls_client};
  std::unique_ptr<tcp::resolver> resolver;
  std::unique_ptr<Stream> stream;
  // Gathers the pieces of one incoming message; emptied before the next message starts.
  beast::flat_buffer readBuffer;
  // While writing is true the front element is in use by the pending write and must stay in place.
  // push_back on a deque does not move it.
  std::deque<std::vector<uint8_t>> outbox;
  bool writing = false;
  bool started = false;
  bool shuttingDown = false;
  WebSocketState state = WebSocketState::Closed;
  std::string verifyFailure;
  std::deque<Event> events;
  // Shared with a running Poll, which can then tell that a handler destroyed the client.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // The keep-alive, in real time: the peer answers in real time.
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastHeard;
  std::optional<Clock::time_point> pingAt;  // the unanswered ping's time

  void Push(Event e) {
    if (!shuttingDown) events.push_back(std::move(e));
  }
  void PushError(std::error_code ec, std::string stage, std::string text) {
    Event e{Event::Kind::Error, {}, 0, ec, std::move(stage), std::move(text)};
    Push(std::move(e));
  }
  void PushClose(int code, std::string reason) {
    Event e{Event::Kind::Close, {}, code, {}, {}, std::move(reason)};
    Push(std::move(e));
  }
  // Closes the socket with no goodbye to the peer. The stream object stays, since aborted
  // operations still complete through it on a later poll.
  void DropTransport() {
    boost::system::error_code ignored;
    if (resolver) resolver->cancel();
    if (stream) beast::get_lowest_layer(*stream).socket().close(ignored);
  }
  // A failure of the attempt or of the open connection: error, then close.
  void Fail(const boost::system::error_code& ec, const std::string& stage, std::string text = {}) {
    // Only the first failure reports: when a read and a write both break, the second finds Closed
    // and adds no further error and close pair.
    if (state == WebSocketState::Closed) return;
    if (text.empty()) text = ec.message();
    // The certificate check's own reason says more than the generic TLS error code.
    if (stage == "tls" && !verifyFailure.empty()) text = verifyFailure;
    state = WebSocketState::Closed;
    DropTransport();
    PushError(ec, stage, text);
    PushClose(kAbnormalClose, {});
  }
  // Failures found before any I/O started.
  void FailEarly(std::error_code ec, const std::string& stage, const std::string& text) {
    // The state is already Closed before an attempt starts, so Fail would return here without
    // reporting anything.
    state = WebSocketState::Closed;
    PushError(ec, stage, text);
    PushClose(kAbnormalClose, {});
  }

  // Runs before the stream is built, because a TLS session takes its settings from the context
  // when it is created.
  bool PrepareTls() {
    std::string failure = tls::ConfigureClient(ctx, options.caFile, options.caPem);
    if (failure.empty()) return true;
    FailEarly(std::make_error_code(std::errc::invalid_argument), "tls", failure);
    return false;
  }

  // A bad URL or TLS setup only queues its events, so handlers hear of it from the next Poll and
  // not from inside Connect.
  void Start() {
    if (!ParseWebSocketUrl(url, parts)) {
      FailEarly(std::make_error_code(std::errc::invalid_argument), "url", "not a wss:// URL: '" + url + "'");
      return;
    }
    if (!PrepareTls()) return;
    stream = std::make_unique<Stream>(ioc, ctx);
    // The size limit is checked here as the message comes in (see Read): beast's own check ends
    // in a close handshake whose outcome hides why.
    stream->read_message_max(0);
    stream->binary(true);
    boost::system::error_code addrEc;
    // Parsing a host name as an address fails with an error code rather than an exception; that
    // failure selects the resolver path.
    asio::ip::address address = asio::ip::make_address(parts.host, addrEc);
    bool numeric = !addrEc;
    tls::VerifyPeer(stream->next_layer(), parts.host, verifyFailure);
    state = WebSocketState::Connecting;
    if (numeric) {
      // A numeric endpoint needs no resolver (and so no resolver thread).
      Connect({tcp::endpoint(address, parts.port)});
      return;
    }
    resolver = std::make_unique<tcp::resolver>(ioc);
    resolver->async_resolve(parts.host, std::to_string(parts.port),
                            [this](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                              // Close may have abandoned the attempt during the lookup; the late
                              // result is then dropped.
                              if (state != WebSocketState::Connecting) return;
                              if (ec) return Fail(ec, "resolve");
                              std::vector<tcp::endpoint> eps;
                              for (auto& r : results) eps.push_back(r.endpoint());
                              Connect(eps);
                            });
  }

  void Connect(const std::vector<tcp::endpoint>& endpoints) {
    auto& tcpStream = beast::get_lowest_layer(*stream);
    // One deadline spans both the TCP connect and the TLS handshake, as it is not renewed between
    // them. The name lookup comes before it.
    tcpStream.expires_after(std::chrono::seconds(30));
    tcpStream.async_connect(endpoints, [this](const boost::system::error_code& ec, const tcp::endpoint&) {
      if (state != WebSocketState::Connecting) return;
      if (ec) return Fail(ec, "connect");
      stream->next_layer().async_handshake(ssl::stream_base::client, [this](const boost::system::error_code& ec) {
        if (state != WebSocketState::Connecting) return;
        if (ec) return Fail(ec, "tls");
        beast::get_lowest_layer(*stream).expires_never();
        // The websocket layer has its own timers, so the TCP deadline is switched off first. The
        // client profile limits the handshake but sets no idle timeout; KeepAlive covers that.
        stream->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A pong (or any control frame) counts as hearing from the peer.
        stream->control_callback([this](websocket::frame_type, beast::string_view) { lastHeard = Clock::now(); });
        stream->async_handshake(tls::HostHeader(parts.host, parts.port), parts.path, [this](const boost::system::error_code& ec) {
          if (state != WebSocketState::Connecting) return;
          if (ec) return Fail(ec, "handshake");
          state = WebSocketState::Open;
          // Starts the silence count at the opening. Left at its default, the first KeepAlive
          // would see a very long silence and ping at once.
          lastHeard = Clock::now();
          Push(Event{Event::Kind::Open, {}, 0, {}, {}, {}});
          Read();
        });
      });
    });
  }

  // Each completion starts the next read, so one is pending as long as the connection is open.
  // This matters even when no message is expected: beast handles pings, pongs and the peer's close
  // only during a read.
  void Read() {
    constexpr size_t kChunk = 64 * 1024;
    stream->async_read_some(readBuffer, kChunk, [this](const boost::system::error_code& ec, size_t) {
      if (ec == websocket::error::closed) {
        // During our own close either this read or the close handler may finish first. The one
        // that does reports the close, and the other finds Closed and stays silent.
        if (state == WebSocketState::Closed) return;
        state = WebSocketState::Closed;
        auto reason = stream->reason();
        PushClose(reason.code, std::string(reason.reason.data(), reason.reason.size()));
        DropTransport();
        return;
      }
      if (ec) {
        // Our own close aborts the read; the close handler reports it.
        if (state != WebSocketState::Open) return;
        return Fail(ec, "read");
      }
      if (state != WebSocketState::Open) return;
      lastHeard = Clock::now();
      // The buffer holds the whole message so far, so many small pieces cannot slip past the
      // limit. With the default, 4194304 bytes pass and 4194305 fail.
      if (readBuffer.size() > options.maxMessageBytes) {
        readBuffer.consume(readBuffer.size());
        return Fail(websocket::error::message_too_big, "read",
                    "a message over the " + std::to_string(options.maxMessageBytes) + "-byte limit was refused");
      }
      // The unfinished message stays in the buffer and the next piece is appended to it.
      if (!stream->is_message_done()) return Read();
      auto data = readBuffer.data();
      const auto* p = static_cast<const uint8_t*>(data.data());
      Event e{Event::Kind::Message, std::vector<uint8_t>(p, p + data.size()), 0, {}, {}, {}};
      readBuffer.consume(readBuffer.size());
      Push(std::move(e));
      Read();
    });
  }

  // Needs a non-empty outbox and no write under way, since the stream allows one at a time. The
  // completion handler sends the next message, which keeps the order of the Send calls.
  void Write() {
    writing = true;
    stream->async_write(asio::buffer(outbox.front()), [this](const boost::system::error_code& ec, size_t) {
      writing = false;
      if (ec) {
        // The rest of the queue is dropped too. If a close is already under way, its handler does
        // the reporting.
        outbox.clear();
        if (state == WebSocketState::Open) Fail(ec, "write");
        return;
      }
      outbox.pop_front();
      if (!outbox.empty() && state == WebSocketState::Open) Write();
    });
  }

  // Run after the ready network work, so a pong that came while the caller was busy counts: a
  // ping after half the bound of silence, a failure when the whole bound passes unheard.
  void KeepAlive() {
    if (state != WebSocketState::Open || options.idleTimeoutSeconds <= 0) return;
    const auto now = Clock::now();
    const auto half = std::chrono::duration<double>(options.idleTimeoutSeconds / 2);
    // Any frame since the ping counts as an answer, not just its pong.
    if (pingAt && lastHeard >= *pingAt) pingAt.reset();
    if (!pingAt) {
      if (now - lastHeard < half) return;
      pingAt = now;
      // A failed write shows on the read.
      stream->async_ping({}, [](const boost::system::error_code&) {});
      return;
    }
    // With 20 s and the last frame at 0, the ping leaves at the first Poll from 10 and failure
    // comes from 20. If a slow caller pings only at 14, failure waits until 24, so the peer still
    // gets its full half.
    if (now - *pingAt >= half)
      Fail(beast::error::timeout, "read", "no frame or pong within " + SecondsText(options.idleTimeoutSeconds) + " s");
  }

  void BeginClose() {
    // There is no open websocket to shut down politely yet, so the attempt is cut and reported as
    // a close without an error.
    if (state == WebSocketState::Connecting) {
      state = WebSocketState::Closed;
      DropTransport();
      PushClose(kAbnormalClose, {});
      return;
    }
    if (state != WebSocketState::Open) return;
    state = WebSocketState::Closing;
    // The message being written stays alive until its write completes.
    if (writing) {
      // Messages not yet begun are dropped: with three queued, one remains.
      outbox.erase(outbox.begin() + 1, outbox.end());
    } else {
      outbox.clear();
    }
    stream->async_close(websocket::close_code::normal, [this](const boost::system::error_code&) {
      if (state == WebSocketState::Closed) return;
      state = WebSocketState::Closed;
      auto reason = stream->reason();
      DropTransport();
      PushClose(reason.code ? reason.code : 1000, std::string(reason.reason.data(), reason.reason.size()));
    });
  }
};

WebSocketClient::WebSocketClient(std::string url, WebSocketOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->url = std::move(url);
  impl_->options = std::move(options);
}

// The flags come first: they stop a Poll further up the stack, silence the queue and make aborted
// handlers return early.
WebSocketClient::~WebSocketClient() {
  Impl& m = *impl_;
  *m.alive = false;
  m.shuttingDown = true;
  m.state = WebSocketState::Closed;
  m.DropTransport();
  m.guard.reset();
  // Let the aborted operations finish while every object they refer to still exists.
  if (m.ioc.stopped()) m.ioc.restart();
  // Ends at the first round with nothing ready; the cap of 64 keeps destruction from hanging.
  for (int i = 0; i < 64 && m.ioc.poll() > 0; ++i) {
  }
}

// Works once per client. After a close or failure, a new attempt needs a new client.
void WebSocketClient::Connect() {
  if (impl_->started) return;
  impl_->started = true;
  impl_->Start();
}

void WebSocketClient::Close() { impl_->BeginClose(); }

WebSocketState WebSocketClient::state() const { return impl_->state; }

size_t WebSocketClient::pendingMessages() const { return impl_->outbox.size(); }

const std::string& WebSocketClient::url() const { return impl_->url; }

void WebSocketClient::Send(std::vector<uint8_t> message) {
  Impl& m = *impl_;
  if (m.state != WebSocketState::Open) return;
  m.outbox.push_back(std::move(message));
  if (!m.writing) m.Write();
}

// Network work and the keep-alive run before delivery, so what they queue reaches the handlers in
// this same call.
void WebSocketClient::Poll() {
  Impl& m = *impl_;
  if (m.ioc.stopped()) m.ioc.restart();
  m.ioc.poll();
  m.KeepAlive();
  // A handler may destroy the client, and m with it. The loop therefore tests this copy before it
  // touches m.events again.
  std::shared_ptr<bool> alive = m.alive;
  while (*alive && !m.events.empty()) {
    // Taken off the queue before the handler runs, so an event whose handler throws is not
    // delivered twice.
    Event e = std::move(m.events.front());
    m.events.pop_front();
    try {
      switch (e.kind) {
        case Event::Kind::Open:
          if (onOpen) onOpen();
          break;
        case Event::Kind::Message:
          if (onMessage) onMessage(e.data);
          break;
        case Event::Kind::Close:
          if (onClose) onClose(e.code, e.text);
          break;
        case Event::Kind::Error:
          if (onError) onError(e.ec, e.stage, e.text);
          break;
      }
    } catch (const std::exception& ex) {
      Log::Error(std::string("websocket: an event handler threw: ") + ex.what());
      return;
    } catch (...) {
      Log::Error("websocket: an event handler threw");
      return;
    }
  }
}

}  // namespace eng
