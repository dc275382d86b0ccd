// Registration of the tracked asset manager, the per-frame loading service and its loaders for scripts.
#pragma once

namespace Lumeko::Modules::Addressable {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterAddressableBindings();
}  // namespace Lumeko::Modules::Addressable
