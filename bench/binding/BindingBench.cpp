// The binding benchmark: the generated bindings against a hand-written binding of the same class on the
// plain Lua C API (full userdata, a per-type metatable with the same argument checks, __gc, properties
// through __index/__newindex), running the same Lua loops in the same process. Median of 5 runs; each
// run is done in slices that alternate between the two sides, so a burst of load on the machine falls
// on both alike. The memory figure: the resident memory a session's string churn leaves, an environment
// on its arena against one on malloc, each in a child process of its own.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/LuaEnv.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

constexpr long long kIterations = 10'000'000;
constexpr int kRuns = 5;
constexpr int kSlices = 10;
constexpr long long kPerSlice = kIterations / kSlices;

struct Counter {
  double value = 0;
  double Add(double x) { return value += x; }
  double Value() const { return value; }
  void SetValue(double v) { value = v; }
  static double Sum(double a, double b) { return a + b; }
};

// ---- the hand-written peer ----

const char* const kPeerMeta = "Bench.PeerCounter";

Counter* CheckPeer(lua_State* L, int i) { return static_cast<Counter*>(luaL_checkudata(L, i, kPeerMeta)); }
int PeerAdd(lua_State* L) {
  Counter* c = CheckPeer(L, 1);
  lua_pushnumber(L, c->Add(luaL_checknumber(L, 2)));
  return 1;
}
int PeerSum(lua_State* L) {
  lua_pushnumber(L, Counter::Sum(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int PeerIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  Counter* c = CheckPeer(L, 1);
  const char* k = lua_tostring(L, 2);
  if (k && std::strcmp(k, "Value") == 0) {
    lua_pushnumber(L, c->Value());
    return 1;
  }
  return 0;
}
int PeerNewIndex(lua_State* L) {
  Counter* c = CheckPeer(L, 1);
  const char* k = lua_tostring(L, 2);
  if (k && std::strcmp(k, "Value") == 0) {
    c->SetValue(luaL_checknumber(L, 3));
    return 0;
  }
  return luaL_error(L, "no member %s", k ? k : "?");
}
int PeerGc(lua_State* L) {
  CheckPeer(L, 1)->~Counter();
  return 0;
}
int PeerNew(lua_State* L) {
  new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter();
  luaL_setmetatable(L, kPeerMeta);
  return 1;
}

void InstallPeer(lua_State* L) {
  luaL_newmetatable(L, kPeerMeta);
  lua_newtable(L);
  lua_pushcfunction(L, &PeerAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcclosure(L, &PeerIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &PeerNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &PeerGc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
  lua_newtable(L);  // the type table: Peer.Sum, Peer()
  lua_pushcfunction(L, &PeerSum);
  lua_setfield(L, -2, "Sum");
  lua_newtable(L);
  lua_pushcfunction(L, [](lua_State* s) {
    lua_remove(s, 1);
    return PeerNew(s);
  });
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "Peer");
}

double Seconds(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// 24 phases of 100,000 short-lived strings, one length per phase (8 to 192 bytes), at most about 20 MB
// live at a time: the scripts of one long sub-app session going through their stages.
const char* const kChurn = R"(
  for phase = 1, 24 do
    local pad = string.rep("x", 8 * phase - 6)
    local t = {}
    for i = 1, 100000 do t[i] = string.format("%s%06d", pad, i) end
  end
)";

long ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// The resident memory the churn adds to a fresh process, on an environment of `memory`; -1 on failure.
double ChurnResidentBytes(Engine::Lua::LuaEnv::Memory memory) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(fds[0]);
    long before = ResidentBytes();
    double grown = -1;
    {
      Engine::Lua::LuaEnv env(memory);
      env.DoString(kChurn, "churn");
      grown = static_cast<double>(ResidentBytes() - before);
    }
    ssize_t n = write(fds[1], &grown, sizeof grown);
    _exit(n == sizeof grown ? 0 : 1);
  }
  close(fds[1]);
  double grown = -1;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  using namespace Engine::Lua;
  std::vector<std::pair<std::string, double>> ratios;
  // LUMEKO_BENCH_ONLY=<name part> runs only the matching figures (for profiling one of them).
  const char* only = std::getenv("LUMEKO_BENCH_ONLY");
  auto wanted = [only](const char* name) { return !only || std::strstr(name, only); };
  // First, while the process is small: the children start from the same image.
  if (wanted("arena_rss_vs_malloc")) {
    std::vector<double> arena, system;
    for (int r = 0; r < 3; ++r) {
      arena.push_back(ChurnResidentBytes(LuaEnv::Memory::Arena));
      system.push_back(ChurnResidentBytes(LuaEnv::Memory::Malloc));
    }
    double a = Median(arena), m = Median(system);
    std::printf("%-22s arena %7.1f MB   malloc %7.1f MB\n", "arena_rss_vs_malloc", a / 1e6, m / 1e6);
    ratios.emplace_back("arena_rss_vs_malloc", a > 0 && m > 0 ? a / m : 99.0);
  }
  Bind<Counter>("Bench.Counter")
      .Constructor<>()
      .Method("Add", &Counter::Add)
      .StaticMethod("Sum", &Counter::Sum)
      .Property("Value", &Counter::Value, &Counter::SetValue);
  LuaEnv env;
  InstallPeer(env.State());
  env.DoString("Ours = CS.Bench.Counter function echo(x) return x end");

  auto loop = [&](const std::string& type, const std::string& body) {
    std::string code = "local T = " + type + " local o = T() local N = " + std::to_string(kPerSlice) +
                       " for i = 1, N do " + body + " end";
    // Each slice starts clean, so no side pays for the other's garbage: the first full cycle runs the
    // finalizers of the last slice's userdata, the second frees them.
    env.DoString("collectgarbage() collectgarbage()");
    return Seconds([&] { env.DoString(code); });
  };
  struct Figure {
    const char* name;
    std::string body;
  };
  const Figure figures[] = {
      {"member_call_vs_capi", "o:Add(1)"},
      {"static_call_vs_capi", "T.Sum(i, 1)"},
      {"property_vs_capi", "o.Value = o.Value + 1"},
      {"new_object_vs_capi", "local x = T()"},
  };
  // One run of each side: its slices alternate with the other's, and which side goes first alternates
  // too, so neither always finds the heap the other left.
  auto race = [](const std::function<double()>& ours, const std::function<double()>& peer, std::vector<double>& o,
                 std::vector<double>& p) {
    double a = 0, b = 0;
    for (int s = 0; s < kSlices; ++s) {
      if (s % 2 == 0) {
        a += ours();
        b += peer();
      } else {
        b += peer();
        a += ours();
      }
    }
    o.push_back(a);
    p.push_back(b);
  };
  auto report = [&](const char* name, const std::vector<double>& ours, const std::vector<double>& peer) {
    if (std::getenv("LUMEKO_BENCH_RAW"))
      for (int r = 0; r < kRuns; ++r) std::printf("  %s run %d: ours %.0f ms  C API %.0f ms\n", name, r, ours[r] * 1e3, peer[r] * 1e3);
    double o = Median(ours), p = Median(peer);
    std::printf("%-22s ours %7.2f ns/op   C API %7.2f ns/op\n", name, o * 1e9 / kIterations, p * 1e9 / kIterations);
    ratios.emplace_back(name, o / p);
  };
  for (const Figure& f : figures) {
    if (!wanted(f.name)) continue;
    std::vector<double> ours, peer;
    for (int r = 0; r < kRuns; ++r)
      race([&] { return loop("Ours", f.body); }, [&] { return loop("Peer", f.body); }, ours, peer);
    report(f.name, ours, peer);
  }

  // Calling a Lua function from the host.
  if (!wanted("lua_call_vs_capi")) {
    for (auto& [name, ratio] : ratios) std::printf("RATIO %s %.3f\n", name.c_str(), ratio);
    return 0;
  }
  lua_State* L = env.State();
  lua_getglobal(L, "echo");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto callable = env.Global().Get<LuaFunction>("echo").Cast<double(double)>();
  std::vector<double> ours, peer;
  double sink = 0;
  auto runOurs = [&] {
    return Seconds([&] {
      for (long long i = 0; i < kPerSlice; ++i) sink += callable(static_cast<double>(i));
    });
  };
  auto runPeer = [&] {
    return Seconds([&] {
      for (long long i = 0; i < kPerSlice; ++i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, static_cast<double>(i));
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) return;
        sink += lua_tonumber(L, -1);
        lua_pop(L, 1);
      }
    });
  };
  for (int r = 0; r < kRuns; ++r) race(runOurs, runPeer, ours, peer);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  report("lua_call_vs_capi", ours, peer);
  if (sink < 0) std::printf("%g\n", sink);  // keeps the calls' results alive
  callable = nullptr;
  for (auto& [name, ratio] : ratios) std::printf("RATIO %s %.3f\n", name.c_str(), ratio);
  return 0;
}
