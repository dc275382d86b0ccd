// Registration of the touch receivers and the touch manager for scripts.
#pragma once

namespace Lumeko::Modules::Touch {
// Once per process.
void RegisterTouchBindings();
}  // namespace Lumeko::Modules::Touch
