// Registration of the web request types for scripts.
#pragma once

namespace Engine::Net {
// Once per process.
void RegisterNetBindings();
}  // namespace Engine::Net
