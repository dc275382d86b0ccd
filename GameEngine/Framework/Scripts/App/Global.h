// Start-up state of the sub-app host: the launch procedure and the two flags the start-up sets.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/Global.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ILaunchProcedure.h"

namespace Lumeko::Framework::App {

class Global {
 public:
  static inline std::shared_ptr<Lumeko::App::ILaunchProcedure> LaunchProcedure;
  // The release launch was chosen; the Lua runtime reads the same flag to pick its loader chain.
  static inline bool& isBundle = SubAppSys::Global::isBundle;
  // The active scene at "LoadGame" was "_Initialization".
  static inline bool isInitialization = false;
};

}  // namespace Lumeko::Framework::App
