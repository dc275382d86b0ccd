// One back-end request relayed by the host: sent as "base/getRequest" or "base/postRequest", kept in the
// pending table under a GUID key, completed by the host's SERVER_DATA_EXCHANGE_CALLBACK or expired at its
// deadline.
//
// Invariants:
//  - Main thread only. A request joins the pending table after the host accepted it, and leaves it when
//    its reply is handled, when it expires, or when it is aborted; each request calls back at most once.
//  - Expiry: a main-loop timer on the steady clock fails a request still pending at its deadline with
//    code 997 and "request timed out"; a reply arriving after that matches no key and is ignored.
//  - A refused relay fails the request (999, "引用层访问错误！") before Get/Post return.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/Net/Runtime/StringMap.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Log {
class ILog;
}

namespace Lumeko::Net::Default {

struct LKServerRequestFailInfo {
  int status = 0;
  std::string info;
};

class LKServerDataRequest : public std::enable_shared_from_this<LKServerDataRequest> {
 public:
  static constexpr const char* POST = "post";
  static constexpr const char* GET = "get";
  static constexpr const char* CALLBACK_NAME = "SERVER_DATA_EXCHANGE_CALLBACK";
  static constexpr int TIMEOUT_CODE = 997;
  static constexpr const char* TIMEOUT_MESSAGE = "request timed out";

  using SuccessCallback = std::function<void(std::shared_ptr<LKJsonObject>)>;
  using FailCallback = std::function<void(const LKServerRequestFailInfo&)>;

  static std::shared_ptr<LKServerDataRequest> Get(const std::string& baseUrl, const std::string& apiUrl,
                                                  SuccessCallback onSuccess, FailCallback onFail = nullptr,
                                                  const std::optional<StringMap>& header = std::nullopt,
                                                  float timeOut = 10.0f);
  // `json` is the body as JSON text ("{}" when null).
  static std::shared_ptr<LKServerDataRequest> Post(const std::string& baseUrl, const std::string& apiUrl,
                                                   const std::optional<std::string>& json, SuccessCallback onSuccess,
                                                   FailCallback onFail = nullptr,
                                                   const std::optional<StringMap>& header = std::nullopt,
                                                   float timeOut = 10.0f);
  // The form map written as a JSON object.
  static std::shared_ptr<LKServerDataRequest> Post(const std::string& baseUrl, const std::string& apiUrl,
                                                   const StringMap& form, SuccessCallback onSuccess,
                                                   FailCallback onFail = nullptr,
                                                   const std::optional<StringMap>& header = std::nullopt,
                                                   float timeOut = 10.0f);

  // The host's reply: {key: envelope, ...}. Called by NativePluginEventHandler.SERVER_DATA_EXCHANGE_CALLBACK.
  static void HandleMessageCallback(const std::string& reply);

  bool IsDone() const { return _isDone; }
  const std::string& RequestKey() const { return _requestKey; }
  const std::string& Url() const { return _url; }
  // Drops the request from the pending table; its callbacks are never called.
  void Abort();

  // Removes every done or expired request without calling back.
  static void LoopCheck();
  static std::string CombineUrl(const std::string& a, const std::string& b);
  // The back-end base URLs are settings: LUMEKO_PHP_SERVER_BETA_URL / LUMEKO_PHP_SERVER_URL from the
  // environment, empty when unset.
  static std::string GetPhpServerBaseUrl(bool beta);

  // A fresh key: 32 lower-case hex digits grouped 8-4-4-4-12.
  static std::string NewGuid();
  static std::size_t PendingCount();
  // Empties the pending table without calling back (tests).
  static void ClearForTests();

 private:
  void SendRequest(const std::string& url, const std::optional<std::string>& body,
                   const std::optional<StringMap>& header, const char* method, SuccessCallback onSuccess,
                   FailCallback onFail, float timeOut);
  void OnFail(int status, const std::string& info);
  void OnSuccess(std::shared_ptr<LKJsonObject> data);
  void Expire();

  static std::vector<std::shared_ptr<LKServerDataRequest>>& _requestingList();
  static Log::ILog& _logger();

  std::chrono::steady_clock::time_point _timeOut;
  std::string _url;
  std::string _requestKey;
  bool _isDone = false;
  SuccessCallback _onSuccess;
  FailCallback _onFail;
};

}  // namespace Lumeko::Net::Default
