// Downloads against a server that changes the file between requests, ignores If-Range, lies in its
// Content-Range, answers 200 to ranges, trickles, cuts or resets (tests/Support/FaultServer): no run
// ends as success with bytes of two entities or fewer bytes than the entity has.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloaderBase.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/LowSpeedBound.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/NormalDownloadStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"
#include "tests/GameEngine/Framework/Packages/DownLoad/Runtime/DownloadTestSupport.h"
#include "tests/Support/FaultServer/FaultServer.h"
#include "tests/Support/Nginx/NginxServer.h"

using namespace Lumeko::DownLoad;
using namespace Lumeko::DownLoad::Default;
using namespace Lumeko::Tests;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs the single-stream and the multi-range downloader against servers that misbehave in a
// scripted way, and checks the error, the HTTP code, the finished file and the resume files left
// behind. A typical test puts one or two versions of a file on the fault server, sets a plan for
// the coming requests, may plant partial state, and then runs the job to its end. Where a failure
// should be resumable, a second run without faults must complete the same destination. The server
// and the payloads are shared by the suite, while the engine is started and reset for each test.
// The contract tests at the end exercise the downloaders' parts directly.
constexpr std::int64_t kSize = 300000;
const std::string kTagA = "\"A\"";
const std::string kTagB = "\"B\"";
constexpr int kKept = 1000;  // bytes an earlier run left

std::unique_ptr<FaultServer> gServer;
// gSameSize has the length of gV0 but other bytes, so its size cannot give it away; the other two
// also differ in length.
std::string gV0, gBigger, gSameSize, gSmaller;

// Views the first n bytes without copying: s must outlive the span and hold at least n bytes.
std::span<const std::uint8_t> Bytes(const std::string& s, std::size_t n) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), n};
}

std::shared_ptr<ComplexDownloadOptions> Opts(int threads, bool resumable = true) {
  return std::make_shared<ComplexDownloadOptions>(std::nullopt, std::nullopt, resumable, threads);
}

std::shared_ptr<IDownloadDetail> RunJob(const std::string& url, const std::string& dest,
                                        std::shared_ptr<ComplexDownloadOptions> options) {
  auto job = DownloadAndWait(url, dest, std::move(options));
  EXPECT_TRUE(job && job->IsDone()) << url;
  return job;
}

// No error becomes "ok", so a table row can state success or failure in one text, such as
// "Timeout: 请求超时".
std::string Kind(const DownloadError& e) {
  return e ? ErrorTypeName(e->GetErrorType()) + ": " + e->RawMessage() : "ok";
}

// The partial state a run of `threads` ranges over gV0 (tag A) leaves after its first kKept bytes.
void KeepPartialState(const std::string& dest, int threads) {
  if (threads == 1) {
    NormalDownloadStream s(dest, kTagA, kSize);
    // The stream is destroyed at the end of this branch, before the run under test opens the same
    // files.
    s.Write(Bytes(gV0, kKept), 0, kKept);
  } else {
    MultiFileStream s(dest, MFSHeadData(threads, kSize, kTagA), true);
    // Only range 0 gets bytes; the other ranges begin empty.
    s.Write(0, Bytes(gV0, kKept), 0, kKept);
  }
}

// The resume files of `dest` that exist.
std::vector<std::string> StateFiles(const std::string& dest) {
  std::vector<std::string> out;
  // Covers the head file and up to four ranges, the largest number these tests ask for.
  for (const char* suffix : {".head", ".0", ".1", ".2", ".3"}) {
    if (fs::exists(dest + suffix)) out.push_back(suffix);
  }
  return out;
}

int Count(const std::vector<std::string>& requests, const std::string& method) {
  int n = 0;
  // The added space makes the whole method name match, not just a prefix of it.
  for (const auto& r : requests) n += r.starts_with(method + " ") ? 1 : 0;
  return n;
}

class DownloadFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gServer = std::make_unique<FaultServer>();
    gV0 = RandomPayload(kSize, 7);
    gBigger = RandomPayload(400000, 8);
    gSameSize = RandomPayload(kSize, 9);
    gSmaller = RandomPayload(250000, 10);
  }
  // Stops the server here rather than during the destruction of globals at program exit.
  static void TearDownTestSuite() { gServer.reset(); }
  void SetUp() override { StartDownloadEngine(); }
  void TearDown() override {
    PumpFor(300ms);  // let stopped runs and copy threads notice and end
    DL::ResetForTests();
  }
  // As a fixture member it outlives TearDown, so the directory still exists while stopped runs
  // wind down.
  TempDir dir;
};

}  // namespace

