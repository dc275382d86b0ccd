// The common start of both launch procedures: fill the slots, then bring the module store up to date.
#pragma once

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ILaunchProcedure.h"

namespace Lumeko::Framework::Launch {

class BasicLaunchProcedure : public ::Lumeko::App::ILaunchProcedure {
 public:
  // Build, then the built-in copy-out, then the staged updates; the lower-layer view is filled last.
  void BuildStartup() override;
  void Launch() override {}

 protected:
  virtual void Build() = 0;
};

}  // namespace Lumeko::Framework::Launch
