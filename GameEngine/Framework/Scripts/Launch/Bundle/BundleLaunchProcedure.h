// The release launch: sub-apps from module folders, with catalogs and a fresh Lua environment.
#pragma once

#include "GameEngine/Framework/Scripts/Launch/BasicLaunchProcedure.h"

namespace Lumeko::Framework::Launch {

class BundleLaunchProcedure : public BasicLaunchProcedure {
 public:
  std::optional<std::string> ProjectCode() const override { return std::nullopt; }

 protected:
  void Build() override;
};

}  // namespace Lumeko::Framework::Launch
