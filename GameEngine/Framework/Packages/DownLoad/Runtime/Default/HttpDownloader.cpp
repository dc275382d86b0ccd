/*
 * Fetches small resources whole into memory and asks for sizes with HEAD requests, each in a
 * blocking and a coroutine form. Both Get forms pass their reply through AcceptBody and report
 * traffic once a body is accepted, so rejected bodies count nothing. Failures do not reach the
 * caller as std::exception: a Get gives an empty result and logs the reason, while a size query
 * quietly returns a fallback value. That fallback is -1 in the blocking form and 0 in the
 * coroutine form.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/HttpDownloader.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadStatistics.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/Log/Debug.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;
using Engine::Net::HttpMethod;
using Engine::Net::HttpRequest;

namespace {

// The body of a 200 reply when it is whole and as long as announced; otherwise why not, logged.
std::optional<HttpDownloader::Bytes> AcceptBody(const std::string& url, long status, bool complete,
                                                std::optional<std::int64_t> announced, HttpDownloader::Bytes body) {
  // Other success codes are refused too: a 206 carries just part of the entity.
  if (status != 200) {
    Engine::Debug::LogError("HttpDownloader.Get " + url + ": status " + std::to_string(status));
    return std::nullopt;
  }
  // Without an announced length the transport's completeness flag decides alone. With 1000 bytes
  // announced and 900 received, the body is refused even if the flag is set.
  if (!complete || (announced && *announced != static_cast<std::int64_t>(body.size()))) {
    Engine::Debug::LogError("HttpDownloader.Get " + url + ": incomplete body");
    return std::nullopt;
  }
  return body;
}

}  // namespace

std::optional<HttpDownloader::Bytes> HttpDownloader::Get(const std::string& url) {
  try {
    HttpRequest req(HttpMethod::Get, url);
    req.timeout = HeaderWait();
    auto stream = Engine::Net::HttpClient::OpenStream(std::move(req));
    // Without headers there is no status to judge, so the transport's error text is logged
    // instead.
    if (!stream.HasHeaders()) {
      Engine::Debug::LogError("HttpDownloader.Get " + url + ": " + stream.ErrorText());
      return std::nullopt;
    }
    Bytes body;
    std::uint8_t chunk[65536];
    // A read of 0 ends the loop but does not prove that the body is whole; BodyComplete and the
    // announced length settle that below.
    for (std::size_t n; (n = stream.Read(chunk)) > 0;) body.insert(body.end(), chunk, chunk + n);
    auto result = AcceptBody(url, stream.Status(), stream.BodyComplete(), stream.Headers().ContentLength(), std::move(body));
    if (result) ReportTraffic(static_cast<int>(result->size()));
    return result;
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
    return std::nullopt;
  }
}

Task<std::shared_ptr<HttpDownloader::Bytes>> HttpDownloader::GetAsync(std::string url) {
  // Being DownloadTokens, they put this request within reach of CancelAll. Their idle time-out is
  // not armed here.
  auto tokens = std::make_shared<DownloadTokens>();
  auto task = GetAsync(std::move(url), tokens->OperatorToken());
  auto result = co_await task;
  // Failures of the inner call arrive as a null result, so the tokens are disposed after those as
  // well.
  tokens->Dispose();
  co_return result;
}

Task<std::shared_ptr<HttpDownloader::Bytes>> HttpDownloader::GetAsync(std::string url, Engine::Async::CancellationToken token) {
  try {
    // The blocking request runs on a worker while this coroutine is suspended. The lambda copies
    // url because AcceptBody still needs it for its log lines.
    auto work = Engine::Async::RunOnWorker(
        [url] {
          HttpRequest req(HttpMethod::Get, url);
          req.timeout = HeaderWait();
          return Engine::Net::HttpClient::Shared().SendAndWait(std::move(req));
        },
        token);
    auto reply = co_await work;
    // Thrown so that an unanswered request takes the same path as other failures: logged below and
    // returned as null.
    if (!reply.Answered()) throw std::runtime_error(reply.errorText);
    Bytes body(reply.body.begin(), reply.body.end());
    auto result = AcceptBody(url, reply.status, reply.bodyComplete, reply.headers.ContentLength(), std::move(body));
    if (!result) co_return nullptr;
    ReportTraffic(static_cast<int>(result->size()));
    co_return std::make_shared<Bytes>(std::move(*result));
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
    co_return nullptr;
  }
}

std::int64_t HttpDownloader::HeadSize(const std::string& url) {
  try {
    HttpRequest req(HttpMethod::Head, url);
    req.timeout = HeaderWait();
    auto reply = Engine::Net::HttpClient::Shared().SendAndWait(std::move(req));
    // -1 covers a failed request, a status other than 200 and a missing Content-Length, so 0
    // remains a real size.
    if (!reply.Answered() || reply.status != 200) return -1;
    return reply.headers.ContentLength().value_or(-1);
  } catch (const std::exception&) {
    return -1;
  }
}

Task<std::int64_t> HttpDownloader::HeadSizeAsync(std::string url) {
  // Limits the whole query, with seconds turned into milliseconds: 2.5 becomes 2500.
  Engine::Async::CancellationTokenSource cts(std::chrono::milliseconds(static_cast<long long>(DL::defaultRequestTimeout * 1000.0f)));
  auto task = HeadSizeAsync(std::move(url), cts.Token());
  std::int64_t size = co_await task;
  cts.Dispose();
  co_return size;
}

Task<std::int64_t> HttpDownloader::HeadSizeAsync(std::string url, Engine::Async::CancellationToken token) {
  try {
    // Bridges the callback of Send to co_await: the reply completes the source, which resumes this
    // coroutine. The callback keeps its own copy of the source.
    Engine::Async::TaskCompletionSource<Engine::Net::HttpResponse> tcs;
    Engine::Net::HttpClient::Shared().Send(
        HttpRequest(HttpMethod::Head, std::move(url)), [tcs](Engine::Net::HttpResponse r) { tcs.TrySetResult(std::move(r)); },
        token);
    auto task = tcs.GetTask();
    auto reply = co_await task;
    if (!reply.Answered() || reply.status > 400) co_return 0;
    // An unknown length gives 0 here, so callers cannot tell it from an empty entity.
    co_return reply.headers.ContentLength().value_or(0);
  } catch (const std::exception&) {
    co_return 0;
  }
}

}  // namespace Lumeko::DownLoad::Default
