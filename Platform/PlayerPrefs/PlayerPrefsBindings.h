// Registration of the player-preferences store for scripts.
#pragma once

namespace Engine {
// Once per process.
void RegisterPlayerPrefsBindings();
}  // namespace Engine
