// Internal: the per-environment side of host types (the CS root, type tables, metatables, identity cache).
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Lua/detail/EnvCore.h"
#include "Platform/Lua/detail/TypeBinding.h"

struct lua_State;

namespace Engine::Lua::detail {

// Creates `CS`, `typeof` and the identity cache in a new state.
void InstallHostTypes(lua_State* L, EnvCore& core);
// Pushes the metatable of the type's instances (built on first use).
void PushMetatable(lua_State* L, const TypeBinding* type);
// Pushes the type table scripts see as CS.<fullName> (built on first use).
void PushTypeTable(lua_State* L, const TypeBinding* type);
// Pushes a new box for a class object that is not in the identity cache, and caches it: an engine object
// (`engine`) by its instance id, keeping `owner` when it came with one; else shared with `owner` or borrowed.
void PushNewObject(lua_State* L, const TypeBinding* type, void* ptr, const void* identity, std::uint64_t id, bool engine,
                   std::shared_ptr<void> owner);

}  // namespace Engine::Lua::detail
