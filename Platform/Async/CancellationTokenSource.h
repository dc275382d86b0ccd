// A cancellation source: cancel now, cancel after a re-armable delay, or cancel when a linked token is.
//
// Invariants:
//  - A source is a handle: copies share one source, which lives while any copy, token or linked
//    child refers to it. All members are safe from any thread.
//  - Cancellation happens once; CanceledBy() then tells which token caused it: the source's own token
//    for Cancel and the delay, the first parent token that fired for a linked source.
//  - CancelAfter is serviced by one background timer thread on the steady clock, so it fires even when
//    no frames run. A later call moves the deadline; a negative delay disarms it; zero cancels now.
//  - Dispose disarms the delay and unlinks from parents; Cancel still works afterwards.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>

#include "Platform/Async/CancellationToken.h"

namespace Engine::Async {

class CancellationTokenSource {
 public:
  CancellationTokenSource();
  explicit CancellationTokenSource(std::chrono::milliseconds delay);

  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const;

  void Cancel();
  void CancelAfter(std::chrono::milliseconds delay);
  void Dispose();

  // The token whose cancellation cancelled this source; empty while not cancelled.
  CancellationToken CanceledBy() const;

  // A new source cancelled when any of `tokens` is (at once when one already is).
  static CancellationTokenSource CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens);
  template <class... Tokens>
  static CancellationTokenSource CreateLinkedTokenSource(const CancellationToken& first, const Tokens&... rest) {
    return CreateLinkedTokenSource({first, CancellationToken(rest)...});
  }

  friend bool operator==(const CancellationTokenSource& a, const CancellationTokenSource& b) {
    return a.state_ == b.state_;
  }

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace Engine::Async
