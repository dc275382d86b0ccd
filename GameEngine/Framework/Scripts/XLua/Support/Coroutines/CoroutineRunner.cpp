#include "GameEngine/Framework/Scripts/XLua/Support/Coroutines/CoroutineRunner.h"

#include <stdexcept>

#include "Platform/Lua/ScriptRoutine.h"

namespace Lumeko::Framework::XLuas {
namespace {

Engine::Routine Run(Engine::Lua::LuaValue value, Engine::Delegate<void()> callback) {
  co_yield CoroutineRunner::WaitFor(std::move(value));
  if (!callback) throw std::invalid_argument("YieldAndCallback: no callback to call");
  callback();
}

}  // namespace

// The binding layer's wait serves scripts everywhere: enumerators, the wait objects, tasks, wait types.
Engine::Routine CoroutineRunner::WaitFor(Engine::Lua::LuaValue value) { return Engine::Lua::WaitFor(std::move(value)); }

void CoroutineRunner::YieldAndCallback(Engine::Lua::LuaValue value, Engine::Delegate<void()> callback) {
  StartCoroutine(Run(std::move(value), std::move(callback)));
}

}  // namespace Lumeko::Framework::XLuas
