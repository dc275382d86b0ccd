/*
 * Links the cancellation sources of downloads by callbacks. Each tokens object registers on a
 * process-wide master source, and a child also registers on its parent's operator token, so a
 * cancel travels downwards. Stop and time-out keep separate sources, which lets the token in a
 * thrown exception tell them apart. After Dispose, cancelling and re-arming do nothing.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"

#include <chrono>
#include <mutex>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::CancellationTokenSource;

namespace {

std::mutex& MasterMutex() {
  static std::mutex m;
  return m;
}

CancellationTokenSource& Master() {
  static CancellationTokenSource master;
  return master;
}

Engine::Async::CancellationToken MasterToken() {
  std::lock_guard lock(MasterMutex());
  return Master().Token();
}

}  // namespace

DownloadTokens::DownloadTokens() : DownloadTokens(static_cast<int>(DL::defaultRequestTimeout * 1000.0f)) {}

DownloadTokens::DownloadTokens(int requestTimeoutMilliseconds) : DownloadTokens(std::nullopt, requestTimeoutMilliseconds) {}

DownloadTokens::DownloadTokens(std::optional<CancellationTokenSource> operatorTokenSrc, int requestTimeoutMilliseconds)
    : requestTimeout_(requestTimeoutMilliseconds), operator_(operatorTokenSrc ? *operatorTokenSrc : CancellationTokenSource()) {
  // The callback holds its own copy of the source instead of this, so it never touches a destroyed
  // tokens object.
  masterLink_ = MasterToken().Register([op = operator_]() mutable { op.Cancel(); });
}

DownloadTokens::~DownloadTokens() {
  // The master source outlives single downloads, so its registration is dropped here even when
  // Dispose was not called.
  masterLink_.Dispose();
  parentLink_.Dispose();
}

bool DownloadTokens::IsCancellationRequested() const {
  return operator_.IsCancellationRequested() || timeout_.IsCancellationRequested();
}

void DownloadTokens::Cancel() {
  if (!disposed_.load()) operator_.Cancel();
}

void DownloadTokens::ResetRequestTimeout(int timeoutMilliseconds) {
  if (timeoutMilliseconds < 0) timeoutMilliseconds = requestTimeout_;
  if (!disposed_.load()) timeout_.CancelAfter(std::chrono::milliseconds(timeoutMilliseconds));
}

void DownloadTokens::ThrowIfCancellationRequested() const {
  if (disposed_.load()) throw Engine::Async::OperationCanceledException();
  // Tested before the time-out, so when both sources are cancelled the failure is reported as a
  // stop.
  if (operator_.IsCancellationRequested()) throw Engine::Async::OperationCanceledException(OperatorToken());
  if (timeout_.IsCancellationRequested()) throw Engine::Async::OperationCanceledException(TimeoutToken());
}

std::shared_ptr<DownloadTokens> DownloadTokens::GetChild() {
  if (disposed_.load()) return shared_from_this();
  auto child = std::make_shared<DownloadTokens>(CancellationTokenSource(), requestTimeout_);
  child->parentLink_ = OperatorToken().Register([op = child->operator_]() mutable { op.Cancel(); });
  return child;
}

void DownloadTokens::Dispose() {
  // The exchange lets one caller through, so concurrent or repeated calls release the sources
  // once.
  if (disposed_.exchange(true)) return;
  masterLink_.Dispose();
  parentLink_.Dispose();
  operator_.Dispose();
  timeout_.Dispose();
}

void DownloadTokens::CancelAll() {
  CancellationTokenSource old;
  {
    std::lock_guard lock(MasterMutex());
    // Swapped under the lock but cancelled after it: a callback that made new tokens would
    // otherwise block on MasterMutex. Tokens made after the swap register on the new source.
    old = Master();
    Master() = CancellationTokenSource();
  }
  old.Cancel();
  Engine::Debug::Log("all downloads are cancelled");
}

}  // namespace Lumeko::DownLoad::Default
