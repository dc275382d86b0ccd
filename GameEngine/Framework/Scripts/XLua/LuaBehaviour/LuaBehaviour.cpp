#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"

#include <string_view>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "Platform/Core/Color.h"
#include "Platform/Core/Component.h"
#include "Platform/Lua/CoreValueTypes.h"

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Framework/Scripts/XLua/Support/LuaString.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "Platform/Core/Transform.h"

extern "C" {
#include <lua.h>
}

namespace Lumeko::Framework::XLuas {

namespace {

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n\v\f";
  auto b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// The file name without its extension, as scripts see "name".
std::string Stem(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  auto dot = path.rfind('.');
  if (dot != std::string_view::npos && dot != 0) path = path.substr(0, dot);
  return std::string(path);
}

// A single value as the binding layer passes host values; typed kinds go straight from their text.
void SetSingle(Engine::Lua::LuaTable& env, std::string_view key, const Variable& v) {
  switch (v.variableType) {
    case VariableType::Boolean: env.Set(key, DataConverter::ToBoolean(v.dataValue)); break;
    case VariableType::Integer: env.Set(key, DataConverter::ToInt32(v.dataValue)); break;
    case VariableType::Float: env.Set(key, DataConverter::ToSingle(v.dataValue)); break;
    case VariableType::String: env.Set(key, DataConverter::ToString(v.dataValue)); break;
    case VariableType::Color: env.Set(key, DataConverter::ToColor(v.dataValue)); break;
    case VariableType::Vector2: env.Set(key, DataConverter::ToVector2(v.dataValue)); break;
    case VariableType::Vector3: env.Set(key, DataConverter::ToVector3(v.dataValue)); break;
    case VariableType::Vector4: env.Set(key, DataConverter::ToVector4(v.dataValue)); break;
    default: env.Set(key, v.GetValue()); break;  // objects, asset references; refuses unknown kinds
  }
}

// A list value as a host array of its kind's element type.
void SetList(Engine::Lua::LuaTable& env, const std::string& key, const LKVariables& list) {
  Engine::Reflection::Value v = list.GetValue();
  auto put = [&]<class T>(std::type_identity<T>) { env.Set(key, v.Get<std::vector<T>>()); };
  switch (list.variableType) {
    case VariableType::Object: put(std::type_identity<Engine::Object*>{}); break;
    case VariableType::GameObject: put(std::type_identity<Engine::GameObject*>{}); break;
    case VariableType::Component: put(std::type_identity<Engine::Component*>{}); break;
    case VariableType::Boolean: put(std::type_identity<bool>{}); break;
    case VariableType::Integer: put(std::type_identity<std::int32_t>{}); break;
    case VariableType::Float: put(std::type_identity<float>{}); break;
    case VariableType::String: put(std::type_identity<std::string>{}); break;
    case VariableType::Color: put(std::type_identity<Engine::Color>{}); break;
    case VariableType::Vector2: put(std::type_identity<Engine::Vector2>{}); break;
    case VariableType::Vector3: put(std::type_identity<Engine::Vector3>{}); break;
    case VariableType::Vector4: put(std::type_identity<Engine::Vector4>{}); break;
    default: break;  // GetValue has refused the kind already
  }
}

}  // namespace

void LuaBehaviour::Initialize() {
  if (!script) return;
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  if (!env) throw std::logic_error("There is no Lua environment to initialise " + script->Filename());

  {
    // Built on the stack: no script has seen the new table yet and its metatable has only __index,
    // so these stores cannot raise a Lua error.
    lua_State* L = env->State();
    const int top = lua_gettop(L);
    lua_createtable(L, 0, 8);
    lua_createtable(L, 0, 1);
    lua_pushglobaltable(L);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    auto field = [&](const char* key, auto&& value) {
      Engine::Lua::PushValue(L, value);
      lua_setfield(L, top + 1, key);
    };
    field("gameObject", gameObject());
    field("transform", transform());
    field("monoBehaviour", this);
    field("name", Stem(script->Filename()));
    field("path", script->Filename());
    scriptEnv = Engine::Lua::LuaTable::FromStack(L, top + 1);
    lua_settop(L, top);
  }

  std::string chunk;
  if (script->Type() == ScriptReferenceType::Filename) {
    // Lua 5.4's require also returns the loader's data; only the module counts.
    chunk = "return (require(" + LuaQuoted(script->Filename()) + "))";
  } else {
    chunk = script->Text() ? script->Text()->text() : std::string();
  }
  auto results = env->DoString(chunk, script->Path(), scriptEnv);
  if (results.size() != 1 || results[0].Type() != LUA_TTABLE) throw std::runtime_error("error" + script->Filename());
  metatable = results[0].As<Engine::Lua::LuaTable>();

  if (variables && variables->variables) {
    for (const auto& v : *variables->variables) {
      std::string_view key = Trim(v.name);
      if (!key.empty()) SetSingle(scriptEnv, key, v);
    }
  }
  if (lkVariableses && lkVariableses->lKVariableses) {
    for (const auto& v : *lkVariableses->lKVariableses) {
      std::string_view key = Trim(v.name);
      if (!key.empty()) SetList(scriptEnv, std::string(key), v);
    }
  }

  auto newWith = metatable.Get<Engine::Lua::LuaFunction>("newWith");
  if (newWith.IsNil()) throw std::runtime_error("Object reference not set to an instance of an object. (newWith)");
  newWith.Call<void>(metatable, scriptEnv);

  hander = scriptEnv;
  onAwake = metatable.Get<Engine::Lua::LuaFunction>("awake");
  onEnable = metatable.Get<Engine::Lua::LuaFunction>("onEnable");
  onDisable = metatable.Get<Engine::Lua::LuaFunction>("onDisable");
  onStart = metatable.Get<Engine::Lua::LuaFunction>("start");
  onDestroy = metatable.Get<Engine::Lua::LuaFunction>("onDestroy");
}

void LuaBehaviour::ReSetLua(const std::string& path) {
  if (!script) script = std::make_shared<ScriptReference>();
  if (!path.empty()) script->SetFilename(path);
  const bool active = gameObject()->activeInHierarchy();
  if (!metatable.IsNil()) {
    if (active) OnDisabled();
    OnDestroyed();
  }
  isAwake = false;
  isStar = false;
  OnCreated();
  if (active) {
    OnEnabled();
    OnStarted();
  } else {
    isEnableStar = true;
  }
}

}  // namespace Lumeko::Framework::XLuas
