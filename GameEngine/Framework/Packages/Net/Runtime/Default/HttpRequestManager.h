// The plain HTTP client of the request facade: GET and POST with query, headers, bodies and a time limit.
//
// Invariants:
//  - One Engine::Net::HttpClient per manager serves every request (connections are reused).
//  - Codes: the HTTP status when the server answered; 997 when the time limit passed (also before the
//    exchange started); 998 for any other transport failure; 999 when a POST body cannot be built
//    (nothing is sent).
//  - Get/Post complete their response on a worker thread; GetAsync/PostAsync complete theirs on the
//    main loop, before their task completes. A response completes once; a Complete handler that throws
//    is logged and changes nothing.
//  - Query keys and values are percent-encoded (only RFC 3986 unreserved characters stay), so a value
//    cannot add parameters.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Net/Runtime/IHttpRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/Response.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::Log {
class ILog;
}

namespace Lumeko::Net::Default {

class HttpRequestManager : public IHttpRequestManager {
 public:
  static constexpr int CANCELED_CODE = 997;
  static constexpr int FAILED_CODE = 998;
  static constexpr int BODY_ERROR_CODE = 999;

  HttpRequestManager();
  ~HttpRequestManager() override;

  Engine::Async::Task<HttpResponsePtr> PostAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                 std::shared_ptr<RequestBody> requestBody,
                                                 const std::optional<StringMap>& header, float timeout) override;
  Engine::Async::Task<HttpResponsePtr> GetAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                const std::optional<StringMap>& header, float timeout) override;
  HttpResponsePtr Post(const std::string& url, const std::optional<StringMap>& queryString,
                       std::shared_ptr<RequestBody> requestBody, const std::optional<StringMap>& header,
                       float timeout) override;
  HttpResponsePtr Get(const std::string& url, const std::optional<StringMap>& queryString,
                      const std::optional<StringMap>& header, float timeout) override;

  // url + "?" or "&" + key=value pairs joined by "&", each key and value percent-encoded; a missing map
  // leaves the URL unchanged, an empty one appends just the separator.
  static std::string QueryStringCombine(const std::string& url, const std::optional<StringMap>& queryString);

 private:
  struct Built {
    Engine::Net::HttpRequest request;
    std::chrono::steady_clock::time_point deadline;
  };
  // Throws for a missing or non-absolute URL, a refused header or a bad time limit.
  static Built BuildRequest(Engine::Net::HttpMethod method, const std::string& url,
                            const std::optional<StringMap>& queryString, const std::optional<StringMap>& header,
                            float timeout);
  // Throws the body-building error (reported as 999).
  static void SetRequestContent(Engine::Net::HttpRequest& request, const std::shared_ptr<RequestBody>& body);

  HttpResponsePtr StartOnWorker(Built built);
  Engine::Async::Task<HttpResponsePtr> StartOnMainLoop(Built built);

  std::shared_ptr<Log::ILog> log;
  std::shared_ptr<Engine::Net::HttpClient> _http;
};

}  // namespace Lumeko::Net::Default
