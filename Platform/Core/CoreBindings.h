// Registration of the scene-object types scripts reach under CS.Engine (objects, components,
// transforms, time, screen, log, application, routine waits, layer masks, math, planes and rays, engine
// operations, routines started by scripts).
#pragma once

#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Plane.h"
#include "Platform/Core/Ray.h"
#include "Platform/Core/Routine.h"
#include "Platform/Lua/ValueTypes.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Ray);
LUMEKO_LUA_VALUE_TYPE(Engine::Ray2D);
LUMEKO_LUA_VALUE_TYPE(Engine::Plane);
LUMEKO_LUA_VALUE_TYPE(Engine::LayerMask);
LUMEKO_LUA_VALUE_TYPE(Engine::RoutineHandle);

namespace Engine {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterCoreBindings();
}  // namespace Engine
