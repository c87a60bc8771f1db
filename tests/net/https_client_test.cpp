// The engine's HTTPS client against the loopback web server: real TLS on 127.0.0.1, the time
// limit in game time, the body limit and the image check of downloads.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/https.h"
#include "engine/time.h"
#include "loopback/http_server.h"
#include "net_test_util.h"

using nettest::TrustingHttps;
using nettest::WaitFor;

namespace {


// The certificate is the one thing callers vary: the default is the shared test certificate, and
// another one gives a server that the clients from TrustingHttps have no reason to accept.
loopback::HttpServerOptions WebOptions(const loopback::TestCertificate& c = nettest::Cert()) {
  loopback::HttpServerOptions o;
  o.certPem = c.certPem;
  o.keyPem = c.keyPem;
  o.signKey = "0123456789abcdef0123456789abcdef";
  return o;
}

class HttpsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    server = std::make_unique<loopback::HttpLoopbackServer>(WebOptions());
  }
  void TearDown() override { eng::ResetEngine(); }

  // One GET to completion, polled as the frame loop would.
  eng::HttpsReply Get(eng::HttpsClient& c, const std::string& url) {
    // The callback writes into these locals while Poll runs inside WaitFor, so the reply is
    // complete once done is true.
    eng::HttpsReply out;
    bool done = false;
    c.Get(url, [&](eng::HttpsReply r) {
      out = std::move(r);
      done = true;
    });
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // helper returns a reply.
    EXPECT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return done; }));
    return out;
  }

  std::unique_ptr<loopback::HttpLoopbackServer> server;
};

TEST_F(HttpsClientTest, RepliesAndTransferFailures) {
  server->SetPlayers({{5, "甲", "", 2, 300}});
  eng::HttpsClient c(TrustingHttps());
  auto ok = Get(c, server->origin() + "/user/rankingList?sid=5");
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.contentType, "application/json");
  EXPECT_NE(ok.body.find(R"("userName":"甲")"), std::string::npos) << ok.body;

  struct Case {
    loopback::HttpFault fault;
    std::string path;
    int status;
    std::string error;
  };
  // The fault is set again for each row. None in the last row clears the 404 fault before it, so
  // that 404 comes from the unknown path alone.
  const std::vector<Case> cases = {
      {loopback::HttpFault::Status500, "/user/rankingList?sid=1", 500, "HTTP 500"},
      {loopback::HttpFault::Status404, "/user/rankingList?sid=1", 404, "HTTP 404"},
      {loopback::HttpFault::None, "/no/such/path", 404, "HTTP 404"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.error + " " + k.path);
    server->SetFault(k.fault);
    auto r = Get(c, server->origin() + k.path);
    // An HTTP error counts as a failed reply although the exchange completed: ok is false, while
    // status still holds the code.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.error, k.error);
  }
  EXPECT_EQ(c.pending(), 0u);
}

TEST_F(HttpsClientTest, VerificationIsAlwaysOn) {
  // A certificate for another name only, and a CA the client does not know.
  const auto otherName = loopback::MakeTestCertificate("DNS:example.test");
  // This server presents the certificate for example.test but is reached as 127.0.0.1.
  loopback::HttpLoopbackServer misnamed(WebOptions(otherName));
  struct Case {
    std::string what;
    eng::HttpsOptions options;
    std::string url;
    std::string error;  // a part of the failure text
  };
  eng::HttpsOptions trustsOther;
  // Trusting this certificate serves two rows. Against the fixture's server the issuer is unknown;
  // against the misnamed server the issuer is accepted, so only the host name check is left to
  // fail.
  trustsOther.caPem = otherName.certPem;
  eng::HttpsOptions badFile;
  badFile.caFile = "/nonexistent/ca.pem";
  const std::vector<Case> cases = {
      {"unknown CA", trustsOther, server->origin() + "/cdn/a.png", "certificate verify failed"},
      {"wrong host", trustsOther, misnamed.origin() + "/cdn/a.png", "does not match host '127.0.0.1'"},
      {"CA file missing", badFile, server->origin() + "/cdn/a.png", "cannot load CA file"},
      {"plain http", TrustingHttps(), "http://127.0.0.1:" + std::to_string(server->port()) + "/cdn/a.png", "not an https:// URL"},
      {"nobody listening", TrustingHttps(), "https://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/", "connect:"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Options are given at construction, so each row needs its own client.
    eng::HttpsClient c(k.options);
    auto r = Get(c, k.url);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(k.error), std::string::npos) << r.error;
  }
}

TEST_F(HttpsClientTest, AServerOnATakenPortNamesThePortItCouldNotHave) {
  // The game server and the web server start from one command line: the port tells which of them.
  loopback::HttpServerOptions taken = WebOptions();
  // The fixture's server still holds this port, so the second constructor must throw.
  taken.port = server->port();
  try {
    loopback::HttpLoopbackServer second(taken);
    ADD_FAILURE() << "a second server listened on a taken port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(server->port())), std::string::npos) << e.what();
  }
}

