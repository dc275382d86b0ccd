// Registration of the layout types and the rect-transform utility for scripts.
#pragma once

namespace Engine::UI {
// Once per process (registers the UI and font bindings first).
void RegisterLayoutBindings();
}  // namespace Engine::UI
