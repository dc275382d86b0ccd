// Registration of the script tools for scripts.
#pragma once

namespace Lumeko::Framework::Tools {
// Once per process.
void RegisterToolsBindings();
}  // namespace Lumeko::Framework::Tools
