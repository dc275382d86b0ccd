// Script enumerators as frame routines, and what a value a script yields waits on.
//
//   behaviour.StartCoroutine(Engine::Lua::RunEnumerator(table));   // a table with MoveNext and Current
//
// Each step calls `e:MoveNext()`; while it returns true the routine waits on `e.Current` (a function
// there is called as `e:Current()`), as WaitFor says. A Lua error ends the routine with a LuaException.
// Main thread only.
#pragma once

#include <functional>

#include "Platform/Core/Routine.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Lua/LuaValue.h"
#include "Platform/Lua/detail/TypeBinding.h"

namespace Engine::Lua {

// True while the routine must go on waiting on the host object.
using WaitCheck = std::function<bool(void* object)>;

// Makes yielded objects of the bound type `key` (or of types derived from it) wait while `keepWaiting`
// says so; how awaitable operations of higher layers become waits for scripts. The object must be
// bound (its own type or a bound base). A second call for the same key replaces the first.
void AddWaitType(const void* key, WaitCheck keepWaiting);
template <class T, class F>
void AddWaitType(F keepWaiting) {
  AddWaitType(TypeKey<T>(), [f = std::move(keepWaiting)](void* p) { return static_cast<bool>(f(*static_cast<T*>(p))); });
}

// A frame routine stepping a script enumerator to its end.
Routine RunEnumerator(LuaTable enumerator);

// The wait for one yielded value: a nested enumerator runs to its end; WaitForSeconds,
// WaitForSecondsRealtime, WaitForEndOfFrame and WaitForFixedUpdate wait as they say; a host task waits
// until it is done; objects of a wait type (AddWaitType) wait while their check holds; a destroyed
// object ends the wait; anything else, nil included, waits one frame.
Routine WaitFor(LuaValue value);

}  // namespace Engine::Lua
