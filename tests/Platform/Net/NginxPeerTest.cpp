// Byte ranges, entity tags and certificate checks against a real nginx on loopback.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/Net/HttpClient.h"
#include "Platform/Net/WebRequest.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Nginx/NginxServer.h"

using namespace Engine::Net;
using namespace std::chrono_literals;
using Lumeko::Tests::HttpPeer;
using Lumeko::Tests::NginxServer;
using Lumeko::Tests::TempDir;

namespace {

// Drains the stream in blocks of up to 4096 bytes, so the 10000 byte file takes at least three
// reads. A result of 0 ends the loop for failures too, which is why the range test also checks
// BodyComplete().
std::string ReadAll(HttpStream& s) {
  std::string out;
  std::vector<std::uint8_t> buf(4096);
  while (std::size_t n = s.Read(buf)) out.append(reinterpret_cast<char*>(buf.data()), n);
  return out;
}

class NginxPeerTest : public ::testing::Test {
 protected:
  // The steps depend on each other: the server's configuration names the certificate files and the
  // TLS port, so both must exist before the server is created, and its files are written
  // afterwards through the server object.
  static void SetUpTestSuite() {
    certDir_ = new TempDir("lumeko-net-tls");
    // Makes a self-signed key pair valid for one day. With -nodes the key has no passphrase, so
    // nginx can load it without anyone typing one.
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                      (*certDir_ / "key.pem") + " -out " + (*certDir_ / "cert.pem") + " >/dev/null 2>&1";
    ASSERT_EQ(Lumeko::Tests::RunCommand(cmd).exitCode, 0) << "openssl could not make a certificate";
    tlsPort_ = HttpPeer::FreePort();
    std::string tls = "server { listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl; ssl_certificate " +
                      (*certDir_ / "cert.pem") + "; ssl_certificate_key " + (*certDir_ / "key.pem") +
                      "; location / { return 200 \"secret\"; } }";
    // Adds two things to the server: a location that sends no entity tags, and a second, TLS-only
    // server block on its own port.
    server_ = new NginxServer("location /noetag/ { etag off; }", tls);
    // The ranged test rebuilds its expected bytes with the same size and seed, so the two calls
    // must be changed together.
    server_->WriteFile("file.bin", Lumeko::Tests::RandomPayload(10000, 7));
    server_->WriteFile("noetag/file.bin", "0123456789");
  }
  static void TearDownTestSuite() {
    // The server goes first because its configuration refers to files in the certificate
    // directory.
    delete server_;
    delete certDir_;
  }
  static std::string Url(const std::string& path) { return server_->BaseUrl() + path; }

  static TempDir* certDir_;
  static NginxServer* server_;
  static int tlsPort_;
};
TempDir* NginxPeerTest::certDir_ = nullptr;
NginxServer* NginxPeerTest::server_ = nullptr;
int NginxPeerTest::tlsPort_ = 0;

}  // namespace

TEST_F(NginxPeerTest, HeadReportsLengthTagAndRanges) {
  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Head, Url("/file.bin")));
  ASSERT_EQ(s.Status(), 200) << s.ErrorText();
  EXPECT_EQ(s.Headers().ContentLength(), 10000);
  EXPECT_TRUE(s.Headers().AcceptsByteRanges());
  EXPECT_FALSE(s.Headers().ETag().empty());
  // If-Range needs a strong tag, so the ranged requests in the next test depend on this.
  EXPECT_FALSE(HttpHeaders::IsWeakEntityTag(s.Headers().ETag()));
  EXPECT_EQ(ReadAll(s), "");

  auto untagged = HttpClient::OpenStream(HttpRequest(HttpMethod::Head, Url("/noetag/file.bin")));
  EXPECT_EQ(untagged.Headers().ETag(), "");
}

TEST_F(NginxPeerTest, RangedGetWithAndWithoutAMatchingTag) {
  const std::string payload = Lumeko::Tests::RandomPayload(10000, 7);
  auto head = HttpClient::OpenStream(HttpRequest(HttpMethod::Head, Url("/file.bin")));
  // The tag is made by the running server, so it is fetched first and not written into the case
  // table.
  const std::string tag = head.Headers().ETag();

  struct Case { const char* label; std::string ifRange; long status; std::string body; std::optional<ContentRange> range; };
  // Bytes 100 to 199 inclusive are 100 bytes, hence substr(100, 100). With a tag that does not
  // match, the server ignores the range and sends the whole file with 200, so a caller resuming a
  // download must check the status before appending.
  const Case cases[] = {
      {"no validator", "", 206, payload.substr(100, 100), ContentRange{100, 199, 10000}},
      {"matching tag", tag, 206, payload.substr(100, 100), ContentRange{100, 199, 10000}},
      {"stale tag", "\"stale\"", 200, payload, std::nullopt},
  };
  for (const auto& c : cases) {
    HttpRequest r(HttpMethod::Get, Url("/file.bin"));
    r.SetRange(100, 199);
    // An empty string stands for a request without If-Range, in which case the range is applied
    // unconditionally.
    if (!c.ifRange.empty()) r.SetIfRange(c.ifRange);
    auto s = HttpClient::OpenStream(r);
    EXPECT_EQ(s.Status(), c.status) << c.label;
    EXPECT_EQ(s.Headers().GetContentRange(), c.range) << c.label;
    EXPECT_EQ(ReadAll(s), c.body) << c.label;
    EXPECT_TRUE(s.BodyComplete()) << c.label;
  }
  HttpRequest open(HttpMethod::Get, Url("/file.bin"));
  // An open range from 9990 in a 10000 byte file returns the last 10 bytes.
  open.SetRange(9990);
  auto tail = HttpClient().SendAndWait(open);
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, payload.substr(9990));
}

// Runs the same refusal through the buffered client, the stream and the web request. The TLS
// server answers every path with a body, so an empty body and status 0 show that the exchange
// ended before any response was accepted.
TEST_F(NginxPeerTest, SelfSignedCertificateIsRefused) {
  const std::string url = "https://127.0.0.1:" + std::to_string(tlsPort_) + "/";
  HttpClient client;
  auto resp = client.SendAndWait(HttpRequest(HttpMethod::Get, url));
  EXPECT_EQ(resp.error, NetError::TlsFailed) << resp.errorText;
  EXPECT_EQ(resp.status, 0);
  EXPECT_TRUE(resp.body.empty());

  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, url));
  EXPECT_EQ(s.Error(), NetError::TlsFailed);
  EXPECT_FALSE(s.HasHeaders());

  auto w = WebRequest::Get(url);
  w->SendWebRequest();
  // Waits up to 500 x 10 ms = 5 s, so that a request that never finishes fails the assertion below
  // instead of hanging.
  for (int i = 0; i < 500 && !w->isDone(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(w->isDone());
  EXPECT_NE(w->error(), "");
  EXPECT_EQ(w->downloadHandler->text(), "");
}
