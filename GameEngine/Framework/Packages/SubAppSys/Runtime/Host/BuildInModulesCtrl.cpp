/*
 * Keeps the built-in modules in one static list, in the order they were added, and finds them by
 * scanning from the front.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/BuildInModulesCtrl.h"

namespace Lumeko::SubAppSys {

std::vector<std::shared_ptr<BuildInModule>>& BuildInModulesCtrl::Modules() {
  static std::vector<std::shared_ptr<BuildInModule>> modules;
  return modules;
}

std::shared_ptr<BuildInModule> BuildInModulesCtrl::GetBuildInModule(const std::string& id) {
  for (const auto& m : Modules())
    if (m && m->id == id) return m;
  return nullptr;
}

void BuildInModulesCtrl::AddBuildInModule(std::shared_ptr<BuildInModule> module) {
  // Null is ignored. A repeated id is stored, but lookups keep returning the earlier module.
  if (module) Modules().push_back(std::move(module));
}

void BuildInModulesCtrl::Clear() { Modules().clear(); }

}  // namespace Lumeko::SubAppSys
