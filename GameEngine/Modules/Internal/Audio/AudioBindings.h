// Registration of the audio manager and its players for scripts.
#pragma once

namespace Lumeko::Modules::Audio {
// Once per process, after the asset access bindings.
void RegisterAudioBindings();
}  // namespace Lumeko::Modules::Audio
