// The update-relay benchmark: 1,000 script listeners attached with HandleUpdateEvent and called by the
// relay once per frame, against the same 1,000 calls made from C (a registry reference and lua_pcall
// each). Median of 7 runs of 2,000 frames; ends with the RATIO line (our time per frame / the peer's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "GameEngine/Framework/Scripts/Events/MonoEvents/MonoEvents.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaFunction.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Attaches a set of Lua closures to one game object's update relay, then times triggering that
// relay against calling the same closures through the Lua C API. Both sides bump one Lua counter,
// which main checks at the end to prove that no call was lost before it prints figures. The
// listener count must equal the literal 1000 in kScript.
constexpr int kListeners = 1000;
constexpr int kFrames = 2000;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The listeners stay in a global table so that main can fetch the very same functions for the
// peer.
const char* const kScript = R"(
  calls = 0
  listeners = {}
  for i = 1, 1000 do listeners[i] = function() calls = calls + 1 end end
  function attach(go) for i = 1, #listeners do go:HandleUpdateEvent(listeners[i]) end end
)";

}  // namespace

int main() {
  Engine::PlayerLoop loop;
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  Lumeko::Framework::XLuas::RegisterScriptSurface();
  Engine::Lua::LuaEnv env;
  env.DoString(kScript);

  Engine::GameObject& go = Engine::GameObject::Create("bench");
  env.Global().Get<Engine::Lua::LuaFunction>("attach").Call<void>(&go);
  auto* relay = go.GetComponent<Lumeko::Framework::Events::MonoEvents::MonoEventUpdate>();
  // Without this check a missing or short listener list would make our side look faster than it
  // is.
  if (!relay || relay->UpdateEvent().Count() != kListeners) {
    std::fprintf(stderr, "surface bench: the relay did not get %d listeners\n", kListeners);
    return 1;
  }

  // The peer: the same functions, one registry reference each, called with lua_pcall.
  lua_State* L = env.State();
  std::vector<int> refs;
  lua_getglobal(L, "listeners");
  // Lua arrays start at 1. Each rawgeti pushes a function and luaL_ref pops it, so the table is
  // back at index -1 for the next turn.
  for (int i = 1; i <= kListeners; ++i) {
    lua_rawgeti(L, -1, i);
    refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  lua_pop(L, 1);

  std::vector<double> ours, peer;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) relay->UpdateEvent().Trigger();
    auto t1 = Clock::now();
    for (int f = 0; f < kFrames; ++f)
      for (int ref : refs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        // A successful pcall leaves nothing on the stack, but a failed one leaves an error value,
        // which must be popped or the stack would grow.
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
      }
    auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kFrames);
    peer.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kFrames);
  }
  long long calls = env.Global().Get<long long>("calls");
  // Two sides, 7 runs, 2000 frames and 1000 listeners make 28,000,000 calls.
  long long want = 2LL * kRuns * kFrames * kListeners;
  if (calls != want) {
    std::fprintf(stderr, "surface bench: %lld calls, expected %lld\n", calls, want);
    return 1;
  }
  for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  double o = Median(ours), p = Median(peer);
  std::printf("update relays: %.1f us per frame (%d listeners)\n", o, kListeners);
  std::printf("plain C calls: %.1f us per frame\n", p);
  std::printf("RATIO update_relays_vs_capi %.3f\n", o / p);
  return 0;
}
