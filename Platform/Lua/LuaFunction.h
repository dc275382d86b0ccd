// A host-held reference to a Lua function: calls with typed results, and callables made from it.
//
// Invariants:
//  - Every live LuaFunction counts as a host-held script function of its environment (strict dispose).
//  - Call runs under a protected call with a traceback handler: a Lua error becomes a LuaException
//    with the Lua message and stack trace.
//  - Calls are made on the environment's thread; from another thread Call throws LuaException.
#pragma once

#include "Platform/Lua/detail/LuaFunctionDecl.h"
#include "Platform/Lua/detail/Stack.h"
