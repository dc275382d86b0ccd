// Registration of the UI and input types added beside the first UI: canvas scalers, raw images,
// aspect-ratio fitters, input modules, touches, keys, 3D colliders and physics casts.
#pragma once

#include "Platform/Core/Ray.h"
#include "Platform/Input/Physics.h"
#include "Platform/Input/Touch.h"
#include "Platform/Lua/ObjectBox.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Touch);
LUMEKO_LUA_VALUE_TYPE(Engine::Ray);
LUMEKO_LUA_VALUE_TYPE(Engine::RaycastHit);

namespace Engine {
// Once per process (registers the UI bindings first).
void RegisterUIKitBindings();
}  // namespace Engine
