// Scene-document factories of the frame-rate overlay's components, for its template.
#pragma once

namespace Lumeko::Others {
// Once per process.
void RegisterDebugInfoComponents();
}  // namespace Lumeko::Others
