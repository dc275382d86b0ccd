// Registration of the animator helpers for scripts.
#pragma once

namespace Lumeko::Modules::Animators {
// Once per process.
void RegisterAnimatorsBindings();
}  // namespace Lumeko::Modules::Animators
