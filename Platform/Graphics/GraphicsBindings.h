// Registration of the skinning types scripts reach under CS.Engine: SkinnedMeshRenderer, Matrix4x4 (bind
// poses), the meshes' bone weights and bind poses, and the rest of BoneWeight's fields.
#pragma once

#include "Platform/Core/Matrix4x4.h"
#include "Platform/Lua/ValueTypes.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Matrix4x4);

namespace Engine {
// Once per process (registers the render bindings first, which bind meshes and renderers).
void RegisterGraphicsBindings();
}  // namespace Engine
