#include "Platform/DebugConsole/OptionContainer.h"
#include "Platform/DebugConsole/OptionDefinition.h"

namespace Engine::DebugConsole {

LUMEKO_REFLECT(OptionContainer) { r.Name("Engine.DebugConsole.OptionContainer"); }
// Opaque to scripts: they only hold it.
LUMEKO_REFLECT(OptionDefinition) { r.Name("Engine.DebugConsole.OptionDefinition"); }

}  // namespace Engine::DebugConsole
