// Registration of the UI, event and sprite types scripts reach under CS.Engine.
#pragma once

#include "Platform/Lua/ValueTypes.h"
#include "Platform/UI/RectOffset.h"
#include "Platform/UI/Sprite.h"

LUMEKO_LUA_VALUE_TYPE(Engine::RectOffset);
LUMEKO_LUA_VALUE_TYPE(Engine::BoneWeight);

namespace Engine {
// Once per process (registers the core bindings first).
void RegisterUIBindings();
}  // namespace Engine
