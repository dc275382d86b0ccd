// The relay of back-end requests through the host, behind Request.LKServerGet/LKServerPost.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Net/Runtime/IResponse.h"
#include "GameEngine/Framework/Packages/Net/Runtime/RequestBody.h"
#include "GameEngine/Framework/Packages/Net/Runtime/StringMap.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Net {

// Differs from the HTTP interface in its result: a parsed LKJsonObject instead of a string. In
// LKServerRequestManager a success has code 0, and a failure leaves Result null with the failure's
// status as code, so test Exception before using the object.
class ILKServerRequestManager {
 public:
  virtual ~ILKServerRequestManager() = default;
  // LKServerRequestManager accepts a null body or one of type Json holding text; other bodies
  // throw before a request is sent.
  virtual ServerResponsePtr Post(const std::string& url, const std::optional<StringMap>& queryString,
                                 std::shared_ptr<RequestBody> requestBody, const std::optional<StringMap>& header,
                                 float timeout) = 0;
  virtual ServerResponsePtr Get(const std::string& url, const std::optional<StringMap>& queryString,
                                const std::optional<StringMap>& header, float timeout) = 0;
  // In LKServerRequestManager an invalid argument fails the task, while a failed request completes
  // it with a response that carries the exception.
  virtual Engine::Async::Task<ServerResponsePtr> PostAsync(const std::string& url,
                                                           const std::optional<StringMap>& queryString,
                                                           std::shared_ptr<RequestBody> requestBody,
                                                           const std::optional<StringMap>& header, float timeout) = 0;
  virtual Engine::Async::Task<ServerResponsePtr> GetAsync(const std::string& url,
                                                          const std::optional<StringMap>& queryString,
                                                          const std::optional<StringMap>& header, float timeout) = 0;
};

}  // namespace Lumeko::Net
