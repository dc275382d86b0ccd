// Registration of fonts and texts for scripts.
#pragma once

namespace Engine {
// Once per process (registers the UI bindings first).
void RegisterFontBindings();
}  // namespace Engine
