// Registration of the host persistence calls scripts reach as CS.Lumeko.Modules.Data.GamePersistHelper.
#pragma once

namespace Lumeko::Modules::Data {
// Once per process, before scripts reach the type; later calls do nothing.
void RegisterDataHelperBindings();
}  // namespace Lumeko::Modules::Data
