/*
 * Sends GET and POST requests through LKServerDataRequest and reports each outcome through a
 * shared response. A call appends the encoded query, splits the URL at its last slash, creates the
 * response and passes two callbacks that complete it. The Async forms run the plain ones and wrap
 * the response in a task. The class keeps no state of its own, so calls share nothing.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerRequestManager.h"

#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerDataRequest.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/Response.h"
#include "GameEngine/Framework/Packages/Net/Runtime/LKServerRequestException.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Net/Uri.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"

namespace Lumeko::Net::Default {

namespace {

using ServerResponse = Response<std::shared_ptr<LKJsonObject>>;

struct SplitUrl {
  std::string baseUrl, apiUrl;
};

// Cuts after the last slash: "host/api/user?id=1" gives "host/api/" and "user?id=1". A URL with no
// slash, or whose only slash is its first character, throws. One ending in a slash passes with an
// empty apiUrl.
SplitUrl Split(const std::string& url) {
  auto slash = url.rfind('/');
  if (slash == std::string::npos || slash == 0) throw Engine::Text::FormatException("url格式不正确");
  return {url.substr(0, slash + 1), url.substr(slash + 1)};
}

// The callback owns a reference to the response, so it stays alive until the relay answers even if
// the caller drops it. Success is code 0.
LKServerDataRequest::SuccessCallback CompleteOnSuccess(const std::shared_ptr<ServerResponse>& r) {
  return [r](std::shared_ptr<LKJsonObject> data) { r->SetResult(std::move(data), 0); };
}

// The exception_ptr picks the other SetResult overload, so Result stays null and Exception carries
// the failure text.
LKServerDataRequest::FailCallback CompleteOnFail(const std::shared_ptr<ServerResponse>& r) {
  return [r](const LKServerRequestFailInfo& fail) {
    r->SetResult(std::make_exception_ptr(LKServerRequestException(fail.info)), fail.status);
  };
}

// Completes the task with the response once it is done; relayed responses complete on the main loop.
Engine::Async::Task<ServerResponsePtr> WhenDone(ServerResponsePtr response) {
  if (response->IsDone()) return Engine::Async::Task<ServerResponsePtr>::FromResult(response);
  Engine::Async::TaskCompletionSource<ServerResponsePtr> tcs;
  auto task = tcs.GetTask();
  // The response stores this handler, so capturing it strongly would form a cycle lasting until
  // completion; hence the weak pointer.
  response->AddComplete([tcs, weak = std::weak_ptr<IResponse<std::shared_ptr<LKJsonObject>>>(response)] {
    if (auto r = weak.lock()) tcs.TrySetResult(r);
  });
  // Checked again because the response may finish between the first check and AddComplete; a
  // handler added after that is never raised and the task would hang. If both paths run, the
  // second TrySetResult has no effect.
  if (response->IsDone()) tcs.TrySetResult(response);
  return task;
}

}  // namespace

// For "host/user?x=1" and the pair a, "b&c" the result is "host/user?x=1&a=b%26c".
std::string LKServerRequestManager::AppendQuery(const std::string& url, const std::optional<StringMap>& queryString) {
  if (!queryString || queryString->empty()) return url;
  std::string query;
  for (const auto& [key, value] : *queryString) {
    if (!query.empty()) query += '&';
    query += Engine::Net::Uri::EscapeDataString(key) + "=" + Engine::Net::Uri::EscapeDataString(value);
  }
  return url + (url.find('?') != std::string::npos ? "&" : "?") + query;
}

ServerResponsePtr LKServerRequestManager::Get(const std::string& url, const std::optional<StringMap>& queryString,
                                              const std::optional<StringMap>& header, float timeout) {
  // Tested before the query is added, since "" plus a query would no longer be empty and would
  // fail in Split with a different exception.
  if (url.empty()) throw Engine::ArgumentNullException("url");
  // Splitting after appending keeps the query in apiUrl: slashes in the added keys and values are
  // already escaped, so they cannot move the cut.
  auto parts = Split(AppendQuery(url, queryString));
  auto response = std::make_shared<ServerResponse>();
  LKServerDataRequest::Get(parts.baseUrl, parts.apiUrl, CompleteOnSuccess(response), CompleteOnFail(response), header,
                           timeout);
  return response;
}

ServerResponsePtr LKServerRequestManager::Post(const std::string& url, const std::optional<StringMap>& queryString,
                                               std::shared_ptr<RequestBody> requestBody,
                                               const std::optional<StringMap>& header, float timeout) {
  if (url.empty()) throw Engine::ArgumentNullException("url");
  auto parts = Split(AppendQuery(url, queryString));
  // Stays unset when there is no body, which differs from a body holding empty text.
  std::optional<std::string> json;
  if (requestBody) {
    if (requestBody->Type != BodyType::Json) throw Engine::Text::FormatException("RequestBody必须为Json内容");
    // The type tag and the content are separate fields, so a body tagged Json can still hold
    // something other than text.
    auto* text = std::get_if<std::string>(&requestBody->ContentValue);
    if (!text) throw Engine::ArgumentException("RequestBody的内容必须是JSON文本", "requestBody");
    // Copied, not moved: the caller may share the body and send it again.
    json = *text;
  }
  auto response = std::make_shared<ServerResponse>();
  LKServerDataRequest::Post(parts.baseUrl, parts.apiUrl, json, CompleteOnSuccess(response), CompleteOnFail(response),
                            header, timeout);
  return response;
}

// Exceptions thrown while starting the request become a failed task. A request that starts and
// then fails still completes its task normally, so callers must look at the response's Exception
// or Code after awaiting.
Engine::Async::Task<ServerResponsePtr> LKServerRequestManager::GetAsync(const std::string& url,
                                                                        const std::optional<StringMap>& queryString,
                                                                        const std::optional<StringMap>& header,
                                                                        float timeout) {
  ServerResponsePtr response;
  try {
    response = Get(url, queryString, header, timeout);
  } catch (...) {
    return Engine::Async::Task<ServerResponsePtr>::FromException(std::current_exception());
  }
  return WhenDone(std::move(response));
}

// Body errors raised by Post also arrive through the task, in the same way as URL errors.
Engine::Async::Task<ServerResponsePtr> LKServerRequestManager::PostAsync(const std::string& url,
                                                                         const std::optional<StringMap>& queryString,
                                                                         std::shared_ptr<RequestBody> requestBody,
                                                                         const std::optional<StringMap>& header,
                                                                         float timeout) {
  ServerResponsePtr response;
  try {
    response = Post(url, queryString, std::move(requestBody), header, timeout);
  } catch (...) {
    return Engine::Async::Task<ServerResponsePtr>::FromException(std::current_exception());
  }
  return WhenDone(std::move(response));
}

}  // namespace Lumeko::Net::Default
