// The cancellation state of one download: the operator's stop, an idle time-out over the body, and
// the process-wide cancellation of every download (CancelAll).
//
// Shared by the job's loop and the copy threads (hold it by shared_ptr); every member is thread-safe.
// Nothing arms the idle time-out at creation: the downloaders arm it when a body opens and after each
// stored chunk, so it measures the time since the last chunk.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "Platform/Async/CancellationTokenSource.h"

namespace Lumeko::DownLoad::Default {

class DownloadTokens : public std::enable_shared_from_this<DownloadTokens> {
 public:
  // Idle time-out DL::defaultRequestTimeout seconds, taken now.
  DownloadTokens();
  explicit DownloadTokens(int requestTimeoutMilliseconds);
  DownloadTokens(std::optional<Engine::Async::CancellationTokenSource> operatorTokenSrc, int requestTimeoutMilliseconds);
  ~DownloadTokens();
  DownloadTokens(const DownloadTokens&) = delete;
  DownloadTokens& operator=(const DownloadTokens&) = delete;

  Engine::Async::CancellationToken OperatorToken() const { return operator_.Token(); }
  Engine::Async::CancellationToken TimeoutToken() const { return timeout_.Token(); }
  int RequestTimeout() const { return requestTimeout_; }

  // Either source cancelled.
  bool IsCancellationRequested() const;
  // Cancelled, or disposed: what the loops and copy threads test.
  bool IsStopped() const { return disposed_.load() || IsCancellationRequested(); }
  bool IsDisposed() const { return disposed_.load(); }
  void Cancel();
  // Re-arms the idle time-out from now; a negative value means the tokens' own time-out.
  void ResetRequestTimeout(int timeoutMilliseconds = -1);
  // Whether `t` is the operator token (a stop rather than a time-out).
  bool IsActivelyCancelled(const Engine::Async::CancellationToken& t) const { return t == OperatorToken(); }
  // OperationCanceledException: without a token when disposed, else with the operator token, else with
  // the time-out token.
  void ThrowIfCancellationRequested() const;
  // Tokens whose operator source is cancelled with this one's (not the other way), with the same idle
  // time-out and a fresh time-out source; disposed tokens give themselves.
  std::shared_ptr<DownloadTokens> GetChild();
  void Dispose();

  // Cancels every download whose tokens exist now; tokens made afterwards are not affected.
  static void CancelAll();

 private:
  int requestTimeout_;
  Engine::Async::CancellationTokenSource operator_;
  Engine::Async::CancellationTokenSource timeout_;
  Engine::Async::CancellationRegistration masterLink_;
  Engine::Async::CancellationRegistration parentLink_;
  std::atomic<bool> disposed_{false};
};

}  // namespace Lumeko::DownLoad::Default
