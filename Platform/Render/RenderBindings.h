// Registration of the drawing types scripts reach under CS.Engine: cameras, materials, textures, render
// textures, renderers, meshes, blits, immediate-mode quads, image encoding, and the material of UI images
// and the camera of canvases.
#pragma once

namespace Engine::Render {
// Once per process (registers the UI and input bindings first).
void RegisterRenderBindings();
}  // namespace Engine::Render
