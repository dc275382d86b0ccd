/*
 * Static front door that checks start-up and then forwards each call to the installed manager. The
 * managers and the start-up flag are shared static state, filled through SetInstance or by the
 * befriended Bootstrapper. Every operation follows the same order: CheckInit, a test of its own
 * manager, then the forwarded call. When either test fails, the plain forms return null, the Async
 * forms return a finished response and OpenProtocol returns a false pair.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"

#include "GameEngine/Framework/Packages/App/Util/InitUtil.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/Response.h"
#include "GameEngine/Framework/Packages/Net/Runtime/HttpRequestException.h"
#include "GameEngine/Framework/Packages/Net/Runtime/LKServerRequestException.h"

namespace Lumeko::Net {

namespace {

// The Async forms never hand out a null task: before start-up they give a finished 999 response.
template <class T, class E>
Engine::Async::Task<std::shared_ptr<IResponse<T>>> NotInitialized() {
  // E selects the exception type that fits the kind of request, so callers can handle this case
  // like other failures of that kind.
  auto response = std::make_shared<Default::Response<T>>();
  // The result is set before the response is wrapped, so whoever receives the task finds it
  // already done.
  response->SetResult(std::make_exception_ptr(E(Request::NOT_INITIALIZED_MESSAGE)), 999);
  return Engine::Async::Task<std::shared_ptr<IResponse<T>>>::FromResult(std::shared_ptr<IResponse<T>>(response));
}

}  // namespace

// The null checks do not change the returned value, so true does not prove that a manager is
// present; each operation tests its own pointer as well. The protocol manager is not checked here
// because it is optional.
bool Request::CheckInit() {
  bool ok = App::Util::InitUtil::CheckInit(_initialized, MODULE_NAME);
  if (ok) {
    App::Util::InitUtil::CheckNull(_httpReqMan, MODULE_NAME, "_httpReqMan");
    App::Util::InitUtil::CheckNull(_lkSvrReqMan, MODULE_NAME, "_lkSvrReqMan");
  }
  return ok;
}

// The pointer's type selects the slot, so a bare nullptr is ambiguous and clearing a slot needs a
// typed empty pointer. Setting a manager replaces the previous one and drops this class's
// reference to it.
void Request::SetInstance(std::shared_ptr<IHttpRequestManager> manager) { _httpReqMan = std::move(manager); }
void Request::SetInstance(std::shared_ptr<ILKServerRequestManager> manager) { _lkSvrReqMan = std::move(manager); }
void Request::SetInstance(std::shared_ptr<IOpenProtocolRequestManager> manager) { _openProtoReqMan = std::move(manager); }

HttpResponsePtr Request::HttpPost(const std::string& url, const std::optional<StringMap>& queryString,
                                  std::shared_ptr<RequestBody> requestBody, const std::optional<StringMap>& header,
                                  float timeout) {
  // CheckInit must come first, as start-up can install the manager that the second test looks at.
  // Callers have to test the returned pointer before using it.
  if (!CheckInit() || !_httpReqMan) return nullptr;
  return _httpReqMan->Post(url, queryString, std::move(requestBody), header, timeout);
}

Engine::Async::Task<HttpResponsePtr> Request::HttpPostAsync(const std::string& url,
                                                            const std::optional<StringMap>& queryString,
                                                            std::shared_ptr<RequestBody> requestBody,
                                                            const std::optional<StringMap>& header, float timeout) {
  // A null manager after a successful start also ends here, with the same 999 response and
  // message.
  if (!CheckInit() || !_httpReqMan) return NotInitialized<std::string, HttpRequestException>();
  return _httpReqMan->PostAsync(url, queryString, std::move(requestBody), header, timeout);
}

HttpResponsePtr Request::HttpGet(const std::string& url, const std::optional<StringMap>& queryString,
                                 const std::optional<StringMap>& header, float timeout) {
  if (!CheckInit() || !_httpReqMan) return nullptr;
  return _httpReqMan->Get(url, queryString, header, timeout);
}

Engine::Async::Task<HttpResponsePtr> Request::HttpGetAsync(const std::string& url,
                                                           const std::optional<StringMap>& queryString,
                                                           const std::optional<StringMap>& header, float timeout) {
  if (!CheckInit() || !_httpReqMan) return NotInitialized<std::string, HttpRequestException>();
  return _httpReqMan->GetAsync(url, queryString, header, timeout);
}

ServerResponsePtr Request::LKServerPost(const std::string& url, const std::optional<StringMap>& queryString,
                                        std::shared_ptr<RequestBody> requestBody,
                                        const std::optional<StringMap>& header, float timeout) {
  // Only the relay manager matters here: a missing HTTP manager does not stop a relayed request
  // that passes CheckInit.
  if (!CheckInit() || !_lkSvrReqMan) return nullptr;
  return _lkSvrReqMan->Post(url, queryString, std::move(requestBody), header, timeout);
}

Engine::Async::Task<ServerResponsePtr> Request::LKServerPostAsync(const std::string& url,
                                                                  const std::optional<StringMap>& queryString,
                                                                  std::shared_ptr<RequestBody> requestBody,
                                                                  const std::optional<StringMap>& header,
                                                                  float timeout) {
  // The result type is the JSON object pointer, so the finished response has a null Result and an
  // LKServerRequestException.
  if (!CheckInit() || !_lkSvrReqMan) return NotInitialized<std::shared_ptr<LKJsonObject>, LKServerRequestException>();
  return _lkSvrReqMan->PostAsync(url, queryString, std::move(requestBody), header, timeout);
}

ServerResponsePtr Request::LKServerGet(const std::string& url, const std::optional<StringMap>& queryString,
                                       const std::optional<StringMap>& header, float timeout) {
  if (!CheckInit() || !_lkSvrReqMan) return nullptr;
  return _lkSvrReqMan->Get(url, queryString, header, timeout);
}

Engine::Async::Task<ServerResponsePtr> Request::LKServerGetAsync(const std::string& url,
                                                                 const std::optional<StringMap>& queryString,
                                                                 const std::optional<StringMap>& header, float timeout) {
  if (!CheckInit() || !_lkSvrReqMan) return NotInitialized<std::shared_ptr<LKJsonObject>, LKServerRequestException>();
  return _lkSvrReqMan->GetAsync(url, queryString, header, timeout);
}

std::pair<bool, std::shared_ptr<LKJsonObject>> Request::OpenProtocol(const std::string& protocol,
                                                                     const std::shared_ptr<LKJsonObject>& argument) {
  // The false pair also covers a module that has not started, so callers cannot tell that apart
  // from a missing manager.
  if (!CheckInit() || !_openProtoReqMan) return {false, nullptr};
  return _openProtoReqMan->Invoke(protocol, argument);
}

// Clearing the flag together with the managers makes the next operation go through start-up again.
// Responses already handed out stay valid, since their holders own them.
void Request::ResetForTests() {
  _initialized = false;
  _httpReqMan.reset();
  _lkSvrReqMan.reset();
  _openProtoReqMan.reset();
}

}  // namespace Lumeko::Net
