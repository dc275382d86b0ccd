// Scene-document factories of the animation labels and the floating-label test button.
#pragma once

namespace Lumeko::Others {
// Once per process.
void RegisterDebugLabelsComponents();
}  // namespace Lumeko::Others
