// The engine value types that cross into Lua as copies, and the registration of their bindings.
#pragma once

#include "Platform/Core/Bounds.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Color32.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector2Int.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector3Int.h"
#include "Platform/Core/Vector4.h"
#include "Platform/Lua/ObjectBox.h"

namespace Engine::Lua {
struct HostType;
}

LUMEKO_LUA_VALUE_TYPE(Engine::Vector2);
LUMEKO_LUA_VALUE_TYPE(Engine::Vector3);
LUMEKO_LUA_VALUE_TYPE(Engine::Vector4);
LUMEKO_LUA_VALUE_TYPE(Engine::Vector2Int);
LUMEKO_LUA_VALUE_TYPE(Engine::Vector3Int);
LUMEKO_LUA_VALUE_TYPE(Engine::Quaternion);
LUMEKO_LUA_VALUE_TYPE(Engine::Color);
LUMEKO_LUA_VALUE_TYPE(Engine::Color32);
LUMEKO_LUA_VALUE_TYPE(Engine::Rect);
LUMEKO_LUA_VALUE_TYPE(Engine::Bounds);
LUMEKO_LUA_VALUE_TYPE(Engine::Lua::HostType);

namespace Engine::Lua {
// Binds the value types above under "Engine.<Name>" and the host type values as "System.Type";
// every LuaEnv calls it (once per process).
void RegisterCoreValueBindings();
}  // namespace Engine::Lua
