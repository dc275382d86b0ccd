// Bootstrap registry, the lazy start of a module, and awaiting operations with a completion event.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/App/Util/GeneralAwaiter.h"
#include "GameEngine/Framework/Packages/App/Util/InitUtil.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Async/Task.h"
#include "Platform/Log/Debug.h"

using namespace Lumeko::App::Util;

namespace {

// Covers two mechanisms: the lazy start of a named module, and the resumption of whatever waits on
// an operation. The start-up tests register a counting bootstrapper, go through CheckInit with a
// flag the test owns, and read the outcome from the log entries a temporary sink collects. The
// awaiter tests complete a hand-made operation before, after or in a race with the await, then
// count resumptions and note their thread. They need the main loop bound to the test thread first,
// because a worker's completion is delivered there.
struct CapturedLog {
  std::mutex m;
  std::vector<Engine::LogEntry> entries;
  CapturedLog() {
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) {
      std::lock_guard l(m);
      entries.push_back(e);
    });
  }
  // The sink captures this object, so it is taken out before the mutex and the entries are
  // destroyed.
  ~CapturedLog() { Engine::Debug::SetSink(nullptr); }
};

struct CountingBootstrapper : IBootstrapper {
  int runs = 0;
  int failFirst = 0;
  void Execute() override {
    ++runs;
    // The count goes up before the throw, so with failFirst = 1 the first call fails and the
    // second succeeds.
    if (runs <= failFirst) throw std::runtime_error("start-up failed");
  }
};

// A minimal operation: completes once, from any thread.
class Operation : public IYieldableAndAwaitable {
 public:
  std::uint64_t AddComplete(CompleteHandler h) override {
    std::lock_guard l(m_);
    handlers_.emplace_back(++next_, std::move(h));
    return next_;
  }
  void RemoveComplete(std::uint64_t id) override {
    std::lock_guard l(m_);
    std::erase_if(handlers_, [id](auto& p) { return p.first == id; });
  }
  bool IsDone() const override { return done_; }
  void Complete() {
    // Handlers run from a copy and outside the lock: one that calls RemoveComplete on itself would
    // otherwise lock the same non-recursive mutex again and alter the list being walked.
    std::vector<std::pair<std::uint64_t, CompleteHandler>> snapshot;
    {
      std::lock_guard l(m_);
      // Set under the same lock as the copy. A handler added later is not called by this run, but
      // its subscriber then already sees IsDone() as true.
      done_ = true;
      snapshot = handlers_;
    }
    for (auto& [id, h] : snapshot) h();
  }
  std::size_t HandlerCount() {
    std::lock_guard l(m_);
    return handlers_.size();
  }

 private:
  std::mutex m_;
  std::vector<std::pair<std::uint64_t, CompleteHandler>> handlers_;
  std::uint64_t next_ = 0;
  std::atomic<bool> done_{false};
};

// Awaits a single time. The coroutine keeps its own share of the operation but only references to
// the two results, so these must outlive it.
Engine::Async::Task<int> AwaitTwice(std::shared_ptr<Operation> op, std::atomic<int>& resumed,
                                    std::thread::id& resumedOn) {
  co_await op;
  resumedOn = std::this_thread::get_id();
  ++resumed;
  co_return 1;
}

class AwaiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Async::MainLoop::Instance().BindToCurrentThread();
    Engine::Async::MainLoop::Instance().Reset();
  }
  void TearDown() override { Engine::Async::MainLoop::Instance().Reset(); }
};

}  // namespace

TEST(Bootstrap, RunsOnceAndRetriesAfterFailure) {
  CapturedLog log;
  Bootstrapper::ClearForTests();
  auto b = std::make_shared<CountingBootstrapper>();
  b->failFirst = 1;
  Bootstrapper::AddBootstrapper("DL", b);
  bool initialized = false;
  EXPECT_FALSE(InitUtil::CheckInit(initialized, "DL"));
  EXPECT_FALSE(initialized);
  EXPECT_TRUE(InitUtil::CheckInit(initialized, "DL"));
  EXPECT_TRUE(InitUtil::CheckInit(initialized, "DL"));
  // The failed call left the flag false, so the second call ran the bootstrapper again; the third
  // added no run.
  EXPECT_EQ(b->runs, 2);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].type, Engine::LogType::Exception);
  EXPECT_EQ(log.entries[0].message, "start-up failed");
}

TEST(Bootstrap, UnknownModuleAndMissingParts) {
  CapturedLog log;
  Bootstrapper::ClearForTests();
  bool initialized = false;
  EXPECT_FALSE(InitUtil::CheckInit(initialized, "Request"));
  EXPECT_FALSE(InitUtil::CheckInit(initialized, "Request"));
  std::shared_ptr<int> absent;
  InitUtil::CheckNull(absent, "DL", "downloader");
  InitUtil::CheckNull(std::make_shared<int>(1), "DL", "present");
  // Two entries come from the two failed lookups and one from the absent pointer; the pointer that
  // is set logs nothing.
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].message, "无法找到名为Request的bootstrapper!");
  EXPECT_EQ(log.entries[2].message, "DL模块虽已经初始化完毕，但是downloader的值依然是Null，请检查!");
  EXPECT_EQ(log.entries[2].type, Engine::LogType::Error);
}

TEST_F(AwaiterTest, DoneOperationContinuesAtOnce) {
  auto op = std::make_shared<Operation>();
  op->Complete();
  std::atomic<int> resumed{0};
  std::thread::id on;
  auto t = AwaitTwice(op, resumed, on);
  EXPECT_TRUE(t.IsDone());
  EXPECT_EQ(resumed, 1);
  // No subscription is left behind when the operation was done before the await.
  EXPECT_EQ(op->HandlerCount(), 0u);
}

TEST_F(AwaiterTest, MainThreadCompletionResumesInPlaceOnce) {
  auto op = std::make_shared<Operation>();
  std::atomic<int> resumed{0};
  std::thread::id on;
  auto t = AwaitTwice(op, resumed, on);
  EXPECT_FALSE(t.IsDone());
  op->Complete();
  EXPECT_EQ(resumed, 1);  // inside Complete, no frame needed
  EXPECT_EQ(on, std::this_thread::get_id());
  EXPECT_EQ(op->HandlerCount(), 0u);  // unsubscribed: a second run resumes nothing
  op->Complete();
  EXPECT_EQ(resumed, 1);
}

TEST_F(AwaiterTest, WorkerCompletionIsPostedToTheMainLoop) {
  for (int round = 0; round < 50; ++round) {
    auto op = std::make_shared<Operation>();
    std::atomic<int> resumed{0};
    std::thread::id on;
    std::thread worker([&] { op->Complete(); });
    auto t = AwaitTwice(op, resumed, on);  // races the completion on purpose
    worker.join();
    // After the join any posted continuation is already queued, so one drain is enough. If the
    // operation was done before the await, there is nothing left to run.
    Engine::Async::MainLoop::Instance().Drain();
    ASSERT_EQ(resumed, 1) << round;
    EXPECT_EQ(on, std::this_thread::get_id());
  }
}

TEST_F(AwaiterTest, OnCompletedRunsOnce) {
  auto op = std::make_shared<Operation>();
  int runs = 0;
  GeneralAwaiter a(op);
  a.OnCompleted([&] { ++runs; });
  op->Complete();
  op->Complete();
  EXPECT_EQ(runs, 1);
  // The operation is already done, so the callback runs inside OnCompleted without another
  // Complete.
  GeneralAwaiter(op).OnCompleted([&] { ++runs; });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(GeneralAwaiter(op).GetResultT<Operation>(), op);
}
