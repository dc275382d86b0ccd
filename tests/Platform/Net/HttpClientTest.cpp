// The buffered client and the web request against a real loopback peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <future>
#include <thread>

#include "Platform/Net/HttpClient.h"
#include "Platform/Net/WebRequest.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"

using namespace Engine::Net;
using Lumeko::Tests::HttpPeer;
using Lumeko::Tests::RefusingPort;
using namespace std::chrono_literals;

namespace {

// Cancellation token for the tests. The atomic sits behind a shared_ptr, so every copy of a Flag
// sees a store made through any other copy, and a test can fire the token after handing it to the
// client.
struct Flag {
  std::shared_ptr<std::atomic<bool>> set = std::make_shared<std::atomic<bool>>(false);
  bool IsCancellationRequested() const { return set->load(); }
};

class HttpClientTest : public ::testing::Test {
 protected:
  // One peer serves the whole suite and is held in a static, while client_ is an ordinary member.
  // gtest builds a new fixture object for each test, so each test gets its own client but shares
  // the peer.
  static void SetUpTestSuite() { peer_ = new HttpPeer(); }
  static void TearDownTestSuite() { delete peer_; }
  static HttpPeer* peer_;
  HttpClient client_;
};
HttpPeer* HttpClientTest::peer_ = nullptr;

// Pulls one header value out of the peer's JSON echo by looking for ["name", " in the text. The
// match is case-sensitive, and the value ends at the next double quote, so a value that itself
// holds a quote comes back cut short. A missing header gives "<absent>", which keeps it distinct
// from a header sent with an empty value.
std::string HeaderFromEcho(const std::string& echo, const std::string& name) {
  auto at = echo.find("[\"" + name + "\", \"");
  if (at == std::string::npos) return "<absent>";
  // Skips the two characters before the name and the four after it. For X-Probe that is 7 + 6 =
  // 13, which lands on the first character of the value.
  at += name.size() + 6;
  return echo.substr(at, echo.find('"', at) - at);
}

}  // namespace

TEST_F(HttpClientTest, GetSendsHeadersAndBuffersTheBody) {
  HttpRequest r(HttpMethod::Get, peer_->Url("/echo?x=1"));
  r.AddHeader("X-Probe", "hello world").AddHeader("X-Empty", "");
  auto resp = client_.SendAndWait(std::move(r));
  ASSERT_TRUE(resp.Answered()) << resp.errorText;
  EXPECT_EQ(resp.status, 200);
  EXPECT_TRUE(resp.bodyComplete);
  EXPECT_NE(resp.body.find("\"target\": \"/echo?x=1\""), std::string::npos) << resp.body;
  EXPECT_EQ(HeaderFromEcho(resp.body, "X-Probe"), "hello world");
  // The header has to arrive with an empty value. Had the client dropped it, the helper would
  // return "<absent>" and this would fail.
  EXPECT_EQ(HeaderFromEcho(resp.body, "X-Empty"), "");
  EXPECT_EQ(HeaderFromEcho(resp.body, "Accept-Encoding"), "<absent>");
  EXPECT_EQ(resp.headers.Get("content-type"), "application/json");
}

