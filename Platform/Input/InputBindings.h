// Registration of the pointer input, collider and collision types scripts reach under CS.Engine.
#pragma once

namespace Engine {
// Once per process (registers the core bindings first).
void RegisterInputBindings();
}  // namespace Engine
