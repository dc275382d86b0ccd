// Scripted components against the plain Lua C API: 1,000 components, each with four inspector values,
// created, initialised and started, each with a fresh closure of the script; median of 7 runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/ClassBinder.h"

namespace {

using namespace Lumeko::Framework::XLuas;

constexpr int kComponents = 1000;
constexpr int kRuns = 7;

// newWith reads speed and start reads label and on, so the values must be in env before either
// runs; with "w" and true, started becomes "wtrue". tostring is a global, so env must also lead to
// the globals.
const char* const kChunk =
    "local C = {} "
    "function C.newWith(cls, env) env.ready = env.speed end "
    "function C.start(env) env.started = env.label .. tostring(env.on) end "
    "return C";

double Seconds(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // The middle element for an odd count such as kRuns: v[3] of 7.
  return v[v.size() / 2];
}

// The data is text from DataConverter::GetString, and kind has to name the type that was
// converted.
Variable Value(const char* name, VariableType kind, std::string data) {
  Variable v;
  v.name = name;
  v.variableType = kind;
  v.dataValue = std::move(data);
  return v;
}

double Ours(Engine::PlayerLoop& loop, const std::shared_ptr<Engine::Assets::TextAsset>& text) {
  // Converted to text once, outside the clock; the timed loop only hands the finished values to
  // each component.
  const std::vector<Variable> values = {
      Value("speed", VariableType::Integer, DataConverter::GetString(std::int32_t{3})),
      Value("scale", VariableType::Float, DataConverter::GetString(1.5f)),
      Value("on", VariableType::Boolean, DataConverter::GetString(true)),
      Value("label", VariableType::String, DataConverter::GetString(std::string("w"))),
  };
  std::vector<Engine::GameObject*> objects;
  objects.reserve(kComponents);
  double t = Seconds([&] {
    for (int i = 0; i < kComponents; ++i) {
      auto& go = Engine::GameObject::Create("c");
      // Inactive while the component is added, so script and variables are already set when
      // SetActive(true) brings it to life.
      go.SetActive(false);
      auto& c = go.AddComponent<LuaBehaviour>();
      c.script = std::make_shared<ScriptReference>(text, "@Widget");
      c.variables = VariableArray(values);
      go.SetActive(true);  // created and enabled
      objects.push_back(&go);
    }
    loop.RunFrame(1.0 / 60);  // started
  });
  // Teardown and the Lua collection come after the clock has stopped, so they are not in the
  // figure and the next run does not inherit this one's objects.
  for (auto* go : objects) Engine::Object::Destroy(go);
  loop.RunFrame(1.0 / 60);
  XLuaManager::Instance()->LuaEnvInstance()->DoString("collectgarbage()");
  return t;
}

// The engine's share: the same objects with a component that runs no script.
class Plain : public Engine::ScriptBehaviour {};

// Follows the steps of Ours without script or variables. The result is printed for comparison and
// is not subtracted from the ratio.
double EngineOnly(Engine::PlayerLoop& loop) {
  std::vector<Engine::GameObject*> objects;
  objects.reserve(kComponents);
  double t = Seconds([&] {
    for (int i = 0; i < kComponents; ++i) {
      auto& go = Engine::GameObject::Create("c");
      go.SetActive(false);
      go.AddComponent<Plain>();
      go.SetActive(true);
      objects.push_back(&go);
    }
    loop.RunFrame(1.0 / 60);
  });
  for (auto* go : objects) Engine::Object::Destroy(go);
  loop.RunFrame(1.0 / 60);
  return t;
}

// The peer's fastest plain way to a fresh closure per component: the chunk compiled and dumped once,
// then loaded as binary (no parsing) for each component, as a cache of compiled chunks would.
std::string DumpChunk(lua_State* L) {
  std::string out;
  // A chunk that fails to compile gives an empty string, which main treats as fatal.
  if (luaL_loadbuffer(L, kChunk, std::char_traits<char>::length(kChunk), "@Widget") != LUA_OK) return out;
  // lua_dump hands over the binary in pieces, so the writer appends; returning 0 tells it to go
  // on. The last argument, 0, keeps the debug information. The function stays on the stack and is
  // popped afterwards.
  lua_dump(
      L,
      [](lua_State*, const void* p, std::size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &out, 0);
  lua_pop(L, 1);
  return out;
}

double Peer(lua_State* L, const std::string& binary) {
  std::vector<int> refs;
  refs.reserve(3 * kComponents);
  double t = Seconds([&] {
    for (int i = 0; i < kComponents; ++i) {
      lua_newtable(L);  // env
      // An absolute index, since the pushes below would shift a relative one.
      int env = lua_gettop(L);
      // A metatable per component whose __index is the globals table: reads of missing names such
      // as tostring fall through, while writes stay in env.
      lua_newtable(L);
      lua_pushglobaltable(L);
      lua_setfield(L, -2, "__index");
      lua_setmetatable(L, env);
      // The object, its transform and the component as userdata of their own type.
      for (const char* field : {"gameObject", "transform", "monoBehaviour"}) {
        *static_cast<void**>(lua_newuserdatauv(L, sizeof(void*), 0)) = &refs;
        // Looks the metatable up by name in the registry, so main has to register "Bench.Object"
        // before the first call.
        luaL_setmetatable(L, "Bench.Object");
        lua_setfield(L, env, field);
      }
      lua_pushstring(L, "Widget");
      lua_setfield(L, env, "name");
      lua_pushstring(L, "Widget");
      lua_setfield(L, env, "path");
      // Mode "b" accepts binary chunks only. Each load makes a new closure with its own upvalue,
      // so components share no script state.
      if (luaL_loadbufferx(L, binary.data(), binary.size(), "@Widget", "b") != LUA_OK) return;
      lua_pushvalue(L, env);
      // The first upvalue of a loaded chunk is _ENV. Replacing it before the call makes the chunk,
      // and the functions it defines, resolve globals through this component's env.
      lua_setupvalue(L, -2, 1);
      if (lua_pcall(L, 0, 1, 0) != LUA_OK || !lua_istable(L, -1)) return;
      int cls = lua_gettop(L);
      // The same four values as in Ours, set before newWith because it reads speed.
      lua_pushinteger(L, 3);
      lua_setfield(L, env, "speed");
      lua_pushnumber(L, 1.5);
      lua_setfield(L, env, "scale");
      lua_pushboolean(L, 1);
      lua_setfield(L, env, "on");
      lua_pushstring(L, "w");
      lua_setfield(L, env, "label");
      lua_getfield(L, cls, "newWith");
      lua_pushvalue(L, cls);
      lua_pushvalue(L, env);
      if (lua_pcall(L, 2, 0, 0) != LUA_OK) return;
      // The chunk defines none of these, so each lookup pushes nil, which is popped; only the cost
      // of looking for the hooks is counted.
      for (const char* f : {"awake", "onEnable", "onDisable", "onDestroy"}) {
        lua_getfield(L, cls, f);
        lua_pop(L, 1);
      }
      lua_getfield(L, cls, "start");
      lua_pushvalue(L, env);
      if (lua_pcall(L, 1, 0, 0) != LUA_OK) return;
      // luaL_ref pops the value and keeps it in the registry, so env and the class table stay
      // alive until the clock has stopped, as a live component's would.
      lua_pushvalue(L, env);
      refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
      lua_pushvalue(L, cls);
      refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
      // Drops env and everything pushed above it, so each component starts at the same stack
      // height and the stack does not grow over 1,000 rounds.
      lua_settop(L, env - 1);
    }
  });
  // Releasing the references and the full collection are untimed, so the next run starts without
  // this one's garbage.
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
  lua_gc(L, LUA_GCCOLLECT);
  return t;
}

}  // namespace

int main() {
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});  // the bench has no boot modules
  // Each base is bound before the classes that name it.
  Engine::Lua::Bind<Engine::Object>("Engine.Object");
  Engine::Lua::Bind<Engine::GameObject>("Engine.GameObject").Base<Engine::Object>();
  Engine::Lua::Bind<Engine::Component>("Engine.Component").Base<Engine::Object>();
  Engine::Lua::Bind<Engine::Transform>("Engine.Transform").Base<Engine::Component>();
  Engine::Lua::Bind<LuaBehaviour>("Lumeko.Framework.XLuas.LuaBehaviour").Base<Engine::Component>();

  Engine::PlayerLoop loop;
  XLuaManager::Instance();
  auto text = std::make_shared<Engine::Assets::TextAsset>("Widget", kChunk);
  lua_State* peer = luaL_newstate();
  luaL_openlibs(peer);
  // The metatable stays in the registry under its name after the pop.
  luaL_newmetatable(peer, "Bench.Object");
  lua_pop(peer, 1);
  const std::string binary = DumpChunk(peer);
  if (binary.empty()) {
    std::fprintf(stderr, "luaruntime_bench: the chunk does not compile\n");
    return 1;
  }

  std::vector<double> ours, theirs, engine;
  Ours(loop, text);  // warm-up
  Peer(peer, binary);
  // Each round times all three once, so a slow spell on the machine is less likely to fall on one
  // side alone.
  for (int r = 0; r < kRuns; ++r) {
    ours.push_back(Ours(loop, text));
    theirs.push_back(Peer(peer, binary));
    engine.push_back(EngineOnly(loop));
  }
  lua_close(peer);
  double o = Median(ours), p = Median(theirs);
  Engine::Debug::SetSink(nullptr);
  // Seconds per run become microseconds per component: 0.01 s over 1,000 components prints as
  // 10.00.
  std::printf("components_init        ours %8.2f us/component   C API %8.2f us/component\n", o * 1e6 / kComponents,
              p * 1e6 / kComponents);
  std::printf("(of ours, engine objects without scripts: %.2f us/component)\n", Median(engine) * 1e6 / kComponents);
  // Below 1 means ours is faster; our time still includes the engine's share printed above.
  std::printf("RATIO components_init_vs_capi %.3f\n", o / p);
  return 0;
}
