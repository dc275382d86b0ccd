// Registration of the host services facade (NativeProtocol) for scripts.
#pragma once

namespace Lumeko::Modules::Native {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterNativeProtocolBindings();
}  // namespace Lumeko::Modules::Native
