// The failure of an operation that stopped because its cancellation token was cancelled.
#pragma once

#include <stdexcept>
#include <string>

#include "Platform/Async/CancellationToken.h"

namespace Engine::Async {

class OperationCanceledException : public std::runtime_error {
 public:
  explicit OperationCanceledException(CancellationToken token = {},
                                      const std::string& message = "The operation was canceled.")
      : std::runtime_error(message), token_(std::move(token)) {}

  // The token whose cancellation stopped the operation (an empty token when none was involved).
  const CancellationToken& Token() const noexcept { return token_; }

 private:
  CancellationToken token_;
};

}  // namespace Engine::Async
