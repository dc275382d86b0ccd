/*
 * Wires the sub-app system for launches from module folders by filling its loader, preloader and
 * manager slots. BuildStartup calls this before it initializes the module controllers.
 */
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundleLaunchProcedure.h"

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundlePreloadingResLoader.h"
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundleSubAppLoader.h"

namespace Lumeko::Framework::Launch {

void BundleLaunchProcedure::Build() {
  // The store's roots come from the engine's paths; set them before the manager reads them.
  SubAppSys::SubAppManageUtil::CheckInit();
  ::Lumeko::App::SubAppSystem::Configure([](::Lumeko::App::SubAppSystem::IOCShell& shell) {
    // The lambda captures nothing, so the configuration does not depend on the lifetime of this
    // procedure. The slots share ownership of the three objects.
    shell.subAppLoader = std::make_shared<BundleSubAppLoader>();
    shell.subAppResPreloader = std::make_shared<BundlePreloadingResLoader>();
    shell.subAppManager = std::make_shared<::Lumeko::App::BundleSubAppManager>();
  });
}

}  // namespace Lumeko::Framework::Launch
