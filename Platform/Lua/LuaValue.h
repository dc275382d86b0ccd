// A host-held reference to any Lua value (the base of LuaTable and LuaFunction).
//
// Invariants:
//  - A handle pins its value in the registry of its environment until the handle dies.
//  - Every handle knows whether its environment is open; use after close logs an error and yields
//    empty results, never touches a closed state.
//  - Copy handles on the environment's thread; they may be destroyed on any thread (the release waits
//    for the environment's next Tick).
#pragma once

#include "Platform/Lua/detail/LuaValueDecl.h"
#include "Platform/Lua/detail/Stack.h"
