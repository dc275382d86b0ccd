#include "GameEngine/Framework/Scripts/XLua/Support/Coroutines/CoroutineRunner.h"

#include <stdexcept>

#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"

extern "C" {
#include <lua.h>
}

namespace Lumeko::Framework::XLuas {
namespace {

template <class W>
const W* AsWait(const Engine::Lua::LuaValue& v) {
  try {
    return v.As<const W*>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

Engine::Routine Run(Engine::Lua::LuaValue value, Engine::Lua::Delegate<void()> callback) {
  co_yield CoroutineRunner::WaitFor(std::move(value));
  if (!callback) throw std::invalid_argument("YieldAndCallback: no callback to call");
  callback();
}

}  // namespace

Engine::Routine CoroutineRunner::WaitFor(Engine::Lua::LuaValue value) {
  if (value.Type() == LUA_TTABLE) {
    auto table = value.As<Engine::Lua::LuaTable>();
    auto moveNext = table.Get<Engine::Lua::LuaValue>("MoveNext");
    if (moveNext.Type() == LUA_TFUNCTION) {
      auto step = moveNext.As<Engine::Lua::LuaFunction>();
      while (step.Call<bool>(table)) co_yield WaitFor(table.Get<Engine::Lua::LuaValue>("Current"));
      co_return;
    }
  }
  if (value.Type() == LUA_TUSERDATA) {
    if (auto* w = AsWait<Engine::WaitForSeconds>(value)) {
      co_yield *w;
      co_return;
    }
    if (auto* w = AsWait<Engine::WaitForSecondsRealtime>(value)) {
      co_yield *w;
      co_return;
    }
    if (AsWait<Engine::WaitForEndOfFrame>(value)) {
      co_yield Engine::WaitForEndOfFrame{};
      co_return;
    }
    if (AsWait<Engine::WaitForFixedUpdate>(value)) {
      co_yield Engine::WaitForFixedUpdate{};
      co_return;
    }
  }
  co_yield Engine::Wait::NextFrame;
}

void CoroutineRunner::YieldAndCallback(Engine::Lua::LuaValue value, Engine::Lua::Delegate<void()> callback) {
  StartCoroutine(Run(std::move(value), std::move(callback)));
}

}  // namespace Lumeko::Framework::XLuas
