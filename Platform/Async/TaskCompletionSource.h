// A task completed from callbacks on any thread (host replies, responses, worker jobs).
//
// Invariants:
//  - Copies share one task; the first Set*/TrySet* completes it, later ones fail (Set* throws
//    std::logic_error, TrySet* returns false).
//  - When the last copy goes away unset, the task completes canceled and its awaiters are dropped (see
//    Task.h), so a forgotten completion source never leaks suspended coroutines.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/Task.h"

namespace Engine::Async {

template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : producer_(std::make_shared<Producer>()) {}

  Task<T> GetTask() const { return Task<T>(producer_->state); }

  template <class... A>
  bool TrySetResult(A&&... value) const {
    return producer_->state->TrySetValue(std::forward<A>(value)...);
  }
  bool TrySetException(std::exception_ptr error) const { return producer_->state->TrySetException(std::move(error)); }
  bool TrySetCanceled(CancellationToken token = {}) const { return producer_->state->TrySetCanceled(std::move(token)); }

  template <class... A>
  void SetResult(A&&... value) const {
    Check(TrySetResult(std::forward<A>(value)...));
  }
  void SetException(std::exception_ptr error) const { Check(TrySetException(std::move(error))); }
  void SetCanceled(CancellationToken token = {}) const { Check(TrySetCanceled(std::move(token))); }

 private:
  struct Producer {
    std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
    Producer() = default;
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;
    ~Producer() { state->Abandon(); }
  };
  static void Check(bool ok) {
    if (!ok) throw std::logic_error("the task has already completed");
  }
  std::shared_ptr<Producer> producer_;
};

}  // namespace Engine::Async
