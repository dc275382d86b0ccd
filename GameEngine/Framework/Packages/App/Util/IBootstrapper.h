// A packaged module's start-up routine, run lazily on the module's first use.
#pragma once

namespace Lumeko::App::Util {

class IBootstrapper {
 public:
  virtual ~IBootstrapper() = default;
  virtual void Execute() = 0;
};

}  // namespace Lumeko::App::Util
