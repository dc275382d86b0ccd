// Download jobs against real loopback peers: nginx (strong tags, ranges, no tag, slow, 200-to-ranges)
// and python3's http.server (no ranges, no tag, broken bodies).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloadDetail.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/HttpDownloader.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"
#include "tests/GameEngine/Framework/Packages/DownLoad/Runtime/DownloadTestSupport.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"
#include "tests/Support/Nginx/NginxServer.h"

using namespace Lumeko::DownLoad;
using namespace Lumeko::DownLoad::Default;
using namespace Lumeko::Tests;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Shared by the whole DownloadHttp suite: SetUpTestSuite fills both servers and the payload once,
// every test reads them through Nginx(), Python() and LogLines(), and TearDownTestSuite drops the
// servers. Since one access log serves all tests, a test that needs only its own requests must
// remember the log size first and pass it as `from`.
std::unique_ptr<NginxServer> gNginx;
std::unique_ptr<PythonHttpServer> gPython;
std::string gPayload;
const std::string kTiny = "12345";


// Runs a whole string through one verifier in a single Write and returns its digest text, so the
// expected checksums come from the same verifier classes that the jobs are given by name.
template <class V>
std::string Sum(const std::string& s) {
  V v;
  // An empty string skips Write altogether, so the result is then that of a verifier that has seen
  // no data.
  if (!s.empty()) v.Write({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}, 0, static_cast<int>(s.size()));
  return v.GetResult();
}

// With only a thread count given, the job has no checksum to verify and is resumable. Cases
// against the Python server must pass false for the last argument, because that server has no
// ranges.
std::shared_ptr<ComplexDownloadOptions> Opts(int threads, std::optional<std::string> type = std::nullopt,
                                             std::optional<std::string> sum = std::nullopt, bool resumable = true) {
  return std::make_shared<ComplexDownloadOptions>(std::move(type), std::move(sum), resumable, threads);
}

std::shared_ptr<IDownloadDetail> RunJob(const std::string& url, const std::string& dest,
                                     std::shared_ptr<ComplexDownloadOptions> options) {
  auto job = DownloadAndWait(url, dest, std::move(options));
  EXPECT_TRUE(job && job->IsDone()) << url;
  return job;
}

// Folds the outcome into one string, "ok" or "<type>: <raw message>", so that a single comparison
// checks both the error type and its text. Callers that care only about the type compare a prefix.
std::string Kind(const std::shared_ptr<IDownloadDetail>& job) {
  auto e = job->Exception();
  return e ? ErrorTypeName(e->GetErrorType()) + ": " + e->RawMessage() : "ok";
}

// Access-log lines for one path written after `from` bytes of the log.
std::vector<std::string> LogLines(const std::string& path, std::size_t from = 0) {
  // `from` must not exceed the current log length, or substr throws. A size taken from AccessLog()
  // earlier meets this as long as the log only grows.
  std::vector<std::string> out;
  std::istringstream in(gNginx->AccessLog().substr(from));
  for (std::string line; std::getline(in, line);) {
    // The blanks on both sides make the match exact: "/files/a.bin" does not pick up a longer path
    // that merely starts or ends with it.
    if (line.find(" " + path + " ") != std::string::npos) out.push_back(line);
  }
  return out;
}

class DownloadHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each location changes one trait of the server. limit_rate applies per request, so more
    // threads download faster from /slow/: the 1536 KiB payload takes just under 4 seconds over
    // one connection and about 1 second over four. /norange/ still announces ranges in its header
    // while max_ranges 0 makes nginx ignore them, which is how a job gets a 200 where it expected
    // a 206.
    gNginx = std::make_unique<NginxServer>(
        "location /noetag/ { etag off; }\n"
        "location /slow/ { limit_rate 400k; }\n"
        "location /norange/ { max_ranges 0; add_header Accept-Ranges bytes; }\n"
        "location = /missing { return 404; }\n");
    gPython = std::make_unique<PythonHttpServer>();
    // The fixed seed 42 is passed on each run, and the length is 1,572,864 bytes, the figure the
    // progress and byte counts below work out from.
    gPayload = RandomPayload(1536 * 1024, 42);
    // The same bytes sit under all four locations, so a differing result comes from the server's
    // behaviour and not from the content.
    for (const char* d : {"files", "noetag", "slow", "norange"}) gNginx->WriteFile(std::string(d) + "/a.bin", gPayload);
    gNginx->WriteFile("files/tiny.txt", kTiny);
    gPython->WriteFile("a.bin", gPayload);
  }
  static void TearDownTestSuite() {
    gNginx.reset();
    gPython.reset();
  }
  void SetUp() override { StartDownloadEngine(); }
  // Pumping has to come before the reset, because the runs that are still ending need the engine
  // that ResetForTests takes down.
  void TearDown() override {
    PumpFor(300ms);  // let stopped runs and copy threads notice and end
    DL::ResetForTests();
  }
  std::string Nginx(const std::string& path) const { return gNginx->BaseUrl() + path; }
  std::string Python(const std::string& path) const { return gPython->BaseUrl() + path; }
  // gtest builds a new fixture object for each test, so each one starts with its own directory and
  // finds no partial files of another.
  TempDir dir;
};

}  // namespace

// Runs one job per server and option combination, then checks the result, the folder and finally
// the headers the server logged. The log checks rely on the jobs above having already made their
// requests.
TEST_F(DownloadHttp, DownloadsEqualTheSource) {
  struct Case {
    const char* what;
    std::string url;
    std::shared_ptr<ComplexDownloadOptions> options;
    std::string expect;
  };
  // The tiny file has 5 bytes for 8 threads, so at least three ranges have nothing to fetch and
  // must not spoil the job. The two Python cases pass resumable as false and one thread, the only
  // combination that works without ranges.
  const Case cases[] = {
      {"one resumable stream", Nginx("/files/a.bin"), Opts(1, "md5", Sum<ChecksumVerifierMD5>(gPayload)), gPayload},
      {"four ranges, checksum case ignored", Nginx("/files/a.bin"), Opts(4, "MD5", [] {
         std::string s = Sum<ChecksumVerifierMD5>(gPayload);
         // toupper takes an int in the range of unsigned char, so a plain char that might be
         // negative has to be converted first.
         for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s;
       }()), gPayload},
      {"ranges without a server tag", Nginx("/noetag/a.bin"), Opts(3, "sha1", Sum<ChecksumVerifierSHA1>(gPayload)), gPayload},
      {"more ranges than bytes", Nginx("/files/tiny.txt"), Opts(8, "crc32", Sum<ChecksumVerifierCRC32>(kTiny)), kTiny},
      {"no ranges, not resumable", Python("/a.bin"), Opts(1, std::nullopt, std::nullopt, false), gPayload},
      {"size not announced", Python("/nolength/a.bin"), Opts(1, "md5", Sum<ChecksumVerifierMD5>(gPayload), false), gPayload},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets a folder of its own, out0, out1 and so on. The test does not create it, so
    // the job has to, and the entry count below sees only files of this case.
    const std::string dest = dir / ("out" + std::to_string(n++) + "/f.bin");
    auto job = RunJob(c.url, dest, c.options);
    EXPECT_EQ(Kind(job), "ok") << c.what;
    EXPECT_EQ(job->Progress(), 1.0f) << c.what;
    // Comparing inside EXPECT_TRUE keeps gtest from printing both 1.5 MB strings when they differ;
    // only the case name appears.
    EXPECT_TRUE(ReadFileText(dest) == c.expect) << c.what;
    // A finished download leaves the destination alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(dest).parent_path()), fs::directory_iterator()), 1) << c.what;
  }
  // Without a strong tag no If-Range goes out; with one, every range request names it.
  for (const auto& line : LogLines("/noetag/a.bin")) {
    // HEAD lines are skipped because If-Range belongs to the request that fetches the body.
    if (line.find("GET") != std::string::npos) {
      // nginx writes "-" for a header that was not sent. The search begins four characters before
      // the end, so only the last quoted field can match, and an empty field earlier in the line
      // does not count.
      EXPECT_NE(line.find("\"-\"", line.size() - 4), std::string::npos) << line;
    }
  }
  for (const auto& line : LogLines("/files/a.bin")) {
    if (line.find("GET") != std::string::npos) {
      EXPECT_EQ(line.find("\"-\"", line.size() - 4), std::string::npos) << line;
    }
  }
}