// The limit is 5 s of unscaledTime, which this test moves by hand: at 4.9 s the request must still
// wait, at 5.1 s it must have failed. The 0.1 s margins keep rounding out of the result.
TEST_F(HttpsClientTest, AHangingServerFailsAfterTheTimeLimitInGameTime) {
  server->SetFault(loopback::HttpFault::Hang);
  auto o = TrustingHttps();
  o.timeoutSeconds = 5;
  eng::HttpsClient c(o);
  bool done = false;
  eng::HttpsReply reply;
  c.Get(server->origin() + "/user/rankingList?sid=1", [&](eng::HttpsReply r) {
    reply = std::move(r);
    done = true;
  });
  // Real time passes while game time stands: the request waits.
  ASSERT_TRUE(WaitFor([&] { c.Poll(); }, [&] { return server->Requests().size() == 1; }));
  // Fifty more polls without a change of game time must not bring the timeout nearer.
  for (int i = 0; i < 50; ++i) c.Poll();
  EXPECT_FALSE(done);
  eng::Time::state().unscaledTime += 4.9;
  c.Poll();
  EXPECT_FALSE(done);
  eng::Time::state().unscaledTime += 0.2;
  c.Poll();
  ASSERT_TRUE(done);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "timeout: no reply within 5 s");
  // A timed-out request leaves the pending count too, not just its callback.
  EXPECT_EQ(c.pending(), 0u);
}

TEST_F(HttpsClientTest, ABodyOverTheLimitFails) {
  std::vector<loopback::HttpPlayer> many;
  // The names alone come to 200 * 40 = 8000 bytes, far over the limit of 1024 set below.
  for (int i = 0; i < 200; ++i) many.push_back({i + 1, std::string(40, 'x'), "", 0, i});
  server->SetPlayers(many);
  auto o = TrustingHttps();
  o.maxBodyBytes = 1024;
  eng::HttpsClient c(o);
  auto r = Get(c, server->origin() + "/user/rankingList?sid=1");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("read:"), std::string::npos) << r.error;
}

TEST_F(HttpsClientTest, TextureDownloadsKeepOnlyImages) {
  eng::HttpsClient c(TrustingHttps());
  // Steps the whole engine instead of calling Poll, so this also covers that a texture task
  // finishes through ordinary frames. Result is read only after the wait.
  auto fetch = [&](const std::string& url) {
    auto task = c.FetchTexture(url);
    EXPECT_TRUE(WaitFor([&] { eng::Application::Get().Step(0.001f); }, [&] { return task.IsDone(); }));
    return task.Result();
  };
  auto png = fetch(server->AvatarUrl("Head"));
  // ASSERT, since the texture is dereferenced next and is null in a failed reply.
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.texture->width, 64);
  EXPECT_EQ(png.texture->height, 64);
  EXPECT_EQ(png.texture->path, server->AvatarUrl("Head"));
  // The texture keeps the downloaded file byte for byte, and its path is the URL it came from.
  EXPECT_EQ(png.texture->bytes, loopback::HttpLoopbackServer::PngBytes(64, 64));

  server->SetAvatarNotImage(true);
  // The URL is the same as before, so a picture kept from the first download would make this fail.
  auto html = fetch(server->AvatarUrl("Head"));
  EXPECT_FALSE(html.ok);
  EXPECT_EQ(html.texture, nullptr);
  EXPECT_NE(html.error.find("not an image"), std::string::npos) << html.error;
}

TEST(ImageSize, PngAndJpegHeaders) {
  // Width and height differ, so swapped fields would show.
  const std::string png = loopback::HttpLoopbackServer::PngBytes(300, 20);
  // SOI, an APP0 segment, then a baseline frame header: 8 bits, height 0x0102, width 0x0304.
  const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x01\x02\x03\x04\x01\x01\x11\x00", 21);
  struct Case {
    std::string what, bytes;
    bool ok;
    int w, h;
  };
  // A PNG holds its width at bytes 16 to 19 and its height at 20 to 23, so 20 bytes lose the
  // height. The JPEG has its height at bytes 13 and 14, so 14 bytes keep only half of it. The long
  // segment claims 0x7FFF = 32767 bytes in a file of 7. Binary literals carry an explicit length
  // because they contain zero bytes.
  const std::vector<Case> cases = {
      {"png", png, true, 300, 20},
      {"png cut short", png.substr(0, 20), false, 0, 0},
      {"png of width 0", loopback::HttpLoopbackServer::PngBytes(0, 20), false, 0, 0},
      {"jpeg", jpeg, true, 0x0304, 0x0102},
      {"jpeg cut in its frame header", jpeg.substr(0, 14), false, 0, 0},
      {"jpeg with a segment longer than the file", std::string("\xFF\xD8\xFF\xE0\x7F\xFF\x00", 7), false, 0, 0},
      {"html", "<html><body>hi</body></html>", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    int w = 0, h = 0;
    EXPECT_EQ(eng::ReadImageSize(k.bytes, w, h), k.ok);
    // The sizes are compared only on success; nothing is required of w and h after a failure.
    if (k.ok) {
      EXPECT_EQ(w, k.w);
      EXPECT_EQ(h, k.h);
    }
  }
}

}  // namespace
