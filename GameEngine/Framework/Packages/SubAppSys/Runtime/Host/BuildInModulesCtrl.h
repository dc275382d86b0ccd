// The registry of built-in modules, filled by the start-up launch. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/BuildInModule.h"

namespace Lumeko::SubAppSys {

class BuildInModulesCtrl {
 public:
  // The first registered module with that id, or null.
  static std::shared_ptr<BuildInModule> GetBuildInModule(const std::string& id);
  static void AddBuildInModule(std::shared_ptr<BuildInModule> module);
  static void Clear();

 private:
  static std::vector<std::shared_ptr<BuildInModule>>& Modules();
};

}  // namespace Lumeko::SubAppSys
