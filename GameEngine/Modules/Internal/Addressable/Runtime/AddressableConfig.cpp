/*
 * Looks up two app-configuration texts on every call and keeps no copy; App() must already yield a
 * configuration, as its result is used directly.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressableConfig.h"

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"

namespace Lumeko::Modules::Addressable {

std::string AddressableConfig::ProjectTarget() { return App::AppConfig::App()->GetString("project_name").value_or(""); }
std::string AddressableConfig::ModuleTarget() { return App::AppConfig::App()->GetString("moduleName").value_or(""); }

}  // namespace Lumeko::Modules::Addressable
