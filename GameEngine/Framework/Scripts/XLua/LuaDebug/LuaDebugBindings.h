// Registration of the object lister for scripts.
#pragma once

namespace Lumeko::Framework::LuaDebug {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterLuaDebugBindings();
}  // namespace Lumeko::Framework::LuaDebug
