// Task<T>: an eagerly started coroutine (or a promise completed by callbacks) that resumes its awaiters
// on the main loop.
//
// Invariants:
//  - A coroutine returning Task<T> runs synchronously until its first real suspension.
//  - Completion on the main thread resumes awaiters in place, inside the completing call; completion on
//    any other thread posts them to the main loop (MainLoop::Post), never runs them there.
//  - co_await on a finished task does not suspend; each continuation runs at most once.
//  - A failure is rethrown at co_await and by Result(). OperationCanceledException makes the task
//    canceled instead of faulted.
//  - Shared state is reference counted: a task may be copied, awaited after it finished, awaited by
//    several coroutines, or dropped while still running (the coroutine frame then owns itself and is
//    freed when it finishes).
//  - A suspended coroutine frame is owned by whatever will resume it. When that owner goes away without
//    resuming (a dropped main-loop callback, a completion source destroyed unset), the frame is
//    destroyed and its own task completes canceled ("abandoned"); code after the await never runs.
//  - Unobserved failures are logged through Debug::LogException: for a task marked with Forget(), when
//    it faults; otherwise when the last reference to a faulted task whose failure nobody took (co_await,
//    Result(), Exception()) goes away. Cancellation is not a failure and is never logged.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Async/CancellationToken.h"

namespace Engine::Async {

template <class T = void>
class Task;

namespace detail {

// Owns a suspended coroutine frame until it is resumed. Copies share ownership; the first call resumes,
// later calls do nothing; when the last copy goes away unresumed the frame is destroyed.
class ResumeHandle {
 public:
  explicit ResumeHandle(std::coroutine_handle<> frame) : owner_(std::make_shared<Owner>(frame.address())) {}
  void operator()() const {
    if (void* f = owner_->frame.exchange(nullptr)) std::coroutine_handle<>::from_address(f).resume();
  }
  // Gives the frame back to itself without resuming it (the caller goes on running it).
  void Release() const { owner_->frame.store(nullptr); }

 private:
  struct Owner {
    explicit Owner(void* f) : frame(f) {}
    ~Owner() {
      if (void* f = frame.exchange(nullptr)) std::coroutine_handle<>::from_address(f).destroy();
    }
    std::atomic<void*> frame;
  };
  std::shared_ptr<Owner> owner_;
};

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

class TaskStateBase {
 public:
  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;
  virtual ~TaskStateBase();

  TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
  bool IsDone() const { return Status() != TaskStatus::Running; }

  // Stores `fn` to run on completion and returns true; returns false (leaving `fn` untouched) when the
  // task is already complete.
  bool TryAddContinuation(std::function<void()>& fn);

  // Completes faulted, or canceled when `error` holds an OperationCanceledException.
  bool TrySetException(std::exception_ptr error);
  bool TrySetCanceled(CancellationToken token);
  // The producer went away without completing: complete canceled and drop the continuations unrun.
  void Abandon();

  // The failure, marked as observed; null unless faulted or canceled.
  std::exception_ptr Error();
  void Forget();

 protected:
  // With mutex_ held and the value (if any) stored: publishes, unlocks, runs or posts continuations.
  void PublishLocked(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error);
  void RethrowIfFailed();

  std::mutex mutex_;

 private:
  std::atomic<TaskStatus> status_{TaskStatus::Running};
  std::exception_ptr error_;
  std::vector<std::function<void()>> continuations_;
  bool observed_ = false;
  bool forgotten_ = false;
};

template <class T>
struct ValueSlot {
  std::optional<T> value;
};
template <>
struct ValueSlot<void> {};

template <class T>
class TaskState : public TaskStateBase {
 public:
  template <class... A>
  bool TrySetValue(A&&... args) {
    std::unique_lock lock(mutex_);
    if (IsDone()) return false;
    if constexpr (!std::is_void_v<T>) slot_.value.emplace(std::forward<A>(args)...);
    PublishLocked(lock, TaskStatus::Succeeded, nullptr);
    return true;
  }

  // Result() of the task.
  std::add_lvalue_reference_t<const T> Value() {
    if (!IsDone()) throw std::logic_error("the task has not completed");
    RethrowIfFailed();
    if constexpr (!std::is_void_v<T>) return *slot_.value;
  }

