// The process-wide worker pool: a fixed set of threads taking jobs in FIFO order, and RunOnWorker.
//
// Invariants:
//  - Threads start on first use (one per hardware thread, at least two) and are joined at exit: queued
//    jobs that have not started are dropped then, running ones are waited for.
//  - A job that throws is logged; the worker goes on. Jobs enqueued after shutdown are dropped.
//  - RunOnWorker's task completes on the worker, so its awaiters resume on the main loop via Post.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Engine::Async {

class WorkerPool {
 public:
  static WorkerPool& Instance();

  void Enqueue(std::function<void()> job);
  std::size_t ThreadCount() const;
  static bool IsWorkerThread();

  // Drops queued jobs and joins the threads; runs by itself at exit.
  void Shutdown();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

 private:
  WorkerPool() = default;
  struct Impl;
  Impl* impl_ = nullptr;  // owned by the leaked singleton: workers may still finish during exit
};

// Runs `fn` on the pool. When `token` is cancelled before the job starts, `fn` does not run and the task
// completes canceled.
template <class F>
auto RunOnWorker(F fn, CancellationToken token = {}) -> Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  TaskCompletionSource<R> tcs;
  Task<R> task = tcs.GetTask();
  WorkerPool::Instance().Enqueue([tcs, token, fn = std::move(fn)]() mutable {
    if (token.IsCancellationRequested()) {
      tcs.TrySetCanceled(token);
      return;
    }
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        tcs.TrySetResult();
      } else {
        tcs.TrySetResult(fn());
      }
    } catch (...) {
      tcs.TrySetException(std::current_exception());
    }
  });
  return task;
}

}  // namespace Engine::Async
