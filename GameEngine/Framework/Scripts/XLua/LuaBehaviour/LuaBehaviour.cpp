#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"

#include <string_view>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "Platform/Core/Color.h"
#include "Platform/Core/Component.h"
#include "Platform/Lua/ValueTypes.h"

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Framework/Scripts/XLua/Support/LuaString.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "Platform/Core/Transform.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Reflection/Reflect.h"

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

// Stores into a component's environment. With no __newindex on its metatable (the script may have set
// one) a store is a plain store: it cannot raise, so it needs no protected call.
class EnvWriter {
 public:
  EnvWriter(lua_State* L, Engine::Lua::LuaTable& env) : L_(L), env_(env) {
    env_.Push(L_);
    if (lua_getmetatable(L_, -1)) {
      lua_pushliteral(L_, "__newindex");
      plain_ = lua_rawget(L_, -2) == LUA_TNIL;  // raw, as Lua itself looks metamethods up
      lua_pop(L_, 2);
    } else {
      plain_ = lua_type(L_, -1) == LUA_TTABLE;
    }
    lua_pop(L_, 1);
  }
  template <class V>
  void Set(std::string_view key, const V& value) {
    if (!plain_) return env_.Set(key, value);
    env_.Push(L_);
    lua_pushlstring(L_, key.data(), key.size());
    Engine::Lua::PushValue(L_, value);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
  }

 private:
  lua_State* L_;
  Engine::Lua::LuaTable& env_;
  bool plain_ = false;
};

// A single value as the binding layer passes host values; typed kinds go straight from their text.
void SetSingle(EnvWriter& env, std::string_view key, const Variable& v) {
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
void SetList(EnvWriter& env, std::string_view key, const LKVariables& list) {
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

int GetFieldsHelper(lua_State* L) {
  const int n = lua_gettop(L);
  for (int i = 2; i <= n; ++i) {
    lua_pushvalue(L, i);
    lua_gettable(L, 1);
  }
  return n - 1;
}

// cls[name] for each name, left on the stack from `first` on, as LuaTable::Get reads them. A class table
// without a metatable is read raw (nothing can raise); one with a metatable in one protected call.
template <std::size_t N>
void PushFields(lua_State* L, const Engine::Lua::LuaTable& cls, const char* const (&names)[N]) {
  cls.Push(L);
  const int t = lua_gettop(L);
  if (lua_type(L, t) == LUA_TTABLE && !lua_getmetatable(L, t)) {
    for (const char* name : names) lua_getfield(L, t, name);
    lua_remove(L, t);
    return;
  }
  lua_settop(L, t - 1);
  Engine::Lua::detail::CallFrame frame = Engine::Lua::detail::CallBase(L);
  lua_pushcfunction(L, &GetFieldsHelper);
  cls.Push(L);
  for (const char* name : names) lua_pushstring(L, name);
  Engine::Lua::detail::ProtectedCall(L, frame, static_cast<int>(N) + 1, static_cast<int>(N));
  if (frame.handler != 1) lua_remove(L, frame.handler);  // a handler of its own sits below the results
}

}  // namespace

void LuaBehaviour::Initialize() {
  if (!script) return;
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  lua_State* L = env ? env->State() : nullptr;
  if (!L) throw std::logic_error("There is no Lua environment to initialise " + script->Filename());

  {
    // Built on the stack: no script has seen the new table yet and its metatable has only __index,
    // so these stores cannot raise a Lua error.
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

  std::vector<Engine::Lua::LuaValue> results;
  if (script->Type() == ScriptReferenceType::Filename) {
    // Lua 5.4's require also returns the loader's data; only the module counts.
    results = env->DoCachedString("return (require(" + LuaQuoted(script->Filename()) + "))", script->Path(), scriptEnv);
  } else {
    std::string_view text = script->Text() ? std::string_view(script->Text()->text()) : std::string_view();
    results = env->DoCachedString(text, script->Path(), scriptEnv);
  }
  if (results.size() != 1 || results[0].Type() != LUA_TTABLE) throw std::runtime_error("error" + script->Filename());
  metatable = Engine::Lua::LuaTable::Take(std::move(results[0]));

  EnvWriter writer(L, scriptEnv);
  if (variables && variables->variables) {
    for (const auto& v : *variables->variables) {
      std::string_view key = Trim(v.name);
      if (!key.empty()) SetSingle(writer, key, v);
    }
  }
  if (lkVariableses && lkVariableses->lKVariableses) {
    for (const auto& v : *lkVariableses->lKVariableses) {
      std::string_view key = Trim(v.name);
      if (!key.empty()) SetList(writer, key, v);
    }
  }

  using Engine::Lua::LuaFunction;
  using Engine::Lua::detail::Convert;
  {
    Engine::Lua::StackTopGuard restore{L, lua_gettop(L)};
    static const char* const kNew[] = {"newWith"};
    PushFields(L, metatable, kNew);
    auto newWith = Convert<LuaFunction>(L, -1);
    if (newWith.IsNil()) throw std::runtime_error("Object reference not set to an instance of an object. (newWith)");
    lua_settop(L, restore.top);
    newWith.Call<void>(metatable, scriptEnv);
  }

  hander = scriptEnv;
  Engine::Lua::StackTopGuard restore{L, lua_gettop(L)};
  static const char* const kSteps[] = {"awake", "onEnable", "onDisable", "start", "onDestroy"};
  PushFields(L, metatable, kSteps);
  const int first = restore.top + 1;
  onAwake = Convert<LuaFunction>(L, first);
  onEnable = Convert<LuaFunction>(L, first + 1);
  onDisable = Convert<LuaFunction>(L, first + 2);
  onStart = Convert<LuaFunction>(L, first + 3);
  onDestroy = Convert<LuaFunction>(L, first + 4);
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

LUMEKO_REFLECT(LuaBehaviour) {
  r.Name("Lumeko.Framework.XLuas.Views.LuaBehaviour").Base<Engine::ScriptBehaviour>();
  Engine::ComponentConstructor(r);
  r.Field("script", &LuaBehaviour::script);
  r.Field("variables", &LuaBehaviour::variables);
  r.Field("lkVariableses", &LuaBehaviour::lkVariableses);
}

void RegisterLuaBehaviourTypes() {
  static const bool once = Engine::Reflection::Registry::AddModule(
      "Lumeko.Framework.XLuas.Views", [] { return std::vector{Engine::Reflection::TypeOf<LuaBehaviour>()}; });
  (void)once;
}

}  // namespace Lumeko::Framework::XLuas
