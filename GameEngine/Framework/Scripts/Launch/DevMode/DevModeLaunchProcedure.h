// The development launch: "__dev__" from the authoring tree, other modules as released.
#pragma once

#include "GameEngine/Framework/Scripts/Launch/BasicLaunchProcedure.h"

namespace Lumeko::Framework::Launch {

class DevModeLaunchProcedure : public BasicLaunchProcedure {
 public:
  std::optional<std::string> ProjectCode() const override { return "__dev__"; }

 protected:
  void Build() override;
};

}  // namespace Lumeko::Framework::Launch
