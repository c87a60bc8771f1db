// Boost 1.74's asio needs <utility> ahead of it under C++20.
#include <utility>

#include "engine/https.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <deque>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tls_internal.h"

namespace eng {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// out is assigned only after the parse succeeds, so a rejected URL leaves it as it was.
bool ParseHttpsUrl(const std::string& url, HttpsUrl& out) {
  tls::UrlParts u;
  if (!tls::ParseUrl(url, "https://", u)) return false;
  out = HttpsUrl{std::move(u.host), u.port, std::move(u.path)};
  return true;
}

// Each request runs resolve, connect, TLS handshake, write and read as a chain of callbacks on
// ioc; a numeric host skips the resolve. Success, failure and timeout all end in Finish, which
// moves the request from active to finished, and Poll then hands the reply to the caller.
struct HttpsClient::Impl {
  struct Request;

  HttpsOptions options;
  // Declared first so it outlives every I/O object below.
  asio::io_context ioc;
  // An idle poll() would otherwise stop the context and later work would never run.
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(ioc);
  std::vector<std::unique_ptr<ssl::context>> retired;
  std::unique_ptr<ssl::context> ctx;
  // Remembered together with ctx: when the trust set can't be configured, later requests fail at
  // once with this text until SetOptions clears it.
  std::string ctxFailure;
  std::vector<std::shared_ptr<Request>> active;
  std::deque<std::pair<std::function<void(HttpsReply)>, HttpsReply>> finished;
  bool closing = false;

  // The handler of each pending operation captures a shared_ptr to its request, so the stream,
  // buffer and parser outlive the operation even after the request has left active.
  struct Request : std::enable_shared_from_this<Request> {
    Impl* owner = nullptr;
    std::string url;
    tls::UrlParts parts;
    std::unique_ptr<tcp::resolver> resolver;
    std::unique_ptr<tls::Stream> stream;
    http::request<http::empty_body> req;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    std::string verifyFailure;
    std::function<void(HttpsReply)> done;
    double deadline = 0;
    double limit = 0;
    // Set once, by Finish or by the destructor of Impl. Cancelled operations still call their
    // handlers, which must see this flag and stop.
    bool over = false;

    void Drop() {
      boost::system::error_code ignored;
      if (resolver) resolver->cancel();
      if (stream) beast::get_lowest_layer(*stream).socket().close(ignored);
    }
    void Finish(HttpsReply reply) {
      if (over) return;
      over = true;
      // Erasing the list entry may drop the last other reference, and done is still needed after
      // that.
      auto keep = shared_from_this();
      Drop();
      if (owner->closing) return;
      auto& list = owner->active;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      owner->finished.emplace_back(std::move(done), std::move(reply));
    }
    void Fail(const std::string& stage, const boost::system::error_code& ec) {
      HttpsReply r;
      // For a handshake, a recorded verification failure tells more than the general error text,
      // so it takes precedence.
      r.error = stage + ": " + (stage == "tls" && !verifyFailure.empty() ? verifyFailure : ec.message());
      Finish(std::move(r));
    }

