// Registration of the grid mesh sprite, the drawing and the ripple for scripts.
#pragma once

namespace Lumeko::Modules::Effect {
// Once per process.
void RegisterEffectBindings();
}  // namespace Lumeko::Modules::Effect
