// Members scripts use on the drawing types added with cameras, render textures and meshes.
#include "Platform/Render/RenderKitBindings.h"

namespace Engine::Render {
void RegisterRenderKitBindings() {}
}  // namespace Engine::Render
