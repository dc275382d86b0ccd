// Start-up of the "Request" module: installs the HTTP client and the relayed-request manager.
#pragma once

#include "GameEngine/Framework/Packages/App/Util/IBootstrapper.h"

namespace Lumeko::Net {

class Bootstrapper : public App::Util::IBootstrapper {
 public:
  void Execute() override;
};

}  // namespace Lumeko::Net
