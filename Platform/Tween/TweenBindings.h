// Registration of the tween engine's types under CS.Engine.Tweening.
#pragma once

namespace Engine::Tweening {
// Once per process (registers the UI value types first).
void RegisterTweenBindings();
}  // namespace Engine::Tweening
