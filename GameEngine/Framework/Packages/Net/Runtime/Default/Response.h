// The response both the relay and the HTTP client hand back: completes once, from any thread.
//
// Invariants:
//  - SetResult stores the outcome and marks the response done under one lock, then raises Complete with
//    the handlers present at that moment, outside the lock, and forgets them. Later SetResult calls return false and
//    change nothing.
//  - AddComplete/RemoveComplete and IsDone share that lock, so a subscriber that checks IsDone after
//    subscribing either sees done or gets the call (the awaiter's done-or-subscribe step).
//  - A handler that throws is logged; the others still run, and the response stays as completed.
#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "GameEngine/Framework/Packages/Net/Runtime/IResponse.h"

namespace Lumeko::Net::Default {

namespace Detail {
void RaiseComplete(const std::vector<std::pair<std::uint64_t, App::Util::IYieldableAndAwaitable::CompleteHandler>>& handlers);
}

template <class T>
class Response : public IResponse<T> {
 public:
  using Handler = App::Util::IYieldableAndAwaitable::CompleteHandler;

  int Code() const override {
    std::lock_guard lock(mutex_);
    return code_;
  }
  T Result() const override {
    std::lock_guard lock(mutex_);
    return result_;
  }
  std::exception_ptr Exception() const override {
    std::lock_guard lock(mutex_);
    return exception_;
  }
  bool IsDone() const override {
    std::lock_guard lock(mutex_);
    return isDone_;
  }

  std::uint64_t AddComplete(Handler handler) override {
    std::lock_guard lock(mutex_);
    std::uint64_t id = nextId_++;
    if (handler) handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  void RemoveComplete(std::uint64_t id) override {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }

  bool SetResult(T result, int code) { return Finish(std::move(result), nullptr, code); }
  bool SetResult(std::exception_ptr exception, int code) { return Finish(T{}, std::move(exception), code); }

 private:
  bool Finish(T result, std::exception_ptr exception, int code) {
    std::vector<std::pair<std::uint64_t, Handler>> handlers;
    {
      std::lock_guard lock(mutex_);
      if (isDone_) return false;
      result_ = std::move(result);
      exception_ = std::move(exception);
      code_ = code;
      isDone_ = true;
      // Never called again: dropping them also breaks cycles through handlers that hold the response.
      handlers.swap(handlers_);
    }
    Detail::RaiseComplete(handlers);
    return true;
  }

  mutable std::mutex mutex_;
  bool isDone_ = false;
  int code_ = 0;
  T result_{};
  std::exception_ptr exception_;
  std::vector<std::pair<std::uint64_t, Handler>> handlers_;
  std::uint64_t nextId_ = 1;
};

}  // namespace Lumeko::Net::Default
