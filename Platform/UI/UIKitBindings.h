// Registration of the UI types added beside the first UI: canvas scalers, raw images, aspect-ratio
// fitters, input modules, touches, 3D colliders and physics casts.
#pragma once

namespace Engine {
// Once per process (registers the UI bindings first).
void RegisterUIKitBindings();
}  // namespace Engine