// Each case pairs a request with the bytes and the Content-Type the peer should report. The body
// setter is called on cases.back() after the push, so it changes the request already stored in the
// vector.
TEST_F(HttpClientTest, PostBodiesAndTheirMediaTypes) {
  struct Case { const char* label; HttpRequest req; std::string body, contentType; };
  // A zero byte and a byte above 0x7F show that a bytes body is neither cut at the NUL nor
  // re-encoded as text.
  const std::uint8_t raw[] = {0x00, 0xFF, 0x41};
  std::vector<Case> cases;
  // SetTextBody is called without a media type here, so this case pins its default; the json case
  // passes one explicitly.
  cases.push_back({"text", HttpRequest(HttpMethod::Post, peer_->Url("/echo")), "héllo", "text/plain; charset=utf-8"});
  cases.back().req.SetTextBody("héllo");
  cases.push_back({"json", HttpRequest(HttpMethod::Post, peer_->Url("/echo")), "{\"a\":1}", "application/json"});
  cases.back().req.SetTextBody("{\"a\":1}", "application/json");
  cases.push_back({"form", HttpRequest(HttpMethod::Post, peer_->Url("/echo")), "a=1&b=x+y",
                   "application/x-www-form-urlencoded"});
  cases.back().req.SetFormBody("a=1&b=x+y");
  // The literal is split because "\xFFA" would be read as one longer hex escape. The explicit
  // length 3 is needed since the leading NUL would otherwise end the string at once.
  cases.push_back({"bytes", HttpRequest(HttpMethod::Post, peer_->Url("/echo")), std::string("\0\xFF" "A", 3), "<absent>"});
  cases.back().req.SetBytesBody(raw);
  // No body setter is called for this one: a POST without a body must still go out as a POST, and
  // with no Content-Type.
  cases.push_back({"empty", HttpRequest(HttpMethod::Post, peer_->Url("/echo")), "", "<absent>"});
  for (auto& c : cases) {
    auto resp = client_.SendAndWait(c.req);
    ASSERT_EQ(resp.status, 200) << c.label << resp.errorText;
    EXPECT_NE(resp.body.find("\"method\": \"POST\""), std::string::npos) << c.label;
    // Compares the body as hex, since raw bytes such as NUL do not survive as plain text in the
    // JSON. The three raw bytes become "00ff41". The loop variable is unsigned so that 0xFF gives
    // table indexes 15 and 15 instead of negative ones.
    std::string hex;
    for (unsigned char ch : c.body) {
      static const char* d = "0123456789abcdef";
      hex += d[ch >> 4];
      hex += d[ch & 15];
    }
    // The surrounding quotes make this an exact match: a body with extra bytes before or after
    // would not be found.
    EXPECT_NE(resp.body.find("\"bodyHex\": \"" + hex + "\""), std::string::npos) << c.label << resp.body;
    EXPECT_EQ(HeaderFromEcho(resp.body, "Content-Type"), c.contentType) << c.label;
  }
}

