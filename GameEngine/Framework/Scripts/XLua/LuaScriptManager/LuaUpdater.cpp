/*
 * Holds three script functions and runs them from the engine's frame callbacks. Restart fetches
 * them from an environment's globals, and a function assigned to a global later is not noticed
 * until the next Restart. OnDispose drops them and should run before that environment closes,
 * because held functions count as live callables. Exceptions end in LogFailure, so a script error
 * does not reach the engine loop.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaUpdater.h"

#include <string_view>

#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::XLuas {

namespace {

// prefix, the message with every ": " as a line break, a line break, the stack trace.
void LogFailure(const char* prefix, const std::exception& e) {
  std::string_view what = e.what();
  std::string message;
  message.reserve(what.size());
  for (std::size_t i = 0; i < what.size(); ++i) {
    // "a: b" becomes "a" and "b" on two lines, while "x:1" stays whole because no space follows
    // the colon.
    if (what[i] == ':' && i + 1 < what.size() && what[i + 1] == ' ') {
      message += '\n';
      // Skips the space too; the loop's own increment passes the colon.
      ++i;
    } else {
      message += what[i];
    }
  }
  std::string trace;
  // Other exceptions carry no script stack, so their trace stays empty.
  if (auto* le = dynamic_cast<const Engine::Lua::LuaException*>(&e)) trace = le->StackTrace();
  Engine::Debug::LogError(std::string(prefix) + message + "\n" + trace);
}

}  // namespace

void LuaUpdater::Restart(Engine::Lua::LuaEnv& env) {
  auto global = env.Global();
  luaUpdate = global.Get<Engine::Lua::LuaFunction>("Update");
  luaLateUpdate = global.Get<Engine::Lua::LuaFunction>("LateUpdate");
  luaFixedUpdate = global.Get<Engine::Lua::LuaFunction>("FixedUpdate");
}

void LuaUpdater::OnDispose() {
  luaUpdate = {};
  luaLateUpdate = {};
  luaFixedUpdate = {};
}

void LuaUpdater::Update() {
  // Covers a script that defines no such global.
  if (luaUpdate.IsNil()) return;
  try {
    luaUpdate.Call<void>(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
  } catch (const std::exception& e) {
    LogFailure("luaUpdate err : ", e);
  }
}

void LuaUpdater::LateUpdate() {
  if (luaLateUpdate.IsNil()) return;
  try {
    luaLateUpdate.Call<void>();
  } catch (const std::exception& e) {
    LogFailure("luaLateUpdate err : ", e);
  }
}

void LuaUpdater::FixedUpdate() {
  if (luaFixedUpdate.IsNil()) return;
  try {
    luaFixedUpdate.Call<void>(Engine::Time::fixedDeltaTime());
  } catch (const std::exception& e) {
    LogFailure("luaFixedUpdate err : ", e);
  }
}

}  // namespace Lumeko::Framework::XLuas
