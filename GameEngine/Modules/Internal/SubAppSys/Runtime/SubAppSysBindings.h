// Registration of the sub-app host's script-visible types: the switch (SubAppInfo), the host services
// (SubAppSysUtility), server files and relayed server requests.
#pragma once

namespace Lumeko::Modules::SubAppSys {
// Once per process; later calls do nothing.
void RegisterSubAppSysBindings();
}  // namespace Lumeko::Modules::SubAppSys
