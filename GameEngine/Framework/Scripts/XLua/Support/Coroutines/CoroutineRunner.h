// Runs "wait for this, then call that" for scripts: a routine, a wait object or one frame.
#pragma once

#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Lua/LuaValue.h"

namespace Lumeko::Framework::XLuas {

class CoroutineRunner : public Base::Singleton::MonoSingleton<CoroutineRunner> {
 public:
  // A script enumerator (a table with MoveNext and Current) runs as a nested routine; a wait object
  // waits as it says; anything else, nil included, waits one frame. Then `callback` runs; an empty
  // callback fails at that point, after the wait.
  void YieldAndCallback(Engine::Lua::LuaValue value, Engine::Delegate<void()> callback);
  // The same wait as a routine, for host code.
  static Engine::Routine WaitFor(Engine::Lua::LuaValue value);
};

}  // namespace Lumeko::Framework::XLuas
