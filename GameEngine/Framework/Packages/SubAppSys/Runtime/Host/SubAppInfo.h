// The id of the running sub-app, set by the start-up launch and by every switch.
#pragma once

#include <optional>
#include <string>

namespace Lumeko::SubAppSys {

class SubAppInfo {
 public:
  static constexpr const char* DevModuleKey = "__dev__";
  // None until the launch sets it.
  static inline std::optional<std::string> CurrentModuleKey;
};

}  // namespace Lumeko::SubAppSys
