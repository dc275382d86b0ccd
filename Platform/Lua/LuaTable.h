// A host-held reference to a Lua table: get and set by key with conversion, metatables, length.
#pragma once

#include "Platform/Lua/detail/LuaTableDecl.h"
#include "Platform/Lua/detail/Stack.h"
