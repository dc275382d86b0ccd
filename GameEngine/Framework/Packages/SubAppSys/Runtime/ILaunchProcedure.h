#pragma once

#include <optional>
#include <string>

namespace Lumeko::App {

// Fills the sub-app system's slots and prepares the module store before the first launch.
class ILaunchProcedure {
 public:
  virtual ~ILaunchProcedure() = default;
  virtual std::optional<std::string> ProjectCode() const = 0;
  virtual void BuildStartup() = 0;
  virtual void Launch() = 0;
};

}  // namespace Lumeko::App
