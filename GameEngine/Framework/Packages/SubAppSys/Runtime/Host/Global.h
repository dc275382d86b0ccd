// The start-up state of the sub-app host: the launch procedure and the two flags the start-up launch
// sets. One class for the first scene that fills it and the lower layers that read it (the Lua runtime
// picks its loader chain by isBundle). Main thread only.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ILaunchProcedure.h"

namespace Lumeko::SubAppSys {

class Global {
 public:
  static inline std::shared_ptr<Lumeko::App::ILaunchProcedure> LaunchProcedure;
  // True for the release launch (the active scene at "LoadGame" was "_Initialization").
  static inline bool isBundle = false;
  // The active scene at "LoadGame" was "_Initialization".
  static inline bool isInitialization = false;
};

}  // namespace Lumeko::SubAppSys
