/*
 * Polls the Lua global GameBase on each Update and quits the application once its IsDone function
 * returns true. A missing manager, a disposed environment, a missing table or function and a
 * LuaException all count as not done, so the next Update asks again.
 */
#include "Player/DemoDoneWatcher.h"

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Core/Application.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"

namespace Player {

using Lumeko::Framework::XLuas::XLuaManager;

void DemoDoneWatcher::Update() {
  if (!XLuaManager::HasInstance()) return;
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  if (!env || env->IsDisposed()) return;
  bool done = false;
  try {
    auto game = env->Global().Get<Engine::Lua::LuaTable>("GameBase");
    if (game.Type() == LUA_TTABLE) {
      auto isDone = game.Get<Engine::Lua::LuaFunction>("IsDone");
      if (isDone.Type() == LUA_TFUNCTION) done = isDone.Call<bool>();
    }
  } catch (const Engine::Lua::LuaException&) {
    // A script that cannot answer yet is not done.
  }
  if (done) Engine::Application::Quit();
}

}  // namespace Player
