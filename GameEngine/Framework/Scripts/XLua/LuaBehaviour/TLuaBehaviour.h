// Base of scripted components: forwards the engine lifecycle to the class table's functions, each
// passed `hander`. No call is guarded: a script error reaches the engine's callback guard, and the
// step's flag ("awake", "start") stays unset.
#pragma once

#include <string>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ILuaExtendable.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"

namespace Lumeko::Framework::XLuas {

// Each engine callback goes through a virtual step that derived classes or ReSetLua can also call
// directly. OnCreated runs Initialize, which is expected to fill the function fields and `hander`,
// before the first script call. A nil function skips its script call but not the step's
// bookkeeping.
template <class T>
class TLuaBehaviour : public Engine::ScriptBehaviour, public ILuaExtendable {
 public:
  Engine::Lua::LuaFunction onAwake;
  Engine::Lua::LuaFunction onEnable;
  Engine::Lua::LuaFunction onDisable;
  Engine::Lua::LuaFunction onStart;
  Engine::Lua::LuaFunction onDestroy;
  Engine::Lua::LuaTable scriptEnv;
  Engine::Lua::LuaTable metatable;
  T hander{};
  bool isAwake = false;
  bool isStar = false;
  // Holds a start that is still owed: ReSetLua sets it when the object is inactive, and the next
  // OnEnabled pays it.
  bool isEnableStar = false;

  virtual Engine::Lua::LuaTable ScriptEnv() const { return scriptEnv; }
  virtual void SetScriptEnv(Engine::Lua::LuaTable env) { scriptEnv = std::move(env); }
  Engine::Lua::LuaTable GetLuaTable() const override { return scriptEnv; }
  void Initialize() override {}
  std::string GetLuaPath() const override { return {}; }
  virtual std::string GetFileName() const { return {}; }
  virtual void ReSetLua(const std::string& /*path*/) {}

 protected:
  virtual void OnCreated() {
    if (isAwake) return;
    Initialize();
    if (!onAwake.IsNil()) onAwake.Call<void>(hander);
    // Set last, so if Initialize or the script throws, a later OnCreated runs both again.
    isAwake = true;
  }
  virtual void OnEnabled() {
    if (!onEnable.IsNil()) onEnable.Call<void>(hander);
    // After a reset the engine may already have delivered its Start, so the owed one runs here;
    // should Start still arrive, isStar stops a second call.
    if (isEnableStar) OnStarted();
    isEnableStar = false;
  }
  virtual void OnStarted() {
    if (isStar) return;
    if (!onStart.IsNil()) onStart.Call<void>(hander);
    isStar = true;
  }
  virtual void OnDisabled() {
    if (!onDisable.IsNil()) onDisable.Call<void>(hander);
  }
  virtual void OnDestroyed() {
    if (!onDestroy.IsNil()) onDestroy.Call<void>(hander);
    // Cleared only after the script's handler has run, since that handler may still use the
    // environment.
    onAwake = onEnable = onDisable = onStart = onDestroy = {};
    metatable = {};
    scriptEnv = {};
  }

  void Awake() override { OnCreated(); }
  void OnEnable() override { OnEnabled(); }
  void Start() override { OnStarted(); }
  void OnDisable() override { OnDisabled(); }
  void OnDestroy() override { OnDestroyed(); }
};

}  // namespace Lumeko::Framework::XLuas
