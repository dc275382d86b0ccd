// The sequential queue, the facade's start-up and its value types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadQueue.h"
#include "Platform/Log/Debug.h"
#include "tests/GameEngine/Framework/Packages/DownLoad/Runtime/DownloadTestSupport.h"
#include "tests/Support/Nginx/NginxServer.h"

using namespace Lumeko::DownLoad;
using namespace Lumeko::DownLoad::Default;
using namespace Lumeko::Tests;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Collects log messages in `text` for as long as it lives. The sink holds a pointer to this
// object, so it must not be copied or moved while installed. There is a single global sink: a
// second capture would replace the first, and the end of either one clears it.
struct LogCapture {
  LogCapture() {
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { text += e.message + "\n"; });
  }
  ~LogCapture() { Engine::Debug::SetSink({}); }
  std::string text;
};

// Without a name, the file name is taken from the URL. Options left null mean that the entry sets
// none of its own.
QueueItem Item(const std::string& url, std::optional<std::string> name = std::nullopt,
               std::shared_ptr<ComplexDownloadOptions> options = nullptr) {
  QueueItem item(url);
  item.FileName = std::move(name);
  item.Options = std::move(options);
  return item;
}

}  // namespace

// Sets sizes, index and entry progress by hand and never starts the queue, so only the arithmetic
// is tested and no network or folder is touched.
TEST(DownloadQueue, ProgressArithmetic) {
  struct Case {
    std::optional<std::vector<std::int64_t>> sizes;
    int items, index;
    float progress, expect;
  };
  // With known sizes progress is weighted by bytes: (100 + 300 * 0.5) / 400 = 0.625. Without them
  // each entry counts the same: (2 + 0.5) / 4 = 0.625. The current entry's share is rounded down
  // to whole bytes before dividing, which gives 1 / 6 in the last case and not 1.5 / 6.
  const Case cases[] = {
      {std::vector<std::int64_t>{100, 300}, 2, 1, 0.5f, 0.625f},
      {std::nullopt, 4, 2, 0.5f, 0.625f},
      {std::vector<std::int64_t>{3, 3}, 2, 0, 0.5f, 1.0f / 6.0f},  // floor(3 * 0.5) = 1 byte
  };
  for (const auto& c : cases) {
    std::vector<QueueItem> items(static_cast<std::size_t>(c.items), QueueItem("http://127.0.0.1/x"));
    auto q = std::make_shared<DownloadQueue>(items, "/tmp");
    q->SetSizesForTests(c.sizes);
    q->SetCurrentIndexForTests(c.index);
    q->UpdateProgress(c.progress);
    EXPECT_FLOAT_EQ(q->Progress(), c.expect);
  }
}

