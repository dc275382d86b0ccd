// Calls the script globals "Update", "LateUpdate" and "FixedUpdate" from the engine's frame callbacks.
//
// The three globals are read by Restart/OnInit; each call is guarded and logged with its prefix, and
// a failing function is called again next time.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Lua/LuaEnv.h"

namespace Lumeko::Framework::XLuas {

class LuaUpdater : public Engine::ScriptBehaviour {
 public:
  void Restart(Engine::Lua::LuaEnv& env);
  void OnInit(Engine::Lua::LuaEnv& env) { Restart(env); }
  void OnDispose();

  Engine::Lua::LuaFunction luaUpdate;       // (float, float)
  Engine::Lua::LuaFunction luaLateUpdate;   // ()
  Engine::Lua::LuaFunction luaFixedUpdate;  // (float)

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override { OnDispose(); }
};

}  // namespace Lumeko::Framework::XLuas
