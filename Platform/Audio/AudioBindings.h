// Registration of the audio types scripts reach under CS.Engine: clips, sources, mixers and groups.
#pragma once

namespace Engine {
// Once per process (registers the core bindings first).
void RegisterAudioBindings();
}  // namespace Engine