// Drives each failure to its completion callback and compares error text, HTTP code and progress.
// Both handlers must run with the job already in its final state, which is why the code is read
// inside one of them.
TEST_F(DownloadHttp, EveryErrorKindFromARealCause) {
  fs::create_directories(dir.Path());
  // A regular file where a directory is needed: no folder can be made below it, which gives the
  // two "parent is a file" cases their storage error on both the ranged and the single-stream
  // path.
  std::ofstream(dir / "plainfile") << "x";
  struct Case {
    const char* what;
    std::string url;
    std::string dest;
    std::shared_ptr<ComplexDownloadOptions> options;
    // Only a prefix of Kind(). Where the text after the type comes from the system, the table
    // names the type alone; elsewhere it pins the full message.
    std::string expect;
    // The code as seen from within the completion handler. It is 404 only where the server's
    // answer was itself the error; the other failures show 0 or -1.
    int httpCode;
    float requestTimeout;
  };
  // Lives until the end of the test, and is declared before the table because one URL is built
  // from its port.
  const RefusingPort closed;
  const int closedPort = closed.Port();
  const Case cases[] = {
      {"404", Nginx("/missing"), dir / "a", Opts(1), "HttpError: 无法从服务器获取到正确的资源", 404, 30},
      {"closed port", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", dir / "b", Opts(1), "NetworkError", 0, 30},
      {"body cut, size unknown", Python("/broken/a.bin"), dir / "c", Opts(1, {}, {}, false), "NetworkError: 无法读取目标资源", -1, 30},
      {"parent is a file, ranges", Nginx("/files/a.bin"), dir / "plainfile/f", Opts(4), "StorageIOError", -1, 30},
      {"parent is a file, stream", Nginx("/files/a.bin"), dir / "plainfile/g", Opts(1), "StorageIOError", -1, 30},
      {"wrong checksum", Nginx("/files/a.bin"), dir / "d", Opts(2, "md5", "00"), "ChecksumMismatch: 校验码验证失败", -1, 30},
      {"unregistered checksum", Nginx("/files/tiny.txt"), dir / "e", Opts(1, "sha512", "x"), "ChecksumMismatch: 校验码验证失败", -1, 30},
      {"leading zero kept", Nginx("/files/tiny.txt"), dir / "e2", Opts(1, "crc32", "0" + Sum<ChecksumVerifierCRC32>(kTiny)), "ChecksumMismatch: 校验码验证失败", -1, 30},
      {"body cut short", Python("/short/a.bin"), dir / "f", Opts(1, {}, {}, false), "NetworkError: 无法读取目标资源", -1, 30},
      {"no ranges but resumable", Python("/a.bin"), dir / "g", Opts(1, {}, {}, true), "OptionNotSupported: 服务端不支持断点续传和多线程下载功能", 0, 30},
      {"no ranges but threads", Python("/a.bin"), dir / "h", Opts(3, {}, {}, false), "OptionNotSupported: 服务端不支持断点续传和多线程下载功能", 0, 30},
      {"no headers in time", Python("/stall-head/x"), dir / "i", Opts(1), "Timeout: 请求超时", 0, 0.5f},
      {"idle body", Python("/stall-body/a.bin"), dir / "j", Opts(1, {}, {}, false), "Cancelled: 下载任务被主动或被动取消", 0, 0.5f},
  };
  // The failures below are expected, so their log output is swallowed; the empty sink after the
  // loop ends that.
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  for (const auto& c : cases) {
    // Set before DownloadFile for each case. The two stalling peers never finish by themselves, so
    // they get 0.5 to keep the test short, while the others get 30 so that the timeout does not
    // hide the real cause.
    DL::defaultRequestTimeout = c.requestTimeout;
    // A value that no case expects, so a completion handler that was never called shows up as a
    // mismatch.
    int codeInHandler = -100;
    std::optional<bool> completed;
    auto job = DL::DownloadFile(c.url, c.dest, c.options);
    ASSERT_NE(job, nullptr);
    // The handlers are attached after the job has started, so the test counts on completion not
    // being raised before PumpUntil runs. `job` is captured by reference: a copy of the shared
    // pointer stored inside the job would keep the job alive by itself.
    job->AddComplete([&] { codeInHandler = job->HttpCode(); });
    job->SetCallbacks(nullptr, [&](bool ok) { completed = ok; });
    ASSERT_TRUE(PumpUntil([&] { return completed.has_value(); })) << c.what;
    EXPECT_EQ(Kind(job).substr(0, c.expect.size()), c.expect) << c.what << " -> " << Kind(job);
    EXPECT_FALSE(*completed) << c.what;
    EXPECT_EQ(codeInHandler, c.httpCode) << c.what;
    // A failed job goes back to 0 even when part of the body had arrived, as in the cut and
    // stalled cases.
    EXPECT_EQ(job->Progress(), 0.0f) << c.what;
  }
  Engine::Debug::SetSink({});
}

// Stops a slow download part way, restarts the same object and uses the server's log to prove that
// the kept bytes were not fetched again. It runs once as a single stream and once with four
// ranges, which keep their partial data differently.
TEST_F(DownloadHttp, StopAndRestartResumeWhereTheyStopped) {
  for (int threads : {1, 4}) {
    const std::string dest = dir / ("r" + std::to_string(threads) + ".bin");
    // Both passes request the same path, so the second must ignore the log lines of the first.
    const std::size_t logFrom = gNginx->AccessLog().size();
    auto job = std::dynamic_pointer_cast<ComplexDownloadDetail>(DL::DownloadFile(Nginx("/slow/a.bin"), dest, Opts(threads)));
    std::optional<bool> completed;
    int completions = 0;
    job->SetCallbacks(nullptr, [&](bool ok) {
      completed = ok;
      ++completions;
    });
    // A quarter is 393,216 bytes, about 1 second in for one stream and a quarter of that for four.
    // Enough is held to be worth resuming, and enough is missing for the stop to land before the
    // end.
    ASSERT_TRUE(PumpUntil([&] { return job->Progress() > 0.25f; }));
    job->Stop();
    // Nothing is pumped between Stop and this check, so Stop itself must raise the completion
    // before it returns.
    EXPECT_EQ(completed, std::optional<bool>(false));
    EXPECT_EQ(Kind(job), "Cancelled: 下载被主动取消");
    // Gives the stopped run time to end. nginx logs a request when it finishes, so this also lets
    // the aborted requests reach the log before those of the restart, which the counting below
    // depends on.
    PumpFor(300ms);
    EXPECT_EQ(completions, 1) << "the stopped run must not complete again";
    // The .head file beside the destination is the saved state a later run resumes from, so a stop
    // must leave it in place.
    ASSERT_TRUE(fs::exists(dest + ".head"));
    // A single stream writes straight into the destination, so the file size is the number of
    // bytes already held. With ranges that does not hold, and the value stays unused.
    const std::int64_t kept = threads == 1 ? static_cast<std::int64_t>(fs::file_size(dest)) : 0;

    // The callbacks set before the stop stay attached, so the restarted run raises the same
    // handler and brings the count to 2.
    job->Restart();
    ASSERT_TRUE(PumpUntil([&] { return job->IsDone(); }));
    EXPECT_EQ(Kind(job), "ok") << threads;
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(ReadFileText(dest) == gPayload) << threads;
    // The second run asked only for what was missing.
    std::int64_t sentAfterStop = 0, rangedRequests = 0;
    auto lines = LogLines("/slow/a.bin", logFrom);
    bool secondRun = false;
    for (const auto& line : lines) {
      if (line.find("HEAD") != std::string::npos) {
        // A run opens with a HEAD, so the first HEAD that follows any body request marks the start
        // of the second run. A HEAD before the first GET leaves the flag off.
        secondRun = secondRun || rangedRequests > 0;
        continue;
      }
      ++rangedRequests;
      // The number after the first blank of the log line is the count of body bytes sent; stoll
      // stops at the first character that is not a digit.
      if (secondRun) sentAfterStop += std::stoll(line.substr(line.find(' ') + 1));
    }
    if (threads == 1) {
      // The match is exact: with 400,000 bytes kept, for example, the restart must fetch 1,572,864
      // - 400,000 = 1,172,864 bytes, no more and no less.
      EXPECT_EQ(sentAfterStop, static_cast<std::int64_t>(gPayload.size()) - kept);
    }
    EXPECT_LT(sentAfterStop, static_cast<std::int64_t>(gPayload.size()));
  }
}

// The download starts in a separate process that is killed part way, so whatever lies on disk at
// that moment must be enough for a job in this process to finish it.
TEST_F(DownloadHttp, KilledProcessResumes) {
  for (int threads : {1, 3}) {
    const std::string dest = dir / ("k" + std::to_string(threads) + ".bin");
    const std::string url = Nginx("/slow/a.bin");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(LUMEKO_DOWNLOAD_FETCH, LUMEKO_DOWNLOAD_FETCH, url.c_str(), dest.c_str(), std::to_string(threads).c_str(),
            static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves without running destructors or exit handlers,
      // so the forked copy cannot tear down the parent's servers or temporary files.
      _exit(127);
    }
    // Bytes on disk so far: the destination's own size for one thread, otherwise the sum of the
    // part files named dest.0, dest.1 and so on. A file that does not exist yet counts as 0, which
    // is normal while the helper is starting.
    auto held = [&] {
      std::int64_t sum = 0;
      std::error_code ec;
      if (threads == 1) return static_cast<std::int64_t>(fs::file_size(dest, ec) == static_cast<std::uintmax_t>(-1) ? 0 : fs::file_size(dest, ec));
      for (int i = 0; i < threads; ++i) {
        auto s = fs::file_size(dest + "." + std::to_string(i), ec);
        if (!ec) sum += static_cast<std::int64_t>(s);
      }
      return sum;
    };
    const auto end = std::chrono::steady_clock::now() + 30s;
    // Waits for a third of the payload, 524,288 bytes, which takes over a second for one slow
    // stream. The 30 second limit keeps a helper that failed to start from hanging the test.
    while (held() < static_cast<std::int64_t>(gPayload.size() / 3) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
    }
    // SIGKILL cannot be caught, so the helper gets no chance to flush or tidy up its state.
    kill(pid, SIGKILL);
    // Besides reaping the child, this makes sure it is gone before its files are measured and
    // opened again.
    waitpid(pid, nullptr, 0);
    ASSERT_LT(held(), static_cast<std::int64_t>(gPayload.size()));
    // The thread count matches the helper's, so the partial files fit. The MD5 covers old and new
    // bytes together and would expose a wrong join between them.
    auto job = RunJob(url, dest, Opts(threads, "md5", Sum<ChecksumVerifierMD5>(gPayload)));
    EXPECT_EQ(Kind(job), "ok") << threads;
    EXPECT_TRUE(ReadFileText(dest) == gPayload) << threads;
  }
}

TEST_F(DownloadHttp, AWholeBodyAnswerToARangeRestartsTheStream) {
  // A partial file of the same entity, as an earlier run would leave it.
  const std::string dest = dir / "n.bin";
  // The server answers 200 to every ranged request: the single stream starts over and succeeds.
  {
    // Leaves the first 1000 payload bytes with the full length recorded. The enclosing block ends
    // the stream's life before the job opens the same path.
    NormalDownloadStream seed(dest, "\"made-up\"", static_cast<std::int64_t>(gPayload.size()));
    seed.Write({reinterpret_cast<const std::uint8_t*>(gPayload.data()), 1000}, 0, 1000);
  }
  // If the full body were appended to the 1000 bytes instead of replacing them, the file would be
  // 1,573,864 bytes long and the checksum would fail.
  auto job = RunJob(Nginx("/norange/a.bin"), dest, Opts(1, "md5", Sum<ChecksumVerifierMD5>(gPayload)));
  EXPECT_EQ(Kind(job), "ok");
  EXPECT_TRUE(ReadFileText(dest) == gPayload);
  // Ranges go on as one stream with the first 200 (DownloadFaultTest.cpp looks closer).
  auto multi = RunJob(Nginx("/norange/a.bin"), dir / "m.bin", Opts(4, "md5", Sum<ChecksumVerifierMD5>(gPayload)));
  EXPECT_EQ(Kind(multi), "ok");
  EXPECT_TRUE(ReadFileText(dir / "m.bin") == gPayload);
}

TEST_F(DownloadHttp, WithoutAServerTagNothingResumesAcrossRuns) {
  const std::string dest = dir / "t.bin";
  auto job = RunJob(Nginx("/noetag/a.bin"), dest, Opts(2));
  ASSERT_EQ(Kind(job), "ok");
  // Another run leaves a partial state behind under its own made-up tag; the next run does not reuse it.
  {
    // Same path, part count and total length as the coming job, so the tag is the only thing that
    // sets this state apart.
    MultiFileStream s(dest, MFSHeadData(2, static_cast<std::int64_t>(gPayload.size()), "\"old-made-up\""), true);
    std::string junk(1000, 'J');
    s.Write(0, {reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}, 0, 1000);
  }
  // No checksum is passed, so a job that reused the junk could still report "ok". Only the
  // comparison below would notice a file that starts with 1000 times 'J'.
  auto again = RunJob(Nginx("/noetag/a.bin"), dest, Opts(2));
  EXPECT_EQ(Kind(again), "ok");
  EXPECT_TRUE(ReadFileText(dest) == gPayload);
}

// Builds the job directly instead of through DL::DownloadFile, so that what Start returns can be
// examined: a valid task for the call that really starts a run, and an invalid one while it runs
// and after it has completed.
TEST_F(DownloadHttp, StartOnARunningOrCompletedJobDoesNothing) {
  auto job = std::make_shared<ComplexDownloadDetail>(Nginx("/files/tiny.txt"), dir / "s.txt", Opts(1));
  auto first = job->Start();
  EXPECT_TRUE(first.IsValid());
  EXPECT_FALSE(job->Start().IsValid());
  ASSERT_TRUE(PumpUntil([&] { return job->IsDone(); }));
  EXPECT_FALSE(job->Start().IsValid());
  EXPECT_EQ(Kind(job), "ok");
  job->Dispose();  // on a done job: raises nothing, leaves the stop as the failure
  EXPECT_EQ(Kind(job), "Cancelled: 下载被主动取消");
}

// Covers the three ways a token becomes cancelled, by its own Cancel, by the global CancelAll and
// by its request timeout, and how a handler can tell an active cancel from a timeout.
TEST(DownloadTokens, CancellationSources) {
  StartDownloadEngine();
  EXPECT_EQ(DownloadTokens().RequestTimeout(), 30000);
  auto before = std::make_shared<DownloadTokens>();
  auto child = before->GetChild();
  EXPECT_EQ(child->RequestTimeout(), 30000);
  child->Cancel();
  EXPECT_FALSE(before->IsCancellationRequested());  // a child does not cancel its parent
  // Created after its sibling was cancelled, so it also shows that the parent still hands out live
  // children.
  auto child2 = before->GetChild();
  DownloadTokens::CancelAll();
  // CancelAll reaches only tokens that exist when it is called; one made afterwards starts fresh,
  // so later downloads are not affected.
  auto after = std::make_shared<DownloadTokens>();
  EXPECT_TRUE(before->IsCancellationRequested());
  EXPECT_TRUE(child2->IsCancellationRequested());
  EXPECT_FALSE(after->IsCancellationRequested());
  try {
    before->ThrowIfCancellationRequested();
    FAIL();
  } catch (const Engine::Async::OperationCanceledException& e) {
    // The token carried by the exception is what identifies the cancel as an active one.
    EXPECT_TRUE(before->IsActivelyCancelled(e.Token()));
  }
  after->ResetRequestTimeout(30);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(after->IsCancellationRequested());
  // After 200 ms the 30 ms timeout has cancelled the token as a whole, yet the operator's own
  // token stays untouched. That difference separates a timeout from a stop somebody asked for.
  EXPECT_FALSE(after->OperatorToken().IsCancellationRequested());
  after->Dispose();
  // A disposed token makes no new child but returns itself, so whoever asks gets something already
  // cancelled.
  EXPECT_EQ(after->GetChild(), after);
  EXPECT_THROW(after->ThrowIfCancellationRequested(), Engine::Async::OperationCanceledException);
}

TEST_F(DownloadHttp, PlainGetAndHead) {
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  // Atomic, so the sum is right whichever thread reports the traffic.
  std::atomic<int> traffic{0};
  ASSERT_TRUE(DL::CheckInit());
  auto sub = DL::Statistics()->AddDataTraffic([&](int n) { traffic += n; });
  auto body = HttpDownloader::Get(Nginx("/files/a.bin"));
  ASSERT_TRUE(body.has_value());
  EXPECT_TRUE(std::string(body->begin(), body->end()) == gPayload);
  // Has to be checked before the next request, because later downloads add to the same counter.
  EXPECT_EQ(traffic, static_cast<int>(gPayload.size()));
  EXPECT_FALSE(HttpDownloader::Get(Python("/short/a.bin")).has_value());  // shorter than announced
  EXPECT_FALSE(HttpDownloader::Get(Nginx("/missing")).has_value());
  EXPECT_TRUE(HttpDownloader::Get(Python("/nolength/a.bin")).has_value());

  struct Case {
    std::string url;
    // The two forms report failure differently: without a usable size the blocking call gives -1
    // and the async one 0. Callers cannot share one check for both.
    std::int64_t blocking, async;
  };
  const Case cases[] = {
      {Nginx("/files/tiny.txt"), 5, 5},
      {Nginx("/missing"), -1, 0},
      {Python("/nolength/a.bin"), -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpDownloader::HeadSize(c.url), c.blocking) << c.url;
    auto t = HttpDownloader::HeadSizeAsync(c.url);
    // The async form finishes only while the engine is pumped, whereas the blocking call above
    // returns its answer directly.
    ASSERT_TRUE(PumpUntil([&] { return t.IsDone(); }));
    EXPECT_EQ(t.Result(), c.async) << c.url;
  }
  auto g = HttpDownloader::GetAsync(Nginx("/files/tiny.txt"));
  ASSERT_TRUE(PumpUntil([&] { return g.IsDone(); }));
  ASSERT_NE(g.Result(), nullptr);
  EXPECT_EQ(std::string(g.Result()->begin(), g.Result()->end()), kTiny);
  // The handler refers to the local `traffic`, so it must be removed before this function returns.
  DL::Statistics()->RemoveDataTraffic(sub);
  Engine::Debug::SetSink({});
}
