// The request facade: plain HTTP (HttpGet/HttpPost), back-end requests relayed by the host
// (LKServerGet/LKServerPost), each with an Async form, and a replaceable protocol call.
//
// Invariants:
//  - Every operation first runs CheckInit, which starts the module registered as "Request" once (and
//    again on a later call after a failure). Until then the plain forms return null and the Async forms
//    return a finished task whose response has code 999 (never a null task).
//  - HttpGet/HttpPost complete on a worker thread, where Complete handlers run; the Async forms and the
//    relayed requests complete on the main loop. Awaiting any response resumes on the main loop.
//  - Argument errors (missing or non-absolute URL, refused header, bad time limit) are raised by the
//    plain forms and fail the task of the Async forms.
//  - Main thread only, except that responses may be awaited or polled from anywhere.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "GameEngine/Framework/Packages/Net/Runtime/IHttpRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/ILKServerRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/IOpenProtocolRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/RequestBody.h"

namespace Lumeko::Net {

class Request {
 public:
  static constexpr const char* MODULE_NAME = "Request";
  // Message of the 999 response of an Async form used before the module started.
  static constexpr const char* NOT_INITIALIZED_MESSAGE = "Request模块尚未初始化";

  static bool CheckInit();

  static void SetInstance(std::shared_ptr<IHttpRequestManager> manager);
  static void SetInstance(std::shared_ptr<ILKServerRequestManager> manager);
  static void SetInstance(std::shared_ptr<IOpenProtocolRequestManager> manager);

  static HttpResponsePtr HttpPost(const std::string& url, const std::optional<StringMap>& queryString = std::nullopt,
                                  std::shared_ptr<RequestBody> requestBody = nullptr,
                                  const std::optional<StringMap>& header = std::nullopt, float timeout = 10.0f);
  static Engine::Async::Task<HttpResponsePtr> HttpPostAsync(const std::string& url,
                                                            const std::optional<StringMap>& queryString = std::nullopt,
                                                            std::shared_ptr<RequestBody> requestBody = nullptr,
                                                            const std::optional<StringMap>& header = std::nullopt,
                                                            float timeout = 10.0f);
  static HttpResponsePtr HttpGet(const std::string& url, const std::optional<StringMap>& queryString = std::nullopt,
                                 const std::optional<StringMap>& header = std::nullopt, float timeout = 10.0f);
  static Engine::Async::Task<HttpResponsePtr> HttpGetAsync(const std::string& url,
                                                           const std::optional<StringMap>& queryString = std::nullopt,
                                                           const std::optional<StringMap>& header = std::nullopt,
                                                           float timeout = 10.0f);

  static ServerResponsePtr LKServerPost(const std::string& url, const std::optional<StringMap>& queryString = std::nullopt,
                                        std::shared_ptr<RequestBody> requestBody = nullptr,
                                        const std::optional<StringMap>& header = std::nullopt, float timeout = 10.0f);
  static Engine::Async::Task<ServerResponsePtr> LKServerPostAsync(
      const std::string& url, const std::optional<StringMap>& queryString = std::nullopt,
      std::shared_ptr<RequestBody> requestBody = nullptr, const std::optional<StringMap>& header = std::nullopt,
      float timeout = 10.0f);
  static ServerResponsePtr LKServerGet(const std::string& url, const std::optional<StringMap>& queryString = std::nullopt,
                                       const std::optional<StringMap>& header = std::nullopt, float timeout = 10.0f);
  static Engine::Async::Task<ServerResponsePtr> LKServerGetAsync(const std::string& url,
                                                                 const std::optional<StringMap>& queryString = std::nullopt,
                                                                 const std::optional<StringMap>& header = std::nullopt,
                                                                 float timeout = 10.0f);

  // (false, null) when no protocol manager is installed.
  static std::pair<bool, std::shared_ptr<LKJsonObject>> OpenProtocol(const std::string& protocol,
                                                                     const std::shared_ptr<LKJsonObject>& argument = nullptr);

  // Forgets the start-up and every installed manager (tests).
  static void ResetForTests();

 private:
  friend class Bootstrapper;
  static inline bool _initialized = false;
  static inline std::shared_ptr<IHttpRequestManager> _httpReqMan;
  static inline std::shared_ptr<ILKServerRequestManager> _lkSvrReqMan;
  static inline std::shared_ptr<IOpenProtocolRequestManager> _openProtoReqMan;
};

}  // namespace Lumeko::Net
