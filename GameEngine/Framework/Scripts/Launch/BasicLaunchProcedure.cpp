/*
 * Fixes the start-up order: the derived class's Build fills the slots before the built-in modules
 * and then the cached modules are initialized.
 */
#include "GameEngine/Framework/Scripts/Launch/BasicLaunchProcedure.h"

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"

namespace Lumeko::Framework::Launch {

void BasicLaunchProcedure::BuildStartup() {
  Build();
  ::Lumeko::App::BuildInModulesCtrl::Initialize();
  ::Lumeko::App::CacheModulesCtrl::Initialize();
}

}  // namespace Lumeko::Framework::Launch
