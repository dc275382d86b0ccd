// Registration of the pointer, touch and key input, collider, collision, ray and physics types scripts
// reach under CS.Engine.
#pragma once

#include "Platform/Core/CoreBindings.h"
#include "Platform/Input/Physics.h"
#include "Platform/Input/Physics2D.h"
#include "Platform/Input/Touch.h"
#include "Platform/Lua/ValueTypes.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Touch);
LUMEKO_LUA_VALUE_TYPE(Engine::RaycastHit);
LUMEKO_LUA_VALUE_TYPE(Engine::RaycastHit2D);

namespace Engine {
// Once per process (registers the core bindings first).
void RegisterInputBindings();
}  // namespace Engine
