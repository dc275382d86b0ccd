// Turns a back-end request into a relayed LKServerDataRequest and a pending response.
//
// Invariants:
//  - Get/Post return the response at once (already done with 999 when the host refused the relay).
//  - Query keys and values are percent-encoded (RFC 3986 unreserved characters stay), so a value
//    cannot add parameters; a missing or empty map leaves the URL unchanged.
//  - The caller's time-out sets the request's deadline (997 "request timed out" when it passes).
//  - The Async forms complete their task, on the main loop, with the same response once it is done.
#pragma once

#include "GameEngine/Framework/Packages/Net/Runtime/ILKServerRequestManager.h"

namespace Lumeko::Net::Default {

class LKServerRequestManager : public ILKServerRequestManager {
 public:
  ServerResponsePtr Post(const std::string& url, const std::optional<StringMap>& queryString,
                         std::shared_ptr<RequestBody> requestBody, const std::optional<StringMap>& header,
                         float timeout) override;
  ServerResponsePtr Get(const std::string& url, const std::optional<StringMap>& queryString,
                        const std::optional<StringMap>& header, float timeout) override;
  Engine::Async::Task<ServerResponsePtr> PostAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                   std::shared_ptr<RequestBody> requestBody,
                                                   const std::optional<StringMap>& header, float timeout) override;
  Engine::Async::Task<ServerResponsePtr> GetAsync(const std::string& url, const std::optional<StringMap>& queryString,
                                                  const std::optional<StringMap>& header, float timeout) override;

  // url with the encoded query appended after "?" (or "&" when it already has one).
  static std::string AppendQuery(const std::string& url, const std::optional<StringMap>& queryString);
};

}  // namespace Lumeko::Net::Default
