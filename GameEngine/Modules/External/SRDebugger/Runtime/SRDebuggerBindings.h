// Registration of the debug console's script facade.
#pragma once

namespace Lumeko::Modules::SRDebugger {
// Once per process.
void RegisterSRDebuggerBindings();
}  // namespace Lumeko::Modules::SRDebugger
