// Registration of the runtime atlas and its components for scripts.
#pragma once

namespace Orbitex {
// Once per process.
void RegisterDynamicAtlasBindings();
}  // namespace Orbitex
