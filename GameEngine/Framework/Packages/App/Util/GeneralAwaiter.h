// Awaits an IYieldableAndAwaitable from a C++ coroutine: `co_await GeneralAwaiter(op)` or `co_await op`
// for a shared_ptr of any such operation.
//
// Invariants: the continuation runs at most once; it subscribes before it re-checks IsDone, so a
// completion on another thread between the two is never lost; a completion on the main thread resumes
// in place, one on another thread is posted to the main loop; an operation already done continues at
// once; the handler unsubscribes itself when it fires, so a later run of the same operation never
// resumes an old continuation.
#pragma once

#include <coroutine>
#include <memory>
#include <type_traits>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"

namespace Lumeko::App::Util {

class GeneralAwaiter {
 public:
  explicit GeneralAwaiter(std::shared_ptr<IYieldableAndAwaitable> operation) : op_(std::move(operation)) {}

  bool IsCompleted() const { return !op_ || op_->IsDone(); }
  // Runs `continuation` when the operation completes (at once when it is done already).
  void OnCompleted(std::function<void()> continuation);

  bool await_ready() const { return IsCompleted(); }
  bool await_suspend(std::coroutine_handle<> handle);
  const std::shared_ptr<IYieldableAndAwaitable>& await_resume() const { return op_; }

  const std::shared_ptr<IYieldableAndAwaitable>& GetResult() const { return op_; }
  template <typename T>
  std::shared_ptr<T> GetResultT() const {
    return std::dynamic_pointer_cast<T>(op_);
  }

 private:
  // Returns false when the operation was already done after subscribing (the caller continues itself).
  bool Subscribe(std::function<void()> continuation);

  std::shared_ptr<IYieldableAndAwaitable> op_;
};

// `co_await op` for any shared_ptr to an operation; resumes with the operation itself.
template <typename T>
  requires std::is_base_of_v<IYieldableAndAwaitable, T>
auto operator co_await(std::shared_ptr<T> op) {
  struct Awaiter {
    GeneralAwaiter inner;
    std::shared_ptr<T> typed;
    bool await_ready() const { return inner.await_ready(); }
    bool await_suspend(std::coroutine_handle<> h) { return inner.await_suspend(h); }
    std::shared_ptr<T> await_resume() const { return typed; }
  };
  return Awaiter{GeneralAwaiter(op), op};
}

// The "GetAwaiter" extension, for call sites that spell it out.
inline GeneralAwaiter GetAwaiter(std::shared_ptr<IYieldableAndAwaitable> op) { return GeneralAwaiter(std::move(op)); }

}  // namespace Lumeko::App::Util
