// The worker pool's threads and FIFO queue.
#include "Platform/Async/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Log/Debug.h"

namespace Engine::Async {

namespace {
// Serves a shared FIFO queue with a fixed set of threads. Enqueue adds a job and wakes one worker,
// which takes it under the lock and runs it outside. Shutdown sets the stop flag, takes the queue
// and threads away under the same lock, then waits for the running jobs. This per-thread flag is
// set when a worker starts and answers IsWorkerThread.
thread_local bool tIsWorker = false;
}

struct WorkerPool::Impl {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> threads;
  bool stopped = false;

  void Run() {
    tIsWorker = true;
    for (;;) {
      // Declared inside the loop so that a finished job's captures are released before the worker
      // waits again.
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopped || !queue.empty(); });
        // Stopping wins over queued work, so a worker doesn't start another job once it sees the
        // flag.
        if (stopped) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      try {
        job();
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
  }
};

WorkerPool& WorkerPool::Instance() {
  static WorkerPool* pool = [] {
    auto* p = new WorkerPool();
    p->impl_ = new Impl();
    // hardware_concurrency may return 0 when the count is unknown; that gives 2 threads, while 8
    // gives 8.
    unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) p->impl_->threads.emplace_back([impl = p->impl_] { impl->Run(); });
    return p;
  }();
  static struct Joiner {
    ~Joiner() { pool->Shutdown(); }
  } joiner;
  return *pool;
}

void WorkerPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopped) {
      impl_->queue.push_back(std::move(job));
      impl_->wake.notify_one();
      return;
    }
  }
  // Shut down: the job is dropped here, outside the lock (dropping may free waiting coroutines).
}

std::size_t WorkerPool::ThreadCount() const { return impl_->threads.size(); }

bool WorkerPool::IsWorkerThread() { return tIsWorker; }

void WorkerPool::Shutdown() {
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    dropped.swap(impl_->queue);
    // Taking the threads out lets the joins run without the mutex, which workers need in order to
    // see the flag and leave.
    threads.swap(impl_->threads);
  }
  impl_->wake.notify_all();
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // shutting down from a job: that worker ends after it returns
    } else {
      t.join();
    }
  }
  dropped.clear();
}

}  // namespace Engine::Async
