// Registration of the catalog system's types scripts reach (merge modes, operation handles).
#pragma once

namespace Engine::Addressables {
// Once per process (registers the asset types first).
void RegisterAddressablesBindings();
}  // namespace Engine::Addressables
