// Registration of the automation bridge for scripts.
#pragma once

namespace Lumeko::Modules {
// Once per process.
void RegisterAirTestBindings();
}  // namespace Lumeko::Modules
