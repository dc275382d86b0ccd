// Worker pool, RunOnWorker and dedicated threads.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/DedicatedThread.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/WorkerPool.h"
#include "tests/Platform/Async/AsyncFixture.h"

namespace Engine::Async {
namespace {

using namespace std::chrono_literals;
using Testing::AsyncTest;

// Puts work on other threads in three ways (pool jobs, RunOnWorker tasks, dedicated threads) and
// checks which thread each part ran on and what became of its exceptions. Pool jobs report through
// an atomic counter and a locked set, which the test polls under a deadline. Tasks are finished by
// turning the main loop with RunUntilDone, and dedicated threads by joining them.
class WorkerPoolTest : public AsyncTest {};

TEST_F(WorkerPoolTest, RunsManyJobsOnSeveralThreadsAndSurvivesThrowingOnes) {
  WorkerPool& pool = WorkerPool::Instance();
  ASSERT_GE(pool.ThreadCount(), 2u);
  constexpr int kJobs = 20000;
  std::atomic<int> done{0};
  std::mutex m;
  std::set<std::thread::id> threads;
  for (int i = 0; i < kJobs; ++i) {
    pool.Enqueue([&, i] {
      // Jobs 0, 1000, ..., 19000 throw before they count, so 20 of the 20000 never reach ++done
      // and the target is 19980.
      if (i % 1000 == 0) throw std::runtime_error("job failed");
      if (i % 100 == 1) {
        std::lock_guard lock(m);
        threads.insert(std::this_thread::get_id());
      }
      EXPECT_TRUE(WorkerPool::IsWorkerThread());
      ++done;
    });
  }
  // The deadline turns a lost job into a failed check instead of a hang.
  auto until = std::chrono::steady_clock::now() + 30s;
  while (done < kJobs - kJobs / 1000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(done.load(), kJobs - kJobs / 1000);
  EXPECT_FALSE(WorkerPool::IsWorkerThread());
  std::lock_guard lock(m);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
  // Failures were logged, not lost; wait for the last worker to finish writing.
  until = std::chrono::steady_clock::now() + 10s;
  // Throwing jobs are not part of done, so some may still be logging when the first wait ends.
  while (LoggedOfType(LogType::Exception).size() < kJobs / 1000 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), static_cast<std::size_t>(kJobs / 1000));
}

TEST_F(WorkerPoolTest, RunOnWorkerCompletesThroughTheMainLoop) {
  std::thread::id ranOn, resumedOn;
  // The closure stays a named local because a coroutine lambda reads its captures through it until
  // the task has finished.
  auto body = [&]() -> Task<int> {
    int v = co_await RunOnWorker([&] {
      ranOn = std::this_thread::get_id();
      return 21;
    });
    resumedOn = std::this_thread::get_id();
    co_return v * 2;
  };
  Task<int> t = body();
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_EQ(t.Result(), 42);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(resumedOn, std::this_thread::get_id());

  Task<> failing = RunOnWorker([] { throw std::runtime_error("worker failure"); });
  ASSERT_TRUE(RunUntilDone(failing));
  EXPECT_TRUE(failing.IsFaulted());
  EXPECT_THROW(failing.Result(), std::runtime_error);

  // The token is cancelled before the call, so the job must be skipped, not interrupted.
  CancellationTokenSource cts;
  cts.Cancel();
  bool ran = false;
  Task<> skipped = RunOnWorker([&] { ran = true; }, cts.Token());
  ASSERT_TRUE(RunUntilDone(skipped));
  EXPECT_TRUE(skipped.IsCanceled());
  EXPECT_FALSE(ran);
}

TEST_F(WorkerPoolTest, DedicatedThreadIsNamedJoinedAndLogsItsFailure) {
  std::atomic<bool> release{false};
  std::string seenName;
  // The thread spins until release, so IsAlive is certain to see it running; seenName is read only
  // after Join.
  auto copier = StartDedicatedThread("range-copy-thread-1", [&] {
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    seenName = name;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  EXPECT_TRUE(copier.IsAlive());
  EXPECT_NE(copier.Id(), std::this_thread::get_id());
  release = true;
  copier.Join();
  EXPECT_FALSE(copier.IsAlive());
  EXPECT_EQ(seenName, "range-copy-thre");  // the system keeps 15 bytes

  std::atomic<bool> ended{false};
  {
    DedicatedThread failing("failing", [&] {
      std::this_thread::sleep_for(20ms);
      ended = true;
      throw std::runtime_error("copy failed");
    });
  }  // joined here
  // The thread sets this only after its 20 ms sleep, so true here shows that the destructor
  // waited.
  EXPECT_TRUE(ended);
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), 1u);
}

}  // namespace
}  // namespace Engine::Async
