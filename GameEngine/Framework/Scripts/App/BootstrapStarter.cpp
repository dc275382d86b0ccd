/*
 * Creates one shared bootstrapper object per module and hands it to the common registry under a
 * text key, which is the name the registry knows that module by.
 */
#include "GameEngine/Framework/Scripts/App/BootstrapStarter.h"

#include <memory>

#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Bootstrapper.h"

namespace Lumeko::Framework::App {

void BootstrapStarter::Execute() {
  Lumeko::App::Util::Bootstrapper::AddBootstrapper("DL", std::make_shared<Lumeko::DownLoad::Bootstrapper>());
  Lumeko::App::Util::Bootstrapper::AddBootstrapper("Request", std::make_shared<Lumeko::Net::Bootstrapper>());
}

}  // namespace Lumeko::Framework::App
