// Registration of the video types scripts reach under CS.Engine.Video: players, clips and their modes.
#pragma once

namespace Engine::Video {
// Once per process (registers the asset and render bindings it builds on first).
void RegisterVideoBindings();
}  // namespace Engine::Video
