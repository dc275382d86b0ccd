/*
 * Turns GET and POST calls into transport requests and maps each transport outcome to a response
 * with a code and either a text or an exception. A call first goes through BuildRequest, which
 * checks its arguments and fixes the deadline, and a POST then gets its body from
 * SetRequestContent. StartOnWorker or StartOnMainLoop sends the result through the shared client,
 * giving it only the time still left. The two differ in where the response completes and in what
 * the caller holds meanwhile: a pending response or a task.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/Default/HttpRequestManager.h"

#include <cmath>
#include <limits>

#include "GameEngine/Framework/Packages/App/Util/LKWebUtility.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/HttpRequestException.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/Net/Uri.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Net::Default {

using Engine::Net::HttpMethod;
using TextResponse = Response<std::string>;

namespace {

// Shared by the transport's cancel and time-out results and by the checks made before sending, so
// a caller sees the same text with 997 in either case.
constexpr const char* kCanceledMessage = "A task was canceled.";

// Wraps the message without throwing, because responses carry their failure as an exception_ptr.
std::exception_ptr HttpError(const std::string& message) {
  return std::make_exception_ptr(HttpRequestException(message));
}

// Turns the transport's outcome into the response's code, result and exception.
void CompleteFrom(TextResponse& response, Engine::Net::HttpResponse r) {
  using Engine::Net::NetError;
  // NetError::None only means that the server answered. A 404 with body "no such item" still lands
  // there and gives code 404 with an exception whose message is that body.
  switch (r.error) {
    case NetError::None:
      if (r.IsSuccessStatus())
        response.SetResult(std::move(r.body), static_cast<int>(r.status));
      else
        response.SetResult(HttpError(r.body), static_cast<int>(r.status));
      return;
    case NetError::Cancelled:
    case NetError::TimedOut:
      response.SetResult(HttpError(kCanceledMessage), HttpRequestManager::CANCELED_CODE);
      return;
    default:
      response.SetResult(HttpError(r.errorText), HttpRequestManager::FAILED_CODE);
      return;
  }
}

// HTML form encoding of one key or value, the rule of LKWebUtility.UrlEncode: letters, digits and
// "-_.!*()" stay, a space becomes "+", every other byte is %XX (upper-case hex).
std::string FormEncode(const std::string& text) { return Lumeko::App::Util::LKWebUtility::UrlEncode(text); }

// The part of the time limit that is left, or nullopt when it has passed.
std::optional<std::chrono::milliseconds> Remaining(std::chrono::steady_clock::time_point deadline) {
  // The cast truncates to whole milliseconds, so 0.9 ms left becomes 0 and counts as passed. A
  // returned value is therefore at least 1 ms.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::nullopt;
  return left;
}

}  // namespace

// The client is held by shared_ptr so that a queued worker job can keep its own reference to it.
HttpRequestManager::HttpRequestManager()
    : log(Log::LogManager::GetTypeLogger("Lumeko.Net.Default.HttpRequestManager")),
      _http(std::make_shared<Engine::Net::HttpClient>()) {}

HttpRequestManager::~HttpRequestManager() = default;

std::string HttpRequestManager::QueryStringCombine(const std::string& url, const std::optional<StringMap>& queryString) {
  if (!queryString) return url;
  std::string query;
  for (const auto& [key, value] : *queryString) {
    if (!query.empty()) query += '&';
    query += Engine::Net::Uri::EscapeDataString(key);
    query += '=';
    query += Engine::Net::Uri::EscapeDataString(value);
  }
  // A URL that already has a query is extended, not given a second "?": "/p?a=1" with b=2 becomes
  // "/p?a=1&b=2", while "/p" becomes "/p?b=2".
  return url + (url.find('?') != std::string::npos ? "&" : "?") + query;
}

// Checks run in a fixed order: time limit, headers, then URL, so the first bad argument decides
// the exception. The deadline is absolute and set here, which makes later queueing count against
// the caller's limit.
HttpRequestManager::Built HttpRequestManager::BuildRequest(HttpMethod method, const std::string& url,
                                                           const std::optional<StringMap>& queryString,
                                                           const std::optional<StringMap>& header, float timeout) {
  // NaN has to be refused here, since every ordered comparison with it is false and it would slip
  // past the upper bound below.
  if (!std::isfinite(timeout) || timeout < 0)
    throw Engine::ArgumentException("The time limit must be a finite number of seconds, not negative.", "timeout");
  auto now = std::chrono::steady_clock::now();
  double ms = std::trunc(static_cast<double>(timeout) * 1000.0);
  // Compared while still a double, before the integer cast. The bound is 2147483647 ms, about 24.8
  // days; 1.5 s gives 1500 ms, and 0.0005 s truncates to 0, which later ends as code 997.
  if (ms > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    throw Engine::ArgumentException("The time limit is too long.", "timeout");
  Built built{Engine::Net::HttpRequest(method, {}), now + std::chrono::milliseconds(static_cast<std::int64_t>(ms))};
  if (header)
    for (const auto& [name, value] : *header) built.request.AddHeader(name, value);  // InvalidHeaderError
  if (url.empty()) throw Engine::ArgumentNullException("url");
  built.request.url = QueryStringCombine(url, queryString);
  // Tested on the combined address, so what is checked is exactly what will be sent.
  if (!Engine::Net::Uri::IsHttpUrl(built.request.url))
    throw Engine::ArgumentException("Invalid URI: not an absolute http or https address.", "url");
  return built;
}

// The body's Type selects which alternatives of ContentValue are accepted; a mismatch throws
// instead of being converted. Callers catch the exception and report it as a finished response.
void HttpRequestManager::SetRequestContent(Engine::Net::HttpRequest& request, const std::shared_ptr<RequestBody>& body) {
  if (!body) throw Engine::ArgumentNullException("requestBody");
  const auto& c = body->ContentValue;
  auto wrongKind = [] { return Engine::ArgumentException("The body's content does not fit its type.", "requestBody"); };
  switch (body->Type) {
    case BodyType::Json:
      // JSON takes three forms: text is sent as it stands, an object is serialized, and a map
      // becomes an object whose values are all strings, so n=1 is written as {"n":"1"}. A null
      // object pointer matches none of them and is refused as the wrong kind.
      if (auto* text = std::get_if<std::string>(&c)) {
        request.SetTextBody(*text, "application/json; charset=utf-8");
      } else if (auto* value = std::get_if<std::shared_ptr<LKJsonObject>>(&c); value && *value) {
        request.SetTextBody(Modules::Native::HostJson::Write(*value), "application/json; charset=utf-8");
      } else if (auto* map = std::get_if<StringMap>(&c)) {
        Modules::Native::HostJson::Members members;
        for (const auto& [key, value] : *map) members.emplace_back(key, Modules::Native::HostJson::String(value));
        request.SetTextBody(Modules::Native::HostJson::Write(Modules::Native::HostJson::Object(std::move(members))),
                            "application/json; charset=utf-8");
      } else {
        throw wrongKind();
      }
      return;
    case BodyType::FormUrlEncode: {
      auto* map = std::get_if<StringMap>(&c);
      if (!map) throw wrongKind();
      std::string form;
      for (const auto& [key, value] : *map) {
        // The separator goes in before every pair but the first, so "a b"=1 and c=2, in that
        // order, give "a+b=1&c=2".
        if (!form.empty()) form += '&';
        form += FormEncode(key);
        form += '=';
        form += FormEncode(value);
      }
      request.SetFormBody(std::move(form));
      return;
    }
    case BodyType::Raw: {
      auto* text = std::get_if<std::string>(&c);
      if (!text) throw wrongKind();
      // No content type is passed here, unlike the JSON case.
      request.SetTextBody(*text);
      return;
    }
    case BodyType::Binary: {
      auto* bytes = std::get_if<std::vector<std::uint8_t>>(&c);
      if (!bytes) throw wrongKind();
      request.SetBytesBody(*bytes);
      return;
    }
  }
  // Each case above returns or throws, so this is reached only when Type holds a value outside the
  // four enumerators.
  throw Engine::InvalidOperationException("Unknown request body type " + std::to_string(static_cast<int>(body->Type)));
}

// Returns a pending response at once; the caller learns the outcome from it later. The job
// captures the response, client and logger, not this, so it does not depend on the manager still
// existing when it runs.
HttpResponsePtr HttpRequestManager::StartOnWorker(Built built) {
  auto response = std::make_shared<TextResponse>();
  auto http = _http;
  auto logger = log;
  Engine::Async::WorkerPool::Instance().Enqueue([response, http, logger, built = std::move(built)]() mutable {
    try {
      // Waiting in the pool has used up part of the limit: a 10 s request that waited 2 s is sent
      // with 8 s.
      auto left = Remaining(built.deadline);
      if (!left) {  // the limit passed before the worker started
        response->SetResult(HttpError(kCanceledMessage), CANCELED_CODE);
        return;
      }
      built.request.timeout = *left;
      http->Send(std::move(built.request), [response, logger](Engine::Net::HttpResponse r) {
        // The client's service thread must stay free: complete (and run handlers) on a worker.
        Engine::Async::WorkerPool::Instance().Enqueue([response, logger, r = std::move(r)]() mutable {
          // This lambda runs later on another stack, where the outer try no longer applies, so it
          // needs its own to keep a standard exception from leaving the job.
          try {
            CompleteFrom(*response, std::move(r));
          } catch (const std::exception& e) {
            logger->Error(e.what());
          }
        });
      });
    } catch (const std::exception& e) {
      logger->Error(e.what());
    }
  });
  return response;
}

// Sends from the calling thread and hands back a task. The response and the task are separate
// objects that both have to be completed, the response first.
Engine::Async::Task<HttpResponsePtr> HttpRequestManager::StartOnMainLoop(Built built) {
  auto response = std::make_shared<TextResponse>();
  Engine::Async::TaskCompletionSource<HttpResponsePtr> tcs;
  auto task = tcs.GetTask();
  // The order matters: code that resumes on the task must find the response already filled in.
  auto finish = [response, tcs](Engine::Net::HttpResponse r) {
    CompleteFrom(*response, std::move(r));
    tcs.TrySetResult(HttpResponsePtr(response));
  };
  auto left = Remaining(built.deadline);
  // With no time left nothing is sent or posted. Both objects are completed right here, so the
  // caller receives a task that has already finished.
  if (!left) {
    response->SetResult(HttpError(kCanceledMessage), CANCELED_CODE);
    tcs.TrySetResult(HttpResponsePtr(response));
    return task;
  }
  built.request.timeout = *left;
  // The client's callback only forwards the outcome; finish runs inside the posted function, which
  // puts completion on the main loop.
  _http->Send(std::move(built.request), [finish](Engine::Net::HttpResponse r) {
    Engine::Async::MainLoop::Instance().Post([finish, r = std::move(r)]() mutable { finish(std::move(r)); });
  });
  return task;
}

// Exceptions from BuildRequest go straight to the caller, before any response exists or any work
// is queued.
HttpResponsePtr HttpRequestManager::Get(const std::string& url, const std::optional<StringMap>& queryString,
                                        const std::optional<StringMap>& header, float timeout) {
  return StartOnWorker(BuildRequest(HttpMethod::Get, url, queryString, header, timeout));
}

// Fails in two ways: a bad URL, header or time limit throws, while a bad body returns a response
// that is already complete with code 999. Callers need to handle both.
HttpResponsePtr HttpRequestManager::Post(const std::string& url, const std::optional<StringMap>& queryString,
                                         std::shared_ptr<RequestBody> requestBody,
                                         const std::optional<StringMap>& header, float timeout) {
  Built built = BuildRequest(HttpMethod::Post, url, queryString, header, timeout);
  try {
    SetRequestContent(built.request, requestBody);
  } catch (...) {
    auto failed = std::make_shared<TextResponse>();
    failed->SetResult(std::current_exception(), BODY_ERROR_CODE);
    return failed;
  }
  return StartOnWorker(std::move(built));
}

// Argument errors that Get throws are stored in the returned task instead, so they surface where
// the task's result is taken.
Engine::Async::Task<HttpResponsePtr> HttpRequestManager::GetAsync(const std::string& url,
                                                                  const std::optional<StringMap>& queryString,
                                                                  const std::optional<StringMap>& header, float timeout) {
  Built built;
  try {
    built = BuildRequest(HttpMethod::Get, url, queryString, header, timeout);
  } catch (...) {
    return Engine::Async::Task<HttpResponsePtr>::FromException(std::current_exception());
  }
  return StartOnMainLoop(std::move(built));
}

// Keeps the split made by Post in task form: argument errors fault the task, whereas a body error
// gives a successful task holding a 999 response.
Engine::Async::Task<HttpResponsePtr> HttpRequestManager::PostAsync(const std::string& url,
                                                                   const std::optional<StringMap>& queryString,
                                                                   std::shared_ptr<RequestBody> requestBody,
                                                                   const std::optional<StringMap>& header,
                                                                   float timeout) {
  Built built;
  try {
    built = BuildRequest(HttpMethod::Post, url, queryString, header, timeout);
  } catch (...) {
    return Engine::Async::Task<HttpResponsePtr>::FromException(std::current_exception());
  }
  // Kept apart from the try above because the two failures are reported differently; merging them
  // would turn a body error into a faulted task.
  try {
    SetRequestContent(built.request, requestBody);
  } catch (...) {
    auto failed = std::make_shared<TextResponse>();
    failed->SetResult(std::current_exception(), BODY_ERROR_CODE);
    return Engine::Async::Task<HttpResponsePtr>::FromResult(failed);
  }
  return StartOnMainLoop(std::move(built));
}

}  // namespace Lumeko::Net::Default
