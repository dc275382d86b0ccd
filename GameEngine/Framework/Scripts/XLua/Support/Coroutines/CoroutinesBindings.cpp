// Script registration of the routine runner.
#include "GameEngine/Framework/Scripts/XLua/Support/Coroutines/CoroutinesBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/XLua/Support/Coroutines/CoroutineRunner.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Framework::XLuas {

// Gives scripts CoroutineRunner through its Instance property and YieldAndCallback alone; WaitFor
// returns a routine and stays with host code. The static flag makes concurrent callers wait for
// the first, and an exception leaves it unset for a retry.
void RegisterCoroutinesBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<CoroutineRunner>("Lumeko.Framework.XLuas.CoroutineRunner")
        .Base<Engine::ScriptBehaviour>()
        .StaticProperty("Instance", &CoroutineRunner::Instance)
        .Method("YieldAndCallback", &CoroutineRunner::YieldAndCallback);
  });
}

}  // namespace Lumeko::Framework::XLuas
