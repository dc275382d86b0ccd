// The HTTP client behind Request.HttpGet/HttpPost.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Net/Runtime/IResponse.h"
#include "GameEngine/Framework/Packages/Net/Runtime/RequestBody.h"
#include "GameEngine/Framework/Packages/Net/Runtime/StringMap.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Net {

// Request holds one implementation and forwards to it with the results unchanged, so whatever a
// method returns or throws reaches the caller directly. The default arguments live in Request, not
// here; code calling through this interface must pass every argument.
class IHttpRequestManager {
 public:
  virtual ~IHttpRequestManager() = default;
  // The task yields the response itself rather than its text, so a failed exchange can still be
  // read through Code and Exception.
  virtual Engine::Async::Task<HttpResponsePtr> PostAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                         std::shared_ptr<RequestBody> requestBody,
                                                         const std::optional<StringMap>& header, float timeout) = 0;
  virtual Engine::Async::Task<HttpResponsePtr> GetAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                        const std::optional<StringMap>& header, float timeout) = 0;
  // The returned response may still be pending; callers wait for it or subscribe before reading
  // Result.
  virtual HttpResponsePtr Post(const std::string& url, const std::optional<StringMap>& queryString,
                               std::shared_ptr<RequestBody> requestBody, const std::optional<StringMap>& header,
                               float timeout) = 0;
  virtual HttpResponsePtr Get(const std::string& url, const std::optional<StringMap>& queryString,
                              const std::optional<StringMap>& header, float timeout) = 0;
};

}  // namespace Lumeko::Net
