// The outcome of one buffered exchange: status, final headers, body, or why there is none.
#pragma once

#include <string>

#include "Platform/Net/HttpHeaders.h"
#include "Platform/Net/NetError.h"

namespace Engine::Net {

struct HttpResponse {
  long status = 0;          // 0 when no response arrived
  std::string reason;       // reason phrase of the final status line, possibly empty
  HttpHeaders headers;      // fields of the final response (after redirects)
  std::string body;         // whole body (empty for HEAD)
  std::string effectiveUrl; // address of the final response
  NetError error = NetError::None;
  std::string errorText;    // empty when error is None
  bool bodyComplete = false;  // the transport saw the body's end as framed by the server

  bool Answered() const { return error == NetError::None; }
  bool IsSuccessStatus() const { return status >= 200 && status <= 299; }
};

}  // namespace Engine::Net
