// Registration of the debug console's package page for scripts.
#pragma once

namespace Lumeko::Modules::Debug {
// Once per process.
void RegisterPackageManagerBindings();
}  // namespace Lumeko::Modules::Debug