    void Connect(const std::vector<tcp::endpoint>& endpoints) {
      auto self = shared_from_this();
      beast::get_lowest_layer(*stream).async_connect(
          endpoints, [self](const boost::system::error_code& ec, const tcp::endpoint&) {
            if (self->over) return;
            if (ec) return self->Fail("connect", ec);
            self->stream->async_handshake(ssl::stream_base::client, [self](const boost::system::error_code& ec) {
              if (self->over) return;
              if (ec) return self->Fail("tls", ec);
              self->Write();
            });
          });
    }
    void Write() {
      req.version(11);
      req.method(http::verb::get);
      req.target(parts.path);
      req.set(http::field::host, tls::HostHeader(parts.host, parts.port));
      // Every request opens its own connection, so the server is told to close it after the reply.
      req.set(http::field::connection, "close");
      auto self = shared_from_this();
      http::async_write(*stream, req, [self](const boost::system::error_code& ec, size_t) {
        if (self->over) return;
        if (ec) return self->Fail("write", ec);
        http::async_read(*self->stream, self->buffer, self->parser, [self](const boost::system::error_code& ec, size_t) {
          if (self->over) return;
          // A body or header over the parser's limits also arrives here as an error.
          if (ec) return self->Fail("read", ec);
          auto& res = self->parser.get();
          HttpsReply r;
          r.status = static_cast<int>(res.result_int());
          // Redirects are not followed: a 301 gives ok false and the error "HTTP 301", still with
          // its content type and body.
          r.ok = r.status >= 200 && r.status < 300;
          if (!r.ok) r.error = "HTTP " + std::to_string(r.status);
          if (auto it = res.find(http::field::content_type); it != res.end()) r.contentType = std::string(it->value());
          r.body = std::move(res.body());
          self->Finish(std::move(r));
        });
      });
    }
  };

  void Start(const std::string& url, std::function<void(HttpsReply)> done) {
    auto r = std::make_shared<Request>();
    r->owner = this;
    r->url = url;
    r->done = std::move(done);
    r->limit = options.timeoutSeconds;
    // The deadline follows the engine's clock: a request started at 40 s with a limit of 15
    // expires at 55.
    r->deadline = Time::unscaledTime() + options.timeoutSeconds;
    r->parser.body_limit(options.maxBodyBytes);
    r->parser.header_limit(64 * 1024);
    // Listed before the URL and trust checks, so that instant failures also pass through Finish
    // and are delivered by a Poll, not from inside Start.
    active.push_back(r);
    if (!tls::ParseUrl(url, "https://", r->parts)) {
      HttpsReply fail;
      fail.error = "url: not an https:// URL: '" + url + "'";
      return r->Finish(std::move(fail));
    }
    // Built on first use and shared by the requests that follow, so the trust set is not
    // configured again for each one.
    if (!ctx) {
      ctx = std::make_unique<ssl::context>(ssl::context::tls_client);
      ctxFailure = tls::ConfigureClient(*ctx, options.caFile, options.caPem);
    }
    if (!ctxFailure.empty()) {
      HttpsReply fail;
      fail.error = "tls: " + ctxFailure;
      return r->Finish(std::move(fail));
    }
    r->stream = std::make_unique<tls::Stream>(ioc, *ctx);
    // Must come before the handshake, which is where the certificate gets checked. The reason for
    // a refusal is kept in the request, where Fail reads it.
    tls::VerifyPeer(*r->stream, r->parts.host, r->verifyFailure);
    boost::system::error_code addrEc;
    asio::ip::address address = asio::ip::make_address(r->parts.host, addrEc);
    if (!addrEc) {
      // A numeric endpoint needs no resolver (and so no resolver thread).
      r->Connect({tcp::endpoint(address, r->parts.port)});
      return;
    }
    r->resolver = std::make_unique<tcp::resolver>(ioc);
    r->resolver->async_resolve(r->parts.host, std::to_string(r->parts.port),
                               [r](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                                 if (r->over) return;
                                 if (ec) return r->Fail("resolve", ec);
                                 std::vector<tcp::endpoint> eps;
                                 for (auto& e : results) eps.push_back(e.endpoint());
                                 r->Connect(eps);
                               });
  }

  void Poll() {
    // A stopped context would make poll return without running anything.
    if (ioc.stopped()) ioc.restart();
    ioc.poll();
    const double now = Time::unscaledTime();
    for (size_t i = 0; i < active.size();) {
      Request& r = *active[i];
      // Checked after ioc.poll, so a reply completed in this same call wins over its deadline.
      // Finish erases entry i and the next request slides into its place, which is why i stays
      // put.
      if (now >= r.deadline) {
        HttpsReply fail;
        fail.error = "timeout: no reply within " + std::to_string(static_cast<int>(r.limit)) + " s";
        r.Finish(std::move(fail));  // removes it from the list
        continue;
      }
      ++i;
    }
    std::deque<std::pair<std::function<void(HttpsReply)>, HttpsReply>> ready;
    // Callbacks run from a private list, so one that starts a request or polls again can't disturb
    // this loop.
    ready.swap(finished);
    for (auto& [done, reply] : ready) {
      if (!done) continue;
      try {
        done(std::move(reply));
      } catch (const std::exception& e) {
        Log::Error(std::string("https: a reply handler threw: ") + e.what());
      } catch (...) {
        Log::Error("https: a reply handler threw");
      }
    }
  }

