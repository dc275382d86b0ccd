// Completion, continuation dispatch and unobserved-failure logging of task states.
#include "Platform/Async/Task.h"

#include "Platform/Async/MainLoop.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"

namespace Engine::Async::detail {

namespace {

// Moves a task state from running to one final status and hands its continuations on. Setters
// check IsDone under the mutex, then PublishLocked stores the outcome, unlocks, and runs the
// continuations in place on the main thread or posts them from any other. Abandon also completes
// the task but destroys the continuations unrun. The observed and forgotten flags decide who logs
// a fault, so that it is logged at most once.
bool IsCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

void LogUnobserved(const std::exception_ptr& error) { Debug::LogException(error); }

}  // namespace

TaskStateBase::~TaskStateBase() {
  if (Status() == TaskStatus::Faulted && !observed_) LogUnobserved(error_);
}

// Checking and adding under the mutex that completion also holds means a continuation is either
// taken by PublishLocked or refused here, never lost between the two.
bool TaskStateBase::TryAddContinuation(std::function<void()>& fn) {
  std::lock_guard lock(mutex_);
  if (IsDone()) return false;
  continuations_.push_back(std::move(fn));
  return true;
}

void TaskStateBase::PublishLocked(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error) {
  error_ = std::move(error);
  std::vector<std::function<void()>> continuations = std::move(continuations_);
  continuations_.clear();
  bool logNow = status == TaskStatus::Faulted && forgotten_;
  // Marked as observed so that the destructor doesn't log the same fault again.
  if (logNow) observed_ = true;
  std::exception_ptr toLog = logNow ? error_ : nullptr;
  // Stored after the error and any value: the release pairs with the acquire in Status(), so a
  // thread that sees the task done also sees its outcome.
  status_.store(status, std::memory_order_release);
  // Continuations must run unlocked, since a resumed awaiter calls Error(), which takes this mutex
  // again.
  lock.unlock();

  if (toLog) LogUnobserved(toLog);
  MainLoop& loop = MainLoop::Instance();
  if (loop.IsMainThread()) {
    for (auto& c : continuations) c();
  } else {
    for (auto& c : continuations) loop.Post(std::move(c));
  }
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
  // A null error comes from a coroutine that ended with neither value nor exception;
  // IsCancellation can't rethrow null, so it is replaced first.
  if (!error) error = std::make_exception_ptr(std::logic_error("task completed without a value"));
  TaskStatus status = IsCancellation(error) ? TaskStatus::Canceled : TaskStatus::Faulted;
  std::unique_lock lock(mutex_);
  if (IsDone()) return false;
  PublishLocked(lock, status, std::move(error));
  return true;
}

bool TaskStateBase::TrySetCanceled(CancellationToken token) {
  return TrySetException(std::make_exception_ptr(OperationCanceledException(std::move(token))));
}

void TaskStateBase::Abandon() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    if (IsDone()) return;
    error_ = std::make_exception_ptr(OperationCanceledException({}, "The operation was abandoned."));
    dropped = std::move(continuations_);
    continuations_.clear();
    status_.store(TaskStatus::Canceled, std::memory_order_release);
  }
  // Destroying the continuations destroys the coroutine frames waiting here; that may cascade.
  dropped.clear();
}

std::exception_ptr TaskStateBase::Error() {
  std::lock_guard lock(mutex_);
  if (error_) observed_ = true;
  return error_;
}

void TaskStateBase::RethrowIfFailed() {
  std::exception_ptr error = Error();
  if (error) std::rethrow_exception(error);
}

void TaskStateBase::Forget() {
  std::exception_ptr toLog;
  {
    std::lock_guard lock(mutex_);
    forgotten_ = true;
    // Covers a fault that came before Forget; a later one is logged by PublishLocked through
    // forgotten_.
    if (Status() == TaskStatus::Faulted && !observed_) {
      observed_ = true;
      toLog = error_;
    }
  }
  if (toLog) LogUnobserved(toLog);
}

}  // namespace Engine::Async::detail