// Every 200 and 206 is compared with what the probe and the kept state recorded. The probe answers
// for the first version (tag A, kSize bytes); the plan makes the later answers of another one.
TEST_F(DownloadFaults, EveryReplyIsJudgedAgainstTheKeptEntity) {
  // Answers a single probe with version 0. A run that starts over probes again and then meets the
  // version that was put last.
  const std::string headOfA = R"({"method":"HEAD","version":0})";
  // With "times":0 the entry does not run out, so the second probe also reports version 0 while
  // the bodies come from the other version. The run then fails after its one restart.
  const std::string headOfAAlways = R"({"method":"HEAD","version":0,"times":0})";
  struct Case {
    const char* what;
    int threads;
    bool kept;
    const std::string* second;  // the version served after the first, if any
    std::string plan;
    // The text Kind gives for the job's error.
    std::string expect;
    // 0 after success, the status of the reply that was refused, or -1 when the failure is not
    // tied to a status.
    int httpCode;
    const std::string* content;  // the finished file
    int heads;                   // probes: 2 when the run started over once
    // True for the rows whose reply had a wrong or short range: nothing there suggests that the
    // kept bytes belong to another entity, so a later run may still use them.
    bool stateStays;
  };
  // Two rows traced: on a plain resume the probe reports A, the server holds B and answers 200
  // with 400000 bytes, which become the file after one probe. With If-Range ignored, a 206 brings
  // bytes of B that must not follow the 1000 kept bytes of A, so the state is dropped, a second
  // probe finds B, and the file is fetched afresh.
  const Case cases[] = {
      {"a 200 of a bigger entity on resume", 1, true, &gBigger, "[" + headOfA + "]", "ok", 0, &gBigger, 1, false},
      {"a 200 of another entity, nothing kept", 1, false, &gBigger, "[" + headOfA + "]", "ok", 0, &gBigger, 1, false},
      {"a 200 of another entity to ranges", 4, true, &gBigger, "[" + headOfA + "]", "ok", 0, &gBigger, 1, false},
      {"a 206 of another entity (If-Range ignored)", 1, true, &gSameSize,
       "[" + headOfA + R"(,{"method":"GET","ignoreIfRange":true,"times":0}])", "ok", 0, &gSameSize, 2, false},
      {"ranges of another entity (If-Range ignored)", 4, true, &gSameSize,
       "[" + headOfA + R"(,{"method":"GET","ignoreIfRange":true,"times":0}])", "ok", 0, &gSameSize, 2, false},
      {"a 206 without a tag, of another total", 1, true, &gSmaller,
       "[" + headOfA + R"(,{"method":"GET","ignoreIfRange":true,"etag":null,"times":0}])", "ok", 0, &gSmaller, 2, false},
      {"a second 206 of another entity", 1, true, &gSameSize,
       "[" + headOfAAlways + R"(,{"method":"GET","ignoreIfRange":true,"times":0}])", "HttpError: 无法获取到目标资源", 206,
       nullptr, 2, false},
      {"second ranges of another entity", 4, true, &gSameSize,
       "[" + headOfAAlways + R"(,{"method":"GET","ignoreIfRange":true,"times":0}])", "HttpError: 无法获取到目标资源", 206,
       nullptr, 2, false},
      {"a 416 on resume", 1, true, &gSmaller, "[" + headOfA + R"(,{"method":"GET","status":416}])", "ok", 0, &gSmaller, 2,
       false},
      {"416 to ranges, twice", 4, true, nullptr, R"([{"method":"GET","status":416,"times":0}])",
       "HttpError: 无法获取到目标资源", 416, nullptr, 2, false},
      {"a 206 of another range", 1, true, nullptr, R"([{"method":"GET","serveRange":[0,299999]}])",
       "HttpError: 无法获取到目标资源", 206, nullptr, 1, true},
      {"ranges answered with other ranges", 4, true, nullptr, R"([{"method":"GET","serveRange":[0,299999],"times":0}])",
       "HttpError: 无法获取到目标资源", 206, nullptr, 1, true},
      {"a 206 running on past the file's end", 1, true, nullptr, R"([{"method":"GET","extra":5000}])", "ok", 0, &gV0, 1,
       false},
      {"ranges running on past their ends", 4, true, nullptr, R"([{"method":"GET","extra":5000,"times":0}])", "ok", 0,
       &gV0, 1, false},
      {"a 206 shorter than its range", 1, true, nullptr, R"([{"method":"GET","shortBody":1000}])",
       "InternalError: 下载的文件不完整", -1, nullptr, 1, true},
      {"a 200 running on past the announced size", 1, false, nullptr,
       R"([{"method":"GET","ignoreRange":true,"extra":5000,"times":0}])", "HttpError: 无法获取到目标资源", 200, nullptr, 2,
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A name of its own for each row keeps plans, request logs and resume files apart.
    const std::string name = "judged" + std::to_string(n++);
    const std::string dest = dir / (name + ".bin");
    gServer->Put(name, gV0, kTagA);
    // The second Put makes B the current version; A stays reachable as version 0 for the plan.
    if (c.second) gServer->Put(name, *c.second, kTagB);
    gServer->Plan(name, c.plan);
    // Has to happen before the run, which looks for resume files at the same destination.
    if (c.kept) KeepPartialState(dest, c.threads);
    auto job = RunJob(gServer->Url(name), dest, Opts(c.threads));
    EXPECT_EQ(Kind(job->Exception()), c.expect) << c.what;
    EXPECT_EQ(job->HttpCode(), c.httpCode) << c.what;
    if (c.content) {
      // Compared inside EXPECT_TRUE so that a mismatch does not print hundreds of thousands of
      // bytes.
      EXPECT_TRUE(ReadFileText(dest) == *c.content) << c.what;
    } else if (!c.stateStays) {
      // A failed run that dropped its state must not leave a partial file under the final name.
      EXPECT_FALSE(fs::exists(dest)) << c.what;
    }
    // Success also has to clear the resume files, so any leftover fails the rows that expect none.
    EXPECT_EQ(!StateFiles(dest).empty(), c.stateStays) << c.what;
    EXPECT_EQ(Count(gServer->Requests(name), "HEAD"), c.heads) << c.what;
  }
}

TEST_F(DownloadFaults, RangesAnsweredWithTheWholeFileContinueAsOneStream) {
  // max_ranges 0 makes nginx ignore Range and send a 200 with the whole file, while the added
  // header still announces range support, so the downloader sets out with four ranges.
  NginxServer nginx("location /norange/ { max_ranges 0; add_header Accept-Ranges bytes; }\n");
  nginx.WriteFile("norange/a.bin", gV0);
  std::string log;
  Engine::Debug::SetSink([&](const Engine::LogEntry& e) { log += e.message + "\n"; });
  const std::string dest = dir / "n.bin";
  auto job = RunJob(nginx.BaseUrl() + "/norange/a.bin", dest, Opts(4));
  // The sink writes to the local log, so it is removed before that string goes out of scope.
  Engine::Debug::SetSink({});
  EXPECT_EQ(Kind(job->Exception()), "ok");
  EXPECT_TRUE(ReadFileText(dest) == gV0);
  EXPECT_TRUE(StateFiles(dest).empty());
  // The right bytes alone would not show which path was taken; this log text does.
  EXPECT_NE(log.find("as one stream"), std::string::npos) << log;
  // The body of a 200 went on as the single stream: no request went out without a Range.
  int gets = 0;
  std::istringstream lines(nginx.AccessLog());
  for (std::string line; std::getline(lines, line);) {
    // Probes are logged too and carry no range, so only GET lines are checked.
    if (line.find("\"GET ") == std::string::npos) continue;
    ++gets;
    EXPECT_EQ(line.find("\"-\" \""), std::string::npos) << line;
  }
  // One request for each of the four ranges and no fifth for the whole file.
  EXPECT_EQ(gets, 4);
}

// A body that trickles re-arms the idle time-out with every chunk; the low-speed bound (a window of
// 1 s here instead of 60) ends the attempt as a Timeout, and the next run resumes what it kept. The
// copy threads see their transfers cut by the bound and report a network failure after it: the
// first failure must stand.
TEST_F(DownloadFaults, ATrickleEndsTheAttemptAsATimeoutAndKeepsItsState) {
  DL::lowSpeedTime = 1.0f;
  for (int threads : {1, 4}) {
    const std::string name = "trickle" + std::to_string(threads);
    const std::string dest = dir / (name + ".bin");
    gServer->Put(name, gV0, kTagA);
    // "times":0 applies the trickle to every GET, so all four ranges are slow and not just the
    // first.
    gServer->Plan(name, R"([{"method":"GET","trickle":200,"times":0}])");
    auto job = RunJob(gServer->Url(name), dest, Opts(threads));
    EXPECT_EQ(Kind(job->Exception()), "Timeout: 请求超时") << threads;
    EXPECT_TRUE(fs::exists(dest + ".head")) << threads;
    // An empty plan restores normal answers; the version and the destination stay the same, so the
    // state just kept is usable.
    gServer->Plan(name, "[]");
    auto again = RunJob(gServer->Url(name), dest, Opts(threads));
    EXPECT_EQ(Kind(again->Exception()), "ok") << threads;
    EXPECT_TRUE(ReadFileText(dest) == gV0) << threads;
  }
  // The single stream's second run asked for the rest only.
  const auto requests = gServer->Requests("trickle1");
  // Guards the back() below, which is undefined on an empty list.
  ASSERT_FALSE(requests.empty());
  // The last request belongs to the second run; a range starting at 0 would mean the kept bytes
  // were fetched again.
  EXPECT_EQ(requests.back().find("GET 206 bytes=0-"), std::string::npos) << requests.back();
}

// A body cut by a closed or reset connection is the transport's failure, and the kept bytes resume.
TEST_F(DownloadFaults, ACutBodyIsANetworkFailureAndResumes) {
  struct Case {
    const char* what;
    int threads;
    std::string fault;
  };
  const Case cases[] = {
      {"closed mid-body", 1, R"("cutAfter":100000)"},
      {"reset mid-body", 1, R"("resetAfter":100000)"},
      {"closed after the headers", 1, R"("cutAfter":0)"},
      {"ranges closed mid-body", 4, R"("cutAfter":20000)"},
      {"ranges reset mid-body", 4, R"("resetAfter":20000)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "cut" + std::to_string(n++);
    const std::string dest = dir / (name + ".bin");
    gServer->Put(name, gV0, kTagA);
    // Splices the fault into a one-entry plan, for example
    // {"method":"GET","times":0,"cutAfter":100000}.
    gServer->Plan(name, R"([{"method":"GET","times":0,)" + c.fault + "}]");
    auto job = RunJob(gServer->Url(name), dest, Opts(c.threads));
    EXPECT_EQ(Kind(job->Exception()), "NetworkError: 无法读取目标资源") << c.what;
    // Holds even for the cut right after the headers, where no body byte arrived.
    EXPECT_TRUE(fs::exists(dest + ".head")) << c.what;
    gServer->Plan(name, "[]");
    auto again = RunJob(gServer->Url(name), dest, Opts(c.threads));
    EXPECT_EQ(Kind(again->Exception()), "ok") << c.what;
    EXPECT_TRUE(ReadFileText(dest) == gV0) << c.what;
  }
  // A download that cannot resume (no length, no ranges) keeps no head file of a cut chunked body.
  gServer->Put("chunked", gV0, kTagA);
  // The probe and the transfer need an entry each: both hide the length and the range support, and
  // only the GET is cut.
  gServer->Plan("chunked", R"([{"method":"HEAD","chunked":true,"noAcceptRanges":true},)"
                           R"({"method":"GET","chunked":true,"noAcceptRanges":true,"cutAfter":100000}])");
  const std::string dest = dir / "chunked.bin";
  auto job = RunJob(gServer->Url("chunked"), dest, Opts(1, false));
  EXPECT_EQ(Kind(job->Exception()), "NetworkError: 无法读取目标资源");
  EXPECT_TRUE(StateFiles(dest).empty());
}

TEST(DownloaderContract, StartWithoutTokensIsATimeout) {
  StartDownloadEngine();
  TempDir dir;
  const std::string url = "http://127.0.0.1:9/never-asked";
  std::shared_ptr<IComplexDownloader> downloaders[] = {
      std::make_shared<ComplexDownloaderSingleThread>(url, dir / "a", Opts(1), true),
      std::make_shared<ComplexDownloaderMultiThread>(url, dir / "b", Opts(4)),
  };
  for (auto& d : downloaders) {
    // The third argument, the tokens, is null. The failure must arrive through the downloader's
    // own state and not as an exception to the caller.
    auto transfer = d->Start(kTagA, kSize, nullptr, true);
    // The loop is pumped until the transfer ends, since its continuations may need the main
    // thread.
    ASSERT_TRUE(PumpUntil([&] { return transfer.IsDone(); }));
    EXPECT_TRUE(d->IsDone());
    EXPECT_EQ(Kind(d->Exception()), "Timeout: 请求超时");
    EXPECT_EQ(d->HttpCode(), -1);
  }
  DL::ResetForTests();
}

TEST(DownloaderContract, FailuresCaughtInATransferByKind) {
  StartDownloadEngine();
  auto tokens = std::make_shared<DownloadTokens>();
  struct Case {
    const char* what;
    // Held as an exception_ptr so that rows with unrelated exception types fit in one table.
    std::exception_ptr caught;
    std::string expect;
  };
  // The first three rows are the same exception type. The token it carries separates the
  // operator's stop from the time-out, and one without a token counts as a time-out.
  const Case cases[] = {
      {"the operator's stop", std::make_exception_ptr(Engine::Async::OperationCanceledException(tokens->OperatorToken())),
       "Cancelled: 下载被取消"},
      {"the idle time-out", std::make_exception_ptr(Engine::Async::OperationCanceledException(tokens->TimeoutToken())),
       "Timeout: 请求超时"},
      {"disposed tokens", std::make_exception_ptr(Engine::Async::OperationCanceledException()), "Timeout: 请求超时"},
      {"a closed store", std::make_exception_ptr(ObjectDisposedException("NormalDownloadStream")),
       "Cancelled: 当前下载任务被主动或被动取消 :Lumeko::DownLoad::Default::ObjectDisposedException: NormalDownloadStream"},
      {"the disk", std::make_exception_ptr(FileLoadException("disk full")), "StorageIOError: disk full"},
      {"anything else", std::make_exception_ptr(std::runtime_error("odd")), "InternalError: odd"},
  };
  for (const auto& c : cases) {
    // Must be the tokens object the table was built from, or the first row's token would not be
    // recognised as the operator's.
    auto [type, message] = DownloaderBase::KindOf(c.caught, tokens.get());
    EXPECT_EQ(ErrorTypeName(type) + ": " + message, c.expect) << c.what;
  }
  DL::ResetForTests();
}

TEST(DownloaderContract, TheFirstFailureRecordedWins) {
  DownloaderBase::Failure f;
  EXPECT_TRUE(f.Record(ErrorType::Timeout, "请求超时"));
  // The later record is refused as a whole: neither its 206 nor its entity-changed flag may mix
  // into the time-out.
  EXPECT_FALSE(f.Record(ErrorType::HttpError, "无法获取到目标资源", 206, true));
  EXPECT_EQ(Kind(f.Exception()), "Timeout: 请求超时");
  EXPECT_EQ(f.HttpCode(), -1);
  EXPECT_FALSE(f.EntityChanged());
  DownloaderBase::Failure g;
  g.Record(ErrorType::HttpError, "无法获取到目标资源", 416, true);
  // The reverse order: the 416 and its flag survive a later network failure, which is what copy
  // threads report once their transfers are cut.
  g.Record(ErrorType::NetworkError, "无法读取目标资源");
  EXPECT_EQ(Kind(g.Exception()), "HttpError: 无法获取到目标资源");
  EXPECT_EQ(g.HttpCode(), 416);
  EXPECT_TRUE(g.EntityChanged());
}

TEST(DownloaderContract, TheLowSpeedBoundWatchesWholeWindows) {
  using Clock = LowSpeedBound::Clock;
  // Only differences from this point matter, so the samples use made-up times and the test never
  // sleeps.
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    // Bytes required per window, which is 1000 ms here; 0 turns the bound off.
    std::int64_t limit;
    std::vector<std::pair<int, std::int64_t>> samples;  // (ms after the body opened, bytes so far)
    bool tooSlow;                                      // after the last sample
  };
  // In the row slow only in the latest window, the first second brings 5000 bytes and passes, the
  // next only 500, below 1024. In the fast-start row the window from 100 to 1100 ms gains nothing,
  // so the 90000 early bytes do not help.
  const Case cases[] = {
      {"less than a window watched", 1024, {{0, 0}, {500, 0}, {999, 0}}, false},
      {"a window with too few bytes", 1024, {{0, 0}, {500, 100}, {1000, 1023}}, true},
      {"a window at the limit", 1024, {{0, 0}, {500, 100}, {1000, 1024}}, false},
      {"slow only in the latest window", 1024, {{0, 0}, {1000, 5000}, {2000, 5500}}, true},
      {"a fast start does not carry a later stall", 1024, {{0, 0}, {100, 90000}, {1100, 90000}}, true},
      {"no limit", 0, {{0, 0}, {5000, 0}}, false},
  };
  for (const auto& c : cases) {
    LowSpeedBound bound(c.limit, 1000ms);
    bool slow = false;
    // Samples are fed in order because the bound compares each with earlier ones; only the verdict
    // on the last is kept.
    for (auto [ms, bytes] : c.samples) slow = bound.TooSlow(bytes, t0 + std::chrono::milliseconds(ms));
    EXPECT_EQ(slow, c.tooSlow) << c.what;
  }
}
