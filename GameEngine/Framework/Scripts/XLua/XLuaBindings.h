// Registration of the Lua runtime's own types (environment manager, scripted components, per-object script data).
#pragma once

namespace Lumeko::Framework::XLuas {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterXLuaBindings();
}  // namespace Lumeko::Framework::XLuas
