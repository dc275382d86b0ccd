// Client of the host request protocol: "lumeko://" + area/action [+ "?" + argument JSON], answered
// synchronously with the envelope {"status", "message", "data"}.
//
// Invariants:
//  - Synchronous on the caller's thread; the channel follows NativeAndroid.SupportEngineProtocol.
//  - Failures are a false flag and null data, logged under the logger "openProtocol" (a status other
//    than 1 is not logged). A reply the JSON reader fails on, or an envelope that does not map onto
//    OpenProtocolReturnData (a status beyond 32 bits, a status text that is no integer), reaches the
//    caller as an exception: the host's answer is then unknown, not "failed".
//  - The reply's `data` is re-read: JSON text gives its value; a text that parses to nothing, or to a
//    numeric zero while it is no JSON number, gives the text itself as a string, unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Modules::Native {

class OpenProtocol {
 public:
  using Data = std::shared_ptr<LKJsonObject>;

  // The reply envelope. Invoke maps it by the JSON library's general conversions ({"status":"1"} and
  // 1.4 give 1); InvokeProtocol by the engine's record mapping (exact kinds only).
  struct OpenProtocolReturnData {
    std::int32_t status = 0;  // 1: success
    std::string message;      // never read
    std::string data;         // JSON text or a bare value; may be empty
  };

  // route: "area/action", a full "lumeko://" URL, or either with its own "?" + JSON. args: written as
  // JSON and appended unchanged (no URL encoding); null sends none.
  static std::pair<bool, Data> Invoke(const std::string& route, const Data& args = nullptr);
  // As Invoke, with the reply's `data` handed back as raw text. A reply that is not JSON, or not an
  // object, throws the mapping's std::invalid_argument; an empty reply or null is a logged failure.
  static std::pair<bool, std::optional<std::string>> InvokeProtocol(const std::string& route,
                                                                    const Data& args = nullptr);

  // The value `data` stands for (the re-read rule above). Exposed for tests.
  static Data ReadData(const std::string& data);
  // "lumeko://" + route [+ "?" + JSON]; throws the writer's failure.
  static std::string BuildUrl(const std::string& route, const Data& args);
};

LUMEKO_REFLECTABLE(OpenProtocol::OpenProtocolReturnData);

}  // namespace Lumeko::Modules::Native
