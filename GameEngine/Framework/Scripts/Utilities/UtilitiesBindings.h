// Registration of the script utilities.
#pragma once

namespace Lumeko::Framework::Utilities {
// Once per process.
void RegisterUtilitiesBindings();
}  // namespace Lumeko::Framework::Utilities
