// Client of the host request protocol: "lumeko://" + area/action [+ "?" + argument JSON], answered
// synchronously with the envelope {"status", "message", "data"}.
//
// Invariants:
//  - Synchronous on the caller's thread; the channel follows NativeAndroid.SupportEngineProtocol.
//  - Failures are a false flag and null data, logged under the logger "openProtocol" (a status other
//    than 1 is not logged); only a JSON reader failure on the reply reaches the caller.
//  - The reply's `data` is re-read: JSON text gives its value; a text that parses to nothing, or to a
//    numeric zero while it is no JSON number, gives the text itself as a string, unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Modules::Native {

class OpenProtocol {
 public:
  using Data = std::shared_ptr<LKJsonObject>;

  // route: "area/action", a full "lumeko://" URL, or either with its own "?" + JSON. args: written as
  // JSON and appended unchanged (no URL encoding); null sends none.
  static std::pair<bool, Data> Invoke(const std::string& route, const Data& args = nullptr);
  // As Invoke, with the reply's `data` handed back as raw text.
  static std::pair<bool, std::optional<std::string>> InvokeProtocol(const std::string& route,
                                                                    const Data& args = nullptr);

  // The value `data` stands for (the re-read rule above). Exposed for tests.
  static Data ReadData(const std::string& data);
  // "lumeko://" + route [+ "?" + JSON]; throws the writer's failure.
  static std::string BuildUrl(const std::string& route, const Data& args);
};

}  // namespace Lumeko::Modules::Native