  // The over flags silence the handlers before Drop aborts their operations. The drain that
  // follows is capped at 64 rounds, so closing can't hang on a context that keeps finding work.
  ~Impl() {
    closing = true;
    for (auto& r : active) {
      r->over = true;
      r->Drop();
    }
    active.clear();
    guard.reset();
    // Let the aborted operations finish while every object they refer to still exists.
    if (ioc.stopped()) ioc.restart();
    for (int i = 0; i < 64 && ioc.poll() > 0; ++i) {
    }
  }
};

HttpsClient::HttpsClient(HttpsOptions options) : impl_(std::make_shared<Impl>()) { impl_->options = std::move(options); }

HttpsClient::~HttpsClient() = default;

// Moving ctx away leaves it null, which makes the next Start build one from the new options.
void HttpsClient::SetOptions(HttpsOptions options) {
  impl_->options = std::move(options);
  // Requests in flight keep using the old trust set: it stays until the client goes.
  if (impl_->ctx) impl_->retired.push_back(std::move(impl_->ctx));
  impl_->ctxFailure.clear();
}

const HttpsOptions& HttpsClient::options() const { return impl_->options; }

void HttpsClient::Get(const std::string& url, std::function<void(HttpsReply)> done) { impl_->Start(url, std::move(done)); }

void HttpsClient::Poll() { impl_->Poll(); }

size_t HttpsClient::pending() const { return impl_->active.size() + impl_->finished.size(); }

Task<HttpsReply> HttpsClient::Fetch(std::string url) {
  struct Slot {
    bool done = false;
    HttpsReply reply;
  };
  auto slot = std::make_shared<Slot>();
  // A waiting fetch must not keep the client alive: once the client is gone, lock returns null and
  // the fetch ends with a failure.
  std::weak_ptr<Impl> weak = impl_;
  impl_->Start(url, [slot](HttpsReply r) {
    slot->reply = std::move(r);
    slot->done = true;
  });
  // A named awaiter: GCC 12 destroys an awaited temporary twice.
  auto replied = WaitUntil([slot, weak] {
    if (slot->done) return true;
    auto impl = weak.lock();
    if (!impl) {
      slot->reply.error = "abandoned: the client was closed";
      return true;
    }
    // The locked pointer holds Impl for the length of the poll. Any waiting fetch drives the whole
    // client, so one task's poll can complete another's request.
    impl->Poll();
    return slot->done;
  });
  co_await replied;
  co_return std::move(slot->reply);
}

Task<TextureReply> HttpsClient::FetchTexture(std::string url) {
  HttpsReply r = co_await Fetch(url);
  TextureReply out;
  if (!r.ok) {
    out.error = r.error;
    co_return out;
  }
  int w = 0, h = 0;
  // Judges the body by its bytes, whatever content type the server claimed. It has to run before
  // the body is moved into the texture.
  if (!ReadImageSize(r.body, w, h)) {
    out.error = "not an image: " + std::to_string(r.body.size()) + " bytes" +
                (r.contentType.empty() ? std::string() : " of " + r.contentType);
    co_return out;
  }
  auto t = std::make_shared<Texture2D>();
  t->path = url;
  t->width = w;
  t->height = h;
  t->bytes = std::move(r.body);
  out.ok = true;
  out.texture = std::move(t);
  co_return out;
}

}  // namespace eng
