// The observing side of a cancellation source, and the RAII handle of a registered callback.
//
// Invariants:
//  - A token is a cheap value; tokens compare equal when they come from the same source. An empty
//    token (the default) is never cancelled.
//  - A registered callback runs at most once: at once on the registering thread when the source is
//    already cancelled, otherwise on the thread that cancels. No lock is held while it runs; a
//    callback that throws is logged and the others still run.
//  - Disposing a registration is safe from any thread and from inside the callback itself. When the
//    callback is running on another thread at that moment, Dispose waits for it to return, so the
//    callback never outlives its registration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine::Async {

namespace detail {
class CancellationState;
}

class CancellationRegistration {
 public:
  CancellationRegistration() = default;
  CancellationRegistration(std::shared_ptr<detail::CancellationState> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}
  CancellationRegistration(CancellationRegistration&& other) noexcept;
  CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
  CancellationRegistration(const CancellationRegistration&) = delete;
  CancellationRegistration& operator=(const CancellationRegistration&) = delete;
  ~CancellationRegistration() { Dispose(); }

  // Removes the callback unless it ran already.
  void Dispose();

 private:
  std::shared_ptr<detail::CancellationState> state_;
  std::uint64_t id_ = 0;
};

class CancellationToken {
 public:
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}

  static CancellationToken None() { return {}; }

  bool IsCancellationRequested() const;
  bool CanBeCanceled() const { return state_ != nullptr; }
  // Throws OperationCanceledException carrying this token when cancellation was requested.
  void ThrowIfCancellationRequested() const;

  CancellationRegistration Register(std::function<void()> callback) const;

  friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

 private:
  friend class CancellationTokenSource;
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace Engine::Async
