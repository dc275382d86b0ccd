#include "Player/DemoDoneWatcher.h"

#include <lua.hpp>

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Core/Application.h"

namespace Player {

using Lumeko::Framework::XLuas::XLuaManager;

void DemoDoneWatcher::Update() {
  if (!XLuaManager::HasInstance()) return;
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  lua_State* L = env && !env->IsDisposed() ? env->State() : nullptr;
  if (!L) return;
  int top = lua_gettop(L);
  bool done = false;
  if (lua_getglobal(L, "GameBase") == LUA_TTABLE && lua_getfield(L, -1, "IsDone") == LUA_TFUNCTION &&
      lua_pcall(L, 0, 1, 0) == LUA_OK)
    done = lua_toboolean(L, -1);
  lua_settop(L, top);
  if (done) Engine::Application::Quit();
}

}  // namespace Player
