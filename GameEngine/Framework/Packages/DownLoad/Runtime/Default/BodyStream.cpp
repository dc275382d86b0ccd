#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"

#include <atomic>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::DownLoad::Default {

std::chrono::milliseconds HeaderWait() {
  return std::chrono::milliseconds(static_cast<long long>(DL::defaultRequestTimeout * 1000.0f));
}

OpenedBody OpenBody(Engine::Net::HttpRequest request, const std::shared_ptr<DownloadTokens>& tokens) {
  auto headersIn = std::make_shared<std::atomic<bool>>(false);
  auto deadline = std::chrono::steady_clock::now() + HeaderWait();
  auto signal = Engine::Net::CancelSignal::FromFunction([tokens, headersIn, deadline] {
    return tokens->IsStopped() || (!headersIn->load() && std::chrono::steady_clock::now() >= deadline);
  });
  OpenedBody r;
  r.stream = Engine::Net::HttpClient::OpenStream(std::move(request), signal);
  headersIn->store(true);
  if (r.stream.HasHeaders()) {
    r.outcome = OpenedBody::Outcome::Answered;
  } else if (tokens->OperatorToken().IsCancellationRequested() || tokens->IsDisposed()) {
    r.outcome = OpenedBody::Outcome::Cancelled;
  } else if (tokens->IsStopped() || r.stream.Error() == Engine::Net::NetError::Cancelled ||
             r.stream.Error() == Engine::Net::NetError::TimedOut) {
    r.outcome = OpenedBody::Outcome::TimedOut;
  } else {
    r.outcome = OpenedBody::Outcome::NetworkFailed;
    r.errorText = r.stream.ErrorText();
  }
  return r;
}

bool IsUsableStrongTag(const std::string& tag) {
  return tag.size() >= 2 && tag.size() < 256 && tag.front() == '"' && tag.back() == '"';
}

}  // namespace Lumeko::DownLoad::Default
