// Registration of the asset types scripts reach under CS.Engine.
#pragma once

namespace Engine::Assets {
// Once per process (registers the core bindings first).
void RegisterAssetsBindings();
}  // namespace Engine::Assets
