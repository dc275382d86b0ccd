// Registration of the routine runner for scripts.
#pragma once

namespace Lumeko::Framework::XLuas {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterCoroutinesBindings();
}  // namespace Lumeko::Framework::XLuas
