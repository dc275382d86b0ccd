/*
 * Fills the sub-app host's service slots for a development launch: a loader and a resource
 * preloader that treat certain ids specially and pass the rest to the release versions, and the
 * manager of the bundle store. Build makes all three anew inside the Configure callback, after
 * CheckInit.
 */
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModeLaunchProcedure.h"

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModePreloadingResLoader.h"
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModeSubAppLoader.h"

namespace Lumeko::Framework::Launch {

void DevModeLaunchProcedure::Build() {
  SubAppSys::SubAppManageUtil::CheckInit();
  ::Lumeko::App::SubAppSystem::Configure([](::Lumeko::App::SubAppSystem::IOCShell& shell) {
    shell.subAppLoader = std::make_shared<DevModeSubAppLoader>();
    shell.subAppResPreloader = std::make_shared<DevModePreloadingResLoader>();
    shell.subAppManager = std::make_shared<::Lumeko::App::BundleSubAppManager>();
  });
}

}  // namespace Lumeko::Framework::Launch
