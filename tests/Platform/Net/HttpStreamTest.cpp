// Streamed exchanges: completion at the headers, body pulled on the caller's thread, cut bodies, cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/Net/HttpClient.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"

using namespace Engine::Net;
using Lumeko::Tests::HttpPeer;
using Lumeko::Tests::RefusingPort;
using namespace std::chrono_literals;

namespace {

// Token shared between the test and the stream: copies point at the same atomic, so a store from
// one thread is seen by a read running on another.
struct Flag {
  std::shared_ptr<std::atomic<bool>> set = std::make_shared<std::atomic<bool>>(false);
  bool IsCancellationRequested() const { return set->load(); }
};

// Reads until Read returns 0. That happens at the normal end, after a failure and after a cancel
// alike, so callers must check Error() or BodyComplete() to tell them apart. The small default
// chunk forces several reads: a 15 byte body needs at least three.
std::string ReadAll(HttpStream& s, std::size_t chunk = 7) {
  std::string out;
  std::vector<std::uint8_t> buf(chunk);
  while (std::size_t n = s.Read(buf)) out.append(reinterpret_cast<char*>(buf.data()), n);
  return out;
}

class HttpStreamTest : public ::testing::Test {
 protected:
  // Only the peer is shared here. No client member is needed because OpenStream is static.
  static void SetUpTestSuite() { peer_ = new HttpPeer(); }
  static void TearDownTestSuite() { delete peer_; }
  static HttpPeer* peer_;
};
HttpPeer* HttpStreamTest::peer_ = nullptr;

}  // namespace

TEST_F(HttpStreamTest, ReturnsAtTheHeadersThenReadsTheBodyInChunks) {
  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/status/200")));
  ASSERT_TRUE(s.HasHeaders()) << s.ErrorText();
  EXPECT_EQ(s.Status(), 200);
  EXPECT_EQ(s.Headers().ContentLength(), 15);
  EXPECT_EQ(ReadAll(s), "status 200 body");
  EXPECT_EQ(s.BytesRead(), 15);
  EXPECT_TRUE(s.Finished());
  EXPECT_TRUE(s.BodyComplete());
  EXPECT_EQ(s.Error(), NetError::None);
  std::vector<std::uint8_t> more(4);
  // Reading past the end is allowed and keeps returning 0; it neither blocks nor turns the
  // finished stream into an error.
  EXPECT_EQ(s.Read(more), 0u);
}

TEST_F(HttpStreamTest, HeadersArriveBeforeAStalledBodyAndCancelStopsTheRead) {
  Flag flag;
  auto start = std::chrono::steady_clock::now();
  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/stall?ms=8000")), flag);
  ASSERT_TRUE(s.HasHeaders());
  // The peer stalls for 8 s, so returning within 2 s shows that OpenStream does not wait for the
  // body.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(s.Headers().ContentLength(), 10);

  // The body is read on another thread (a copy thread); the token fires from here.
  std::string got;
  std::thread copier([&] { got = ReadAll(s); });
  // Leaves the copier time to take the first two bytes and block in the next Read, so that the
  // cancel has to wake a waiting reader.
  std::this_thread::sleep_for(200ms);
  flag.set->store(true);
  // The join must come before got is looked at, since the other thread writes it without a lock.
  copier.join();
  // Of the 10 announced bytes, the two that arrived before the cancel are kept.
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(s.Error(), NetError::Cancelled);
  EXPECT_FALSE(s.BodyComplete());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(HttpStreamTest, ACutBodyIsReportedIncomplete) {
  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/cut")));
  ASSERT_EQ(s.Status(), 200);
  // Bytes received before the connection broke are still delivered. Only the error and
  // BodyComplete() reveal that the body is short.
  EXPECT_EQ(ReadAll(s, 4096).size(), 1000u);
  EXPECT_FALSE(s.BodyComplete());
  EXPECT_EQ(s.Error(), NetError::Transport);
}

TEST_F(HttpStreamTest, FailuresBeforeTheHeaders) {
  struct Case { const char* label; std::string url; NetError error; };
  const RefusingPort refusing;
  const Case cases[] = {
      {"closed port", refusing.Url(), NetError::ConnectFailed},
      {"file scheme", "file:///etc/hostname", NetError::InvalidUrl},
      {"redirect to file", peer_->Url("/redirect?to=file:///etc/hostname"), NetError::InvalidUrl},
  };
  for (const auto& c : cases) {
    auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, c.url));
    EXPECT_FALSE(s.HasHeaders()) << c.label;
    // A stream that failed before its headers counts as finished, so the read below returns
    // nothing at once instead of waiting.
    EXPECT_TRUE(s.Finished()) << c.label;
    EXPECT_EQ(s.Error(), c.error) << c.label << ": " << s.ErrorText();
    EXPECT_EQ(ReadAll(s), "") << c.label;
  }
  Flag fired;
  // The token has fired before the stream is opened, so even an address that would answer must
  // give Cancelled.
  fired.set->store(true);
  auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/echo")), fired);
  EXPECT_EQ(s.Error(), NetError::Cancelled);
}

TEST_F(HttpStreamTest, HeadAndRedirectsStopAtTheFinalHeaders) {
  auto head = HttpClient::OpenStream(HttpRequest(HttpMethod::Head, peer_->Url("/status/200")));
  EXPECT_EQ(head.Status(), 200);
  EXPECT_EQ(head.Headers().ContentLength(), 15);
  EXPECT_EQ(ReadAll(head), "");
  // A HEAD exchange is complete with zero bytes read, although its headers announce 15.
  EXPECT_TRUE(head.BodyComplete());

  auto moved = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/redirect?to=/status/404")));
  EXPECT_EQ(moved.Status(), 404);
  // Location belonged to the redirect response. Its absence shows that the headers of earlier hops
  // are not mixed into the final ones.
  EXPECT_FALSE(moved.Headers().Has("Location"));
  EXPECT_EQ(ReadAll(moved), "status 404 body");
}

TEST_F(HttpStreamTest, DestroyingAnOpenStreamAbortsIt) {
  auto start = std::chrono::steady_clock::now();
  {
    auto s = HttpClient::OpenStream(HttpRequest(HttpMethod::Get, peer_->Url("/stall?ms=8000")));
    ASSERT_TRUE(s.HasHeaders());
  }
  // The clock is read after the inner scope has destroyed the stream. A destructor that waited for
  // the 8 s stall to pass would miss this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}
