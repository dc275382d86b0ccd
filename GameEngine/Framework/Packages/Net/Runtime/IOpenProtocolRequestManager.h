// A replaceable protocol call behind Request.OpenProtocol.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Net {

// Invoke answers within the call, as a flag and an object, so unlike the other managers it has no
// response to wait for.
class IOpenProtocolRequestManager {
 public:
  virtual ~IOpenProtocolRequestManager() = default;
  virtual std::pair<bool, std::shared_ptr<LKJsonObject>> Invoke(const std::string& protocol,
                                                                const std::shared_ptr<LKJsonObject>& argument) = 0;
};

}  // namespace Lumeko::Net