// Separates answers from failures. Any status the server sends, even 404 or 500, leaves error at
// None, while status 0 goes with failures that ended before a final response was received.
TEST_F(HttpClientTest, FailuresAreTyped) {
  struct Case { const char* label; HttpRequest req; NetError error; long status; };
  std::vector<Case> cases;
  // Declared at test scope so that it outlives the loop below, which is where the connection to
  // its address is attempted.
  const RefusingPort refusing;
  cases.push_back({"404 is an answer", HttpRequest(HttpMethod::Get, peer_->Url("/status/404")), NetError::None, 404});
  cases.push_back({"500 is an answer", HttpRequest(HttpMethod::Get, peer_->Url("/status/500")), NetError::None, 500});
  cases.push_back({"closed port",
                   HttpRequest(HttpMethod::Get, refusing.Url()),
                   NetError::ConnectFailed, 0});
  cases.push_back({"file scheme", HttpRequest(HttpMethod::Get, "file:///etc/hostname"), NetError::InvalidUrl, 0});
  cases.push_back({"relative", HttpRequest(HttpMethod::Get, "/echo"), NetError::InvalidUrl, 0});
  // The scheme check has to cover redirect targets as well as the first address. The result
  // carries status 0, not the status of the redirect.
  cases.push_back({"redirect to file", HttpRequest(HttpMethod::Get, peer_->Url("/redirect?to=file:///etc/hostname")),
                   NetError::InvalidUrl, 0});
  // The one failing case with a status: the headers arrived with 200 before the body broke off, so
  // the caller sees both the status and the error.
  cases.push_back({"cut body", HttpRequest(HttpMethod::Get, peer_->Url("/cut")), NetError::Transport, 200});
  HttpRequest slow(HttpMethod::Get, peer_->Url("/slow?ms=3000"));
  // Must be set before the push below, because the vector stores a copy of slow. 200 ms is far
  // under the peer's 3000 ms delay, so the limit is reached before an answer.
  slow.timeout = 200ms;
  cases.push_back({"time limit", slow, NetError::TimedOut, 0});
  for (auto& c : cases) {
    auto resp = client_.SendAndWait(c.req);
    EXPECT_EQ(resp.error, c.error) << c.label << ": " << resp.errorText;
    EXPECT_EQ(resp.status, c.status) << c.label;
    // Ties the two fields together in both directions: every error has a text, and a success has
    // none.
    EXPECT_EQ(resp.errorText.empty(), c.error == NetError::None) << c.label;
    if (c.error != NetError::None) {
      EXPECT_FALSE(resp.bodyComplete) << c.label;
    }
  }
  // An error status still delivers its body, which the loop above does not look at.
  auto notFound = client_.SendAndWait(HttpRequest(HttpMethod::Get, peer_->Url("/status/404")));
  EXPECT_EQ(notFound.body, "status 404 body");
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndHeadHasNoBody) {
  auto resp = client_.SendAndWait(HttpRequest(HttpMethod::Get, peer_->Url("/redirect?to=/status/201")));
  EXPECT_EQ(resp.status, 201);
  EXPECT_EQ(resp.body, "status 201 body");
  // The Location was a relative path, so the effective URL must be the resolved absolute address
  // of the last hop, not the address first asked for.
  EXPECT_EQ(resp.effectiveUrl, peer_->Url("/status/201"));

  auto head = client_.SendAndWait(HttpRequest(HttpMethod::Head, peer_->Url("/echo")));
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  // A HEAD response may state the length a GET would have, so a Content-Length next to an empty
  // body is not treated as a cut transfer.
  EXPECT_TRUE(head.headers.ContentLength().has_value());
}

