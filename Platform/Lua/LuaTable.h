// A host-held reference to a Lua table: get and set by key with conversion, metatables, length.
#pragma once

#include "Platform/Lua/LuaTableDecl.h"
#include "Platform/Lua/Stack.h"