  // The result handed to co_await: a copy, or the value itself for move-only types.
  T Take() {
    RethrowIfFailed();
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (std::is_copy_constructible_v<T>) {
      return *slot_.value;
    } else {
      return std::move(*slot_.value);
    }
  }

 private:
  ValueSlot<T> slot_;
};

template <class T>
class TaskPromise;

template <class T>
class TaskPromiseBase {
 public:
  TaskPromiseBase() = default;
  TaskPromiseBase(const TaskPromiseBase&) = delete;
  TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
  ~TaskPromiseBase() {
    if (state_) state_->Abandon();  // destroyed while suspended
  }

  Task<T> get_return_object();
  std::suspend_never initial_suspend() noexcept { return {}; }

  // Frees the frame first, then completes the task, so awaiters resumed in place never run on top of a
  // frame that is still alive.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise<T>> frame) noexcept {
      auto& promise = frame.promise();
      std::shared_ptr<TaskState<T>> state = std::move(promise.state_);
      std::exception_ptr error = std::move(promise.error_);
      if constexpr (std::is_void_v<T>) {
        frame.destroy();
        if (error) state->TrySetException(error); else state->TrySetValue();
      } else {
        std::optional<T> value = std::move(promise.value_);
        frame.destroy();
        if (error || !value) state->TrySetException(error); else state->TrySetValue(std::move(*value));
      }
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

 protected:
  std::shared_ptr<TaskState<T>> state_ = std::make_shared<TaskState<T>>();
  std::exception_ptr error_;
};

template <class T>
class TaskPromise : public TaskPromiseBase<T> {
 public:
  template <class U = T>
    requires std::is_convertible_v<U&&, T>
  void return_value(U&& value) {
    value_.emplace(std::forward<U>(value));
  }

 private:
  friend class TaskPromiseBase<T>;
  std::optional<T> value_;
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
 public:
  void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using value_type = T;

  // An empty task: IsValid() is false; awaiting it or asking its result throws std::logic_error.
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  bool IsValid() const { return state_ != nullptr; }
  bool IsDone() const { return State().IsDone(); }
  bool IsFaulted() const { return State().Status() == detail::TaskStatus::Faulted; }
  bool IsCanceled() const { return State().Status() == detail::TaskStatus::Canceled; }
  bool IsCompletedSuccessfully() const { return State().Status() == detail::TaskStatus::Succeeded; }

  // Only when done: the value, or the failure rethrown. Throws std::logic_error while running.
  std::add_lvalue_reference_t<const T> Result() const { return State().Value(); }
  // The failure (faulted or canceled), or null.
  std::exception_ptr Exception() const { return State().Error(); }

  // Fire and forget: a failure is logged when it happens and nobody needs to observe the task.
  void Forget() const { State().Forget(); }

  static Task FromException(std::exception_ptr error) {
    auto s = std::make_shared<detail::TaskState<T>>();
    s->TrySetException(std::move(error));
    return Task(std::move(s));
  }
  static Task FromCanceled(CancellationToken token = {}) {
    auto s = std::make_shared<detail::TaskState<T>>();
    s->TrySetCanceled(std::move(token));
    return Task(std::move(s));
  }
  template <class... A>
  static Task FromResult(A&&... value) {
    auto s = std::make_shared<detail::TaskState<T>>();
    s->TrySetValue(std::forward<A>(value)...);
    return Task(std::move(s));
  }

  struct Awaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    bool await_ready() const noexcept { return state->IsDone(); }
    bool await_suspend(std::coroutine_handle<> frame) {
      detail::ResumeHandle resume(frame);
      std::function<void()> fn = resume;
      if (state->TryAddContinuation(fn)) return true;  // `this` may be gone from here on
      resume.Release();
      return false;
    }
    T await_resume() { return state->Take(); }
  };
  Awaiter operator co_await() const {
    if (!state_) throw std::logic_error("awaiting an empty task");
    return Awaiter{state_};
  }

 private:
  detail::TaskState<T>& State() const {
    if (!state_) throw std::logic_error("empty task");
    return *state_;
  }
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> detail::TaskPromiseBase<T>::get_return_object() {
  return Task<T>(state_);
}

inline Task<> CompletedTask() { return Task<>::FromResult(); }

}  // namespace Engine::Async