TEST_F(HttpClientTest, WebDavMethodsAndBodiesStreamedFromFiles) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("lumeko-put-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string payload(300000, '\0');
  // Repeats a to z, so index 26 is 'a' again. Plain letters need no JSON escaping, which lets the
  // echo be compared with the payload as it stands.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any request reads it.
  std::ofstream(dir / "body.bin", std::ios::binary) << payload;
  // Opening for output is enough to create the file, with zero bytes in it.
  std::ofstream(dir / "empty.bin", std::ios::binary);

  struct Case { const char* label; HttpRequest req; const char* method; std::string body; };
  std::vector<Case> cases;
  cases.push_back({"put from a file", HttpRequest(HttpMethod::Put, peer_->Url("/echo")), "PUT", payload});
  cases.back().req.SetFileBody(dir / "body.bin");
  cases.push_back({"put of an empty file", HttpRequest(HttpMethod::Put, peer_->Url("/echo")), "PUT", ""});
  cases.back().req.SetFileBody(dir / "empty.bin");
  cases.push_back({"put of bytes", HttpRequest(HttpMethod::Put, peer_->Url("/echo")), "PUT", "abc"});
  cases.back().req.SetTextBody("abc");
  cases.push_back({"delete", HttpRequest(HttpMethod::Delete, peer_->Url("/echo")), "DELETE", ""});
  cases.push_back({"propfind", HttpRequest(HttpMethod::PropFind, peer_->Url("/echo")), "PROPFIND", ""});
  cases.push_back({"propfind with a body", HttpRequest(HttpMethod::PropFind, peer_->Url("/echo")), "PROPFIND", "<propfind/>"});
  cases.back().req.SetTextBody("<propfind/>", "application/xml");
  cases.push_back({"mkcol", HttpRequest(HttpMethod::MkCol, peer_->Url("/echo")), "MKCOL", ""});
  for (auto& c : cases) {
    auto resp = client_.SendAndWait(c.req);
    ASSERT_EQ(resp.status, 200) << c.label << resp.errorText;
    EXPECT_NE(resp.body.find(std::string("\"method\": \"") + c.method + "\""), std::string::npos) << c.label;
    // Quotes on both sides make the match exact, so for the 300000 byte file a lost, repeated or
    // truncated piece fails the check.
    EXPECT_NE(resp.body.find("\"body\": \"" + c.body + "\""), std::string::npos) << c.label;
    // No request may announce Expect, not even the large upload; a client that sends it normally
    // holds the body back until the server reacts.
    EXPECT_EQ(HeaderFromEcho(resp.body, "Expect"), "<absent>") << c.label;
  }

  HttpRequest missing(HttpMethod::Put, peer_->Url("/echo"));
  // Naming a file that does not exist is accepted here. The failure only shows in the response, as
  // InvalidRequest with the file name in its text.
  missing.SetFileBody(dir / "none.bin");
  auto refused = client_.SendAndWait(missing);
  EXPECT_EQ(refused.error, NetError::InvalidRequest);
  EXPECT_NE(refused.errorText.find("none.bin"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(HttpClientTest, RedirectsCanBeLeftToTheCaller) {
  HttpRequest r(HttpMethod::PropFind, peer_->Url("/redirect?to=/status/201"));
  // With this off, the 302 itself is the result and its Location is handed over unresolved. The
  // same request is then sent through OpenStream to show that both paths honour the setting.
  r.followRedirects = false;
  auto resp = client_.SendAndWait(r);
  EXPECT_EQ(resp.status, 302);
  EXPECT_EQ(resp.headers.Get("Location").value_or(""), "/status/201");
  auto stream = HttpClient::OpenStream(r);
  ASSERT_TRUE(stream.HasHeaders());
  EXPECT_EQ(stream.Status(), 302);
}

TEST_F(HttpClientTest, HeaderSmuggledPastAddHeaderIsRefusedBeforeSending) {
  // A header list copied from elsewhere is checked again at send time.
  HttpRequest r(HttpMethod::Get, peer_->Url("/echo"));
  // Headers() hands out a const reference, so the cast is the way to reach Add and get round the
  // check in AddHeader. Written to the wire as it is, this value would become two header lines.
  const_cast<HttpHeaders&>(r.Headers()).Add("X-A", "1\r\nX-Injected: 2");
  auto resp = client_.SendAndWait(std::move(r));
  EXPECT_EQ(resp.error, NetError::InvalidRequest);
  EXPECT_EQ(resp.status, 0);
}

// Covers a token that fires during an exchange and one that had fired before the exchange began.
TEST_F(HttpClientTest, CancelEndsAWaitingExchangePromptly) {
  Flag flag;
  std::promise<HttpResponse> done;
  auto start = std::chrono::steady_clock::now();
  client_.Send(HttpRequest(HttpMethod::Get, peer_->Url("/slow?ms=5000")),
               [&done](HttpResponse r) { done.set_value(std::move(r)); }, flag);
  // Gives the exchange time to reach the peer, so that the token interrupts a wait in progress.
  std::this_thread::sleep_for(100ms);
  flag.set->store(true);
  auto resp = done.get_future().get();
  EXPECT_EQ(resp.error, NetError::Cancelled);
  // The peer would answer only after 5 s, so finishing within 2 s shows that the token ended the
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  Flag fired;
  fired.set->store(true);
  EXPECT_EQ(client_.SendAndWait(HttpRequest(HttpMethod::Get, peer_->Url("/echo")), fired).error, NetError::Cancelled);
}

TEST_F(HttpClientTest, ManyConcurrentExchangesShareTheServiceThread) {
  constexpr int kCount = 24;
  std::atomic<int> ok{0}, completions{0};
  std::promise<void> all;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCount; ++i) {
    // The lambda captures the counters and the promise by reference, so the test may not leave
    // this scope before the last completion has run; the wait below sees to that.
    client_.Send(HttpRequest(HttpMethod::Get, peer_->Url("/slow?ms=300")), [&](HttpResponse r) {
      if (r.status == 200 && r.body == "slow") ++ok;
      // Comes after the ok count on purpose: once completions reaches kCount, every success has
      // been counted. Each increment yields a different value, so exactly one completion sets the
      // promise, which would throw if set twice.
      if (++completions == kCount) all.set_value();
    });
  }
  all.get_future().wait();
  EXPECT_EQ(ok, kCount);
  // Run one after the other they would take 7 s; in parallel well under that.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(HttpClientTest, CompletionThatThrowsIsLoggedAndTheClientGoesOn) {
  client_.Send(HttpRequest(HttpMethod::Get, peer_->Url("/echo")), [](HttpResponse) { throw std::runtime_error("boom"); });
  // A normal exchange on the same client shows that the exception did not stop it from serving
  // later requests.
  EXPECT_EQ(client_.SendAndWait(HttpRequest(HttpMethod::Get, peer_->Url("/echo"))).status, 200);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatRuns) {
  // Lives outside the inner scope because the completion still runs when the client is destroyed,
  // and writes here. If destruction dropped the completion silently, the get() below would never
  // return.
  std::promise<HttpResponse> done;
  {
    HttpClient local;
    local.Send(HttpRequest(HttpMethod::Get, peer_->Url("/slow?ms=5000")),
               [&done](HttpResponse r) { done.set_value(std::move(r)); });
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(done.get_future().get().error, NetError::Cancelled);
}

TEST_F(HttpClientTest, WebRequestReportsBodyStatusAndErrors) {
  // Polls for up to 500 x 10 ms = 5 s and returns whether the request finished, so a hung request
  // fails an assertion instead of blocking the run.
  auto wait = [](WebRequest& w) {
    for (int i = 0; i < 500 && !w.isDone(); ++i) std::this_thread::sleep_for(10ms);
    return w.isDone();
  };
  auto ok = WebRequest::Get(peer_->Url("/status/200"));
  // Get only builds the request; nothing runs until SendWebRequest.
  EXPECT_FALSE(ok->isDone());
  ok->SendWebRequest();
  ASSERT_TRUE(wait(*ok));
  EXPECT_EQ(ok->responseCode(), 200);
  EXPECT_EQ(ok->error(), "");
  EXPECT_EQ(ok->downloadHandler->text(), "status 200 body");
  EXPECT_TRUE(ok->downloadHandler->isDone());
  EXPECT_EQ(ok->downloadProgress(), 1.0f);
  EXPECT_EQ(ok->GetResponseHeader("Content-Length"), "15");

  auto missing = WebRequest::Get(peer_->Url("/status/404"));
  missing->SendWebRequest();
  ASSERT_TRUE(wait(*missing));
  EXPECT_EQ(missing->responseCode(), 404);
  // Here a 404 fills error() with the status line, whereas HttpResponse reports the same status
  // with NetError::None.
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");

  auto slow = WebRequest::Get(peer_->Url("/slow?ms=3000"));
  slow->timeout = 1;
  slow->SendWebRequest();
  ASSERT_TRUE(wait(*slow));
  // Left alone, the 3000 ms answer would arrive within the 5 s poll and leave error() empty, so a
  // text here shows that the time limit took effect.
  EXPECT_NE(slow->error(), "");

  auto aborted = WebRequest::Get(peer_->Url("/slow?ms=3000"));
  aborted->SendWebRequest();
  aborted->Abort();
  // An aborted request still has to reach isDone, or code polling it would wait for ever.
  ASSERT_TRUE(wait(*aborted));
  EXPECT_EQ(aborted->error(), "Request aborted");

  // Destroyed while running: the transfer must not touch the freed request.
  auto dropped = WebRequest::Get(peer_->Url("/slow?ms=300"));
  dropped->SendWebRequest();
  dropped.reset();
  std::this_thread::sleep_for(100ms);
}
