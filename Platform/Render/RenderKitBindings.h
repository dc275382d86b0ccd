// Registration of the drawing types added beside the first renderer: cameras' projection and targets,
// renderers, meshes, render textures, blits, immediate-mode quads, image encoding.
#pragma once

namespace Engine::Render {
// Once per process (registers the render bindings first).
void RegisterRenderKitBindings();
}  // namespace Engine::Render
