/*
 * Opens an HTTP body and sorts the result into answered, cancelled, timed out or network failure.
 * A BodyControl shared with the caller carries the abort flag and the current tokens, and the
 * request's cancel signal polls it. The tokens can be swapped during a transfer, so they are read
 * under a lock. Helpers for entity tags complete the file.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::DownLoad::Default {

// Read anew on each call, so a changed default applies to the next opening: 30.0 seconds give
// 30000 ms.
std::chrono::milliseconds HeaderWait() {
  return std::chrono::milliseconds(static_cast<long long>(DL::defaultRequestTimeout * 1000.0f));
}

bool BodyControl::Stopped() const {
  // The abort flag is read without the lock; the tokens need it because HandOver may replace them
  // from elsewhere.
  if (abort_.load()) return true;
  std::lock_guard lock(lock_);
  return tokens_->IsStopped();
}

std::shared_ptr<DownloadTokens> BodyControl::Tokens() const {
  std::lock_guard lock(lock_);
  return tokens_;
}

void BodyControl::HandOver(std::shared_ptr<DownloadTokens> tokens) {
  std::lock_guard lock(lock_);
  tokens_ = std::move(tokens);
}

OpenedBody OpenBody(Engine::Net::HttpRequest request, std::shared_ptr<BodyControl> control) {
  auto headersIn = std::make_shared<std::atomic<bool>>(false);
  auto deadline = std::chrono::steady_clock::now() + HeaderWait();
  // The function owns shares of all it reads, so the signal may outlive this call.
  auto signal = Engine::Net::CancelSignal::FromFunction([control, headersIn, deadline] {
    return control->Stopped() || (!headersIn->load() && std::chrono::steady_clock::now() >= deadline);
  });
  OpenedBody r;
  r.control = control;
  r.stream = Engine::Net::HttpClient::OpenStream(std::move(request), signal);
  // From here on the deadline no longer counts, so a long body is not cut off by the header wait;
  // Stopped() still ends it.
  headersIn->store(true);
  // Fetched after the opening, so tokens handed over during the wait decide the outcome.
  const auto tokens = control->Tokens();
  if (r.stream.HasHeaders()) {
    r.outcome = OpenedBody::Outcome::Answered;
  } else if (tokens->OperatorToken().IsCancellationRequested() || tokens->IsDisposed()) {
    // Tested before Stopped(), so that an operator's cancel is not reported as a time-out.
    r.outcome = OpenedBody::Outcome::Cancelled;
  } else if (control->Stopped() || r.stream.Error() == Engine::Net::NetError::Cancelled ||
             r.stream.Error() == Engine::Net::NetError::TimedOut) {
    r.outcome = OpenedBody::Outcome::TimedOut;
  } else {
    r.outcome = OpenedBody::Outcome::NetworkFailed;
    r.errorText = r.stream.ErrorText();
  }
  return r;
}

std::string MadeUpTag() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // Two quotes, 32 hex digits and the closing zero make 35.
  char text[35];
  std::snprintf(text, sizeof text, "\"%016llx%016llx\"", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return text;
}

// The minimum of 2 stops a lone quote from counting as both ends. A weak tag such as W/"a" fails
// on its first character, while an empty quoted tag passes.
bool IsUsableStrongTag(const std::string& tag) {
  return tag.size() >= 2 && tag.size() < 256 && tag.front() == '"' && tag.back() == '"';
}

}  // namespace Lumeko::DownLoad::Default
