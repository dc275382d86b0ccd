// Host value types: copied into Lua on every crossing, with the fields and operators their bindings
// give them. Declare one with LUMEKO_LUA_VALUE_TYPE(T) in a header seen wherever T crosses; the engine's
// vectors, colours, rects, quaternions and bounds are declared here and bound in every environment
// under "Engine.<Name>".
#pragma once

#include <type_traits>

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

namespace Engine::Lua {
template <class T>
struct IsValueType : std::false_type {};
}  // namespace Engine::Lua

#define LUMEKO_LUA_VALUE_TYPE(T)                     \
  template <>                                        \
  struct Engine::Lua::IsValueType<T> : std::true_type {}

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

namespace Engine::Lua {
// Binds the value types above under "Engine.<Name>", the host type values as "System.Type" and host
// tasks as "Engine.Async.Task"; every LuaEnv calls it (once per process).
void RegisterCoreValueBindings();
}  // namespace Engine::Lua