// An entry may only name a file directly inside the queue's folder. Parent steps, absolute paths
// and subfolders give no path at all instead of a corrected one, whether the name was given or
// came from the URL.
TEST(DownloadQueue, EntryNamesStayInTheFolder) {
  struct Case {
    QueueItem item;
    std::optional<std::string> expect;
  };
  // A name taken from the URL is everything after the last slash, query included, hence
  // "a.zip?v=2". A URL that ends in a slash leaves an empty name, which is refused as well.
  const Case cases[] = {
      {Item("http://h/pkg/a.zip?v=2"), "/q/a.zip?v=2"},
      {Item("http://h/pkg/a.zip", "b.zip"), "/q/b.zip"},
      {Item("http://h/pkg/a.zip", "../b.zip"), std::nullopt},
      {Item("http://h/pkg/a.zip", "/etc/passwd"), std::nullopt},
      {Item("http://h/pkg/a.zip", "sub/b.zip"), std::nullopt},
      {Item("http://h/pkg/.."), std::nullopt},
      {Item("http://h/pkg/"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadQueue::EntryPath("/q", c.item), c.expect) << c.item.Url();
}

// Runs whole queues against a live server: one that succeeds, one for each way of failing, an
// empty one and one that is stopped. As a plain TEST it has no fixture, so it starts the engine
// itself and resets it at the end.
TEST(DownloadQueue, RunsEntriesInOrderAndEndsAtTheFirstFailure) {
  StartDownloadEngine();
  // At 200k per second the 400,000 byte file takes about 2 seconds, long enough for the stop at
  // the end to catch it half done.
  NginxServer nginx("location /slow/ { limit_rate 200k; }\n");
  const std::string a = RandomPayload(20000, 1), b = RandomPayload(30000, 2);
  nginx.WriteFile("a.bin", a);
  nginx.WriteFile("b.bin", b);
  nginx.WriteFile("slow/c.bin", RandomPayload(400000, 3));
  TempDir dir;
  LogCapture log;
  auto md5 = [](const std::string& s) {
    ChecksumVerifierMD5 v;
    v.Write({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}, 0, static_cast<int>(s.size()));
    return v.GetResult();
  };
  auto run = [&](std::vector<QueueItem> items, const std::string& folder) {
    auto q = DL::QueueFiles(std::move(items), folder);
    EXPECT_NE(q, nullptr);
    int completions = 0;
    bool ok = true;
    q->SetCallbacks(nullptr, [&](bool success) {
      ++completions;
      ok = success;
    });
    EXPECT_TRUE(PumpUntil([&] { return q->IsDone(); }));
    // Pumps on after the queue is done, so that a second completion, if there were one, would be
    // counted.
    PumpFor(200ms);
    // At most one and not exactly one, which also lets a queue pass that was already done before
    // its callback was attached.
    EXPECT_LE(completions, 1);
    return q;
  };
  auto kind = [](const std::shared_ptr<IDownloadQueue>& q) {
    auto e = q->Exception();
    return e ? ErrorTypeName(e->GetErrorType()) + ": " + e->RawMessage() : "ok";
  };

  auto good = run({Item(nginx.BaseUrl() + "/a.bin"), Item(nginx.BaseUrl() + "/b.bin", "renamed.bin",
                                                            std::make_shared<ComplexDownloadOptions>(2))},
                  dir / "q1");
  EXPECT_EQ(kind(good), "ok");
  // After a full success the index stands one past the last entry, so for two entries it is 2.
  EXPECT_EQ(good->CurrentIndex(), 2);
  EXPECT_TRUE(ReadFileText(dir / "q1/a.bin") == a);
  EXPECT_TRUE(ReadFileText(dir / "q1/renamed.bin") == b);

  const std::size_t logFrom = nginx.AccessLog().size();
  // The second entry is given the MD5 of the first file, so its download works but its
  // verification must fail.
  auto bad = run({Item(nginx.BaseUrl() + "/a.bin"),
                  Item(nginx.BaseUrl() + "/b.bin", std::nullopt, std::make_shared<ComplexDownloadOptions>("md5", md5(a))),
                  Item(nginx.BaseUrl() + "/third.bin")},
                 dir / "q2");
  EXPECT_EQ(kind(bad), "ChecksumMismatch: 校验码验证失败");
  // The result alone would not show whether the queue went on after the failure; the server's log
  // does.
  EXPECT_EQ(nginx.AccessLog().substr(logFrom).find("\"GET /third.bin"), std::string::npos);

  auto escape = run({Item(nginx.BaseUrl() + "/a.bin", "../escaped.bin")}, dir / "q3");
  // 14 is the length of "StorageIOError", so only the type is compared and the message is left
  // open.
  EXPECT_EQ(kind(escape).substr(0, 14), "StorageIOError");
  EXPECT_FALSE(fs::exists(dir / "escaped.bin"));

  std::ofstream(dir / "file") << "x";
  auto noFolder = run({Item(nginx.BaseUrl() + "/a.bin")}, dir / "file/sub");
  EXPECT_EQ(kind(noFolder).substr(0, 14), "StorageIOError");

  auto empty = run({}, dir / "q4");
  EXPECT_EQ(kind(empty), "ok");

  // Stop during the second entry: completion at once, nothing further starts.
  auto q = DL::QueueFiles({Item(nginx.BaseUrl() + "/a.bin"), Item(nginx.BaseUrl() + "/slow/c.bin"),
                           Item(nginx.BaseUrl() + "/b.bin", "after.bin")},
                          dir / "q5");
  std::optional<bool> done;
  q->SetCallbacks(nullptr, [&](bool ok) { done = ok; });
  // If the sizes are known, the total is 450,000 bytes and the finished first entry alone gives
  // 20,000 / 450,000 = 0.044. Passing 0.05 then means that part of the second file has arrived
  // too.
  ASSERT_TRUE(PumpUntil([&] { return q->CurrentIndex() == 1 && q->CurrentDetail() && q->Progress() > 0.05f; }));
  q->Stop();
  // Nothing is pumped after Stop, so it must have raised the completion itself, with false.
  EXPECT_EQ(done, std::optional<bool>(false));
  EXPECT_EQ(q->CurrentIndex(), -1);
  EXPECT_EQ(kind(q), "Cancelled: 下载被主动取消");
  // Time for a wrongly continued queue to start the third entry, whose file would then turn up in
  // the folder.
  PumpFor(400ms);
  EXPECT_FALSE(fs::exists(dir / "q5/after.bin"));
  DL::ResetForTests();
}

TEST(DL, StartsThroughTheRegistryAndAnswersEmptyBefore) {
  LogCapture log;
  // All three pieces of global state are cleared, so that the empty answers below do not depend on
  // which tests ran earlier.
  DL::ResetForTests();
  ChecksumVerifyRegistry::Purge();
  Lumeko::App::Util::Bootstrapper::ClearForTests();
  // With no bootstrapper registered the facade cannot start, so it returns null and logs the
  // reason instead of throwing.
  EXPECT_EQ(DL::DownloadFile("http://127.0.0.1:1/x", "/tmp/x", nullptr), nullptr);
  EXPECT_EQ(DL::QueueFiles({}, "/tmp"), nullptr);
  EXPECT_NE(log.text.find("无法找到名为DL的bootstrapper!"), std::string::npos);
  Lumeko::App::Util::Bootstrapper::AddBootstrapper("DL", std::make_shared<Lumeko::DownLoad::Bootstrapper>());
  // The first call after registration performs the start-up. It also fills the checksum registry
  // purged above, as the crc32 lookup shows.
  EXPECT_TRUE(DL::CheckInit());
  EXPECT_NE(DL::Statistics(), nullptr);
  EXPECT_NE(ChecksumVerifyRegistry::GetVerifier("crc32"), nullptr);
  // No simple manager ships: its members answer empty values.
  EXPECT_EQ(DL::GetSize("http://127.0.0.1:1/x"), 0);
  EXPECT_FALSE(DL::GetBytes("http://127.0.0.1:1/x").has_value());
  EXPECT_FALSE(DL::GetString("http://127.0.0.1:1/x").has_value());
  EXPECT_EQ(DL::GetUrlDetail("http://127.0.0.1:1/x"), nullptr);
  // A member replaced by none is reported on each call.
  DL::SetInstance(std::shared_ptr<IDownloadManagerQueue>());
  // Drops the earlier messages so that the search below can only find one logged by the next call.
  log.text.clear();
  EXPECT_EQ(DL::QueueFiles({}, "/tmp"), nullptr);
  EXPECT_NE(log.text.find("DL模块虽已经初始化完毕，但是_queueDownloader的值依然是Null，请检查!"), std::string::npos);
  // Discards the facade with its missing queue member, so that later tests start from a clean one.
  DL::ResetForTests();
}

// Pins the value types: when the default timeout is read, how the thread count and resuming depend
// on each other, and how an error is put into text.
TEST(DL, OptionsAndErrors) {
  DL::defaultRequestTimeout = 10;
  ComplexDownloadOptions made;
  DL::defaultRequestTimeout = 30;
  // The default is copied when the options are constructed, so raising it to 30 afterwards does
  // not reach options already made.
  EXPECT_EQ(made.RequestTimeout, 10);
  ComplexDownloadOptions three(3);
  EXPECT_EQ(three.ThreadCount(), 3);
  // Asking for several threads also turns resuming on, since both rest on range requests.
  EXPECT_TRUE(three.Resumable());
  ComplexDownloadOptions one;
  // A count of 1 turns resuming off, while the call without an argument picks 5 threads and turns
  // it on again.
  one.EnableMultiThread(1);
  EXPECT_FALSE(one.Resumable());
  one.EnableMultiThread();
  EXPECT_EQ(one.ThreadCount(), 5);
  EXPECT_TRUE(one.Resumable());
  EXPECT_STREQ(DownloadErrorException(ErrorType::Timeout, "请求超时").what(), "[Timeout] 请求超时");
  // -1 has a name of its own, spelled "UnKown", and any caller matching on the text must use that
  // spelling. A value without a name, such as 42, appears as its number.
  EXPECT_STREQ(DownloadErrorException(static_cast<ErrorType>(-1), "x").what(), "[UnKown] x");
  EXPECT_STREQ(DownloadErrorException(static_cast<ErrorType>(42), "x").what(), "[42] x");
}
