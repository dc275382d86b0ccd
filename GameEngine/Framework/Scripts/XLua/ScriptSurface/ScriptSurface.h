// The script-visible surface of the engine and of the system's own types: every module that registers
// script bindings, registered once, in order.
#pragma once

namespace Lumeko::Framework::XLuas {
// Call once at start-up, before scripts reach the types; later calls do nothing.
void RegisterScriptSurface();
}  // namespace Lumeko::Framework::XLuas
