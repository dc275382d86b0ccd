// A cancellation check the transfers poll: built from any token with IsCancellationRequested().
#pragma once

#include <concepts>
#include <functional>
#include <utility>

namespace Engine::Net {

// Transfers poll this at least every 50 ms while they wait on the network, so a fired token ends
// an exchange promptly even when the peer sends nothing. The token is copied and polled from the
// transfer's thread, so its IsCancellationRequested must be thread-safe.
class CancelSignal {
 public:
  CancelSignal() = default;

  template <class Token>
    requires(!std::same_as<std::remove_cvref_t<Token>, CancelSignal>) && requires(const Token& t) {
      { t.IsCancellationRequested() } -> std::convertible_to<bool>;
    }
  CancelSignal(Token token)  // NOLINT: implicit, so callers pass their token as it is
      : poll_([t = std::move(token)] { return static_cast<bool>(t.IsCancellationRequested()); }) {}

  static CancelSignal FromFunction(std::function<bool()> poll) {
    CancelSignal s;
    s.poll_ = std::move(poll);
    return s;
  }

  bool IsCancelled() const { return poll_ && poll_(); }

 private:
  std::function<bool()> poll_;
};

}  // namespace Engine::Net
