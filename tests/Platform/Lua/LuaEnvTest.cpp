// Environments, loaders, handles, errors both ways and disposal with live script functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/LuaEnv.h"

extern "C" {
#include <lauxlib.h>
}

using Engine::Lua::Bytes;
using Engine::Lua::LuaEnv;
using Engine::Lua::LuaException;
using Engine::Lua::LuaFunction;
using Engine::Lua::LuaTable;

namespace {

struct LogCapture {
  std::vector<Engine::LogEntry> entries;
  LogCapture() {
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { Engine::Debug::SetSink({}); }
  bool Has(Engine::LogType t, const std::string& part) const {
    for (auto& e : entries)
      if (e.type == t && e.message.find(part) != std::string::npos) return true;
    return false;
  }
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(LuaEnv, RunsChunksWithResultsAndEnvironmentTables) {
  LuaEnv env;
  auto r = env.DoString("return 1, 'two', nil, true", "chunk");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].As<int>(), 1);
  EXPECT_EQ(r[1].As<std::string>(), "two");
  EXPECT_TRUE(r[2].IsNil());
  EXPECT_TRUE(r[3].As<bool>());

  // A private environment whose lookups fall through to the globals.
  env.Global().Set("shared", 5);
  LuaTable inst = env.NewTable();
  LuaTable meta = env.NewTable();
  meta.Set("__index", env.Global());
  inst.SetMetaTable(meta);
  env.DoString("mine = shared + 1", "Inst", inst);
  EXPECT_EQ(inst.Get<int>("mine"), 6);
  EXPECT_TRUE(env.Global().Get<LuaTable>("mine").IsNil());
  EXPECT_FALSE(env.Global().ContainsKey("mine"));
}

TEST(LuaEnv, CjsonIsPreloadedAndBuiltinsRegisterByName) {
  LuaEnv env;
  EXPECT_EQ(env.DoString("return require('cjson').encode({a=1})")[0].As<std::string>(), "{\"a\":1}");
  env.AddBuiltin("answer", [](lua_State* L) {
    lua_pushinteger(L, 42);
    return 1;
  });
  EXPECT_EQ(env.DoString("return require('answer')")[0].As<int>(), 42);
}

TEST(LuaEnv, LoadersInOrderRenameAndNameTheChunk) {
  LuaEnv env;
  std::vector<std::string> asked;
  env.AddLoader([&](std::string& name) -> std::optional<Bytes> {
    asked.push_back(name);
    name = "renamed/by/first.lua";  // replaced, but returns nothing: the next starts afresh
    return std::nullopt;
  });
  env.AddLoader([&](std::string& name) -> std::optional<Bytes> {
    asked.push_back(name);
    if (name == "good") {
      name = "Assets/good.lua";
      return ToBytes("return { where = debug.getinfo(1, 'S').source }");
    }
    if (name == "bad") {
      name = "Assets/bad.lua";
      return ToBytes("local x = 1\nerror('broken here')");
    }
    return std::nullopt;
  });
  EXPECT_EQ(env.DoString("return require('good').where")[0].As<std::string>(), "@Assets/good.lua");
  EXPECT_EQ(asked, (std::vector<std::string>{"good", "good"}));

  try {
    env.DoString("require('bad')");
    FAIL() << "expected an error";
  } catch (const LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("Assets/bad.lua:2: broken here"), std::string::npos) << e.what();
  }
  try {
    env.DoString("require('missing.module')");
    FAIL() << "expected an error";
  } catch (const LuaException& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("no custom loader has the file"), std::string::npos) << msg;
    // preload, then the custom loaders, then the Lua path searcher; no native searchers.
    EXPECT_LT(msg.find("package.preload"), msg.find("no custom loader"));
    EXPECT_EQ(msg.find(".so'"), std::string::npos) << msg;
  }
}

TEST(LuaEnv, LoaderFailureBecomesTheRequireError) {
  LuaEnv env;
  env.AddLoader([](std::string&) -> std::optional<Bytes> { throw std::runtime_error("disk on fire"); });
  EXPECT_THROW(
      {
        try {
          env.DoString("require('x')");
        } catch (const LuaException& e) {
          EXPECT_NE(std::string(e.what()).find("disk on fire"), std::string::npos);
          throw;
        }
      },
      LuaException);
}

TEST(LuaEnv, LuaErrorsBecomeExceptionsWithTraceback) {
  LuaEnv env;
  env.DoString("function outer() inner() end function inner() error('deep failure') end", "@Lib.lua");
  auto outer = env.Global().Get<LuaFunction>("outer");
  try {
    outer.Call();
    FAIL();
  } catch (const LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("Lib.lua:1: deep failure"), std::string::npos) << e.what();
    EXPECT_NE(e.StackTrace().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.StackTrace().find("inner"), std::string::npos) << e.StackTrace();
  }
  // Non-string error values and syntax errors.
  EXPECT_THROW(env.DoString("error({})"), LuaException);
  EXPECT_THROW(env.DoString("this is not lua"), LuaException);
  // Binary chunks are refused.
  EXPECT_THROW(env.DoString(std::string("\x1bLua", 4)), LuaException);
}

TEST(LuaEnv, FunctionCallsWithTypedResults) {
  LuaEnv env;
  env.DoString("function f(a, b) return a + b, a .. '|' .. b, {a, b} end");
  auto f = env.Global().Get<LuaFunction>("f");
  EXPECT_EQ(f.Call<int>(2, 3), 5);
  auto [sum, text] = f.Call<std::tuple<double, std::string>>(1.5, 2);
  EXPECT_DOUBLE_EQ(sum, 3.5);
  EXPECT_EQ(text, "1.5|2");
  EXPECT_EQ(f.Call<std::vector<Engine::Lua::LuaValue>>(1, 1).size(), 3u);
  auto list = f.Call<std::tuple<int, std::string, std::vector<int>>>(4, 5);
  EXPECT_EQ(std::get<2>(list), (std::vector<int>{4, 5}));
  EXPECT_THROW(f.Call<LuaTable>(1, 2), LuaException);  // a number is not a table

  // Numeric results keep the strict conversion through callables too.
  env.DoString("function id(x) return x end");
  auto id = env.Global().Get<LuaFunction>("id");
  auto asDouble = id.Cast<double(Engine::Lua::LuaValue)>();
  auto asInt = id.Cast<int(Engine::Lua::LuaValue)>();
  lua_State* L = env.State();
  auto value = [L](const char* code) {
    luaL_dostring(L, code);
    auto v = Engine::Lua::LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
    return v;
  };
  EXPECT_DOUBLE_EQ(asDouble(value("return 2.5")), 2.5);
  EXPECT_EQ(asInt(value("return 7")), 7);
  EXPECT_EQ(asInt(value("return 7.0")), 7);
  EXPECT_EQ(asInt(value("return nil")), 0);
  EXPECT_DOUBLE_EQ(asDouble(value("return '5'")), 5.0);  // numeric texts convert, as in Lua's arithmetic
  EXPECT_THROW(asDouble(value("return 'five'")), LuaException);
  EXPECT_THROW(asInt(value("return '2.5'")), LuaException);
  EXPECT_THROW(asInt(value("return 2.5")), LuaException);
  EXPECT_EQ(lua_gettop(L), 1);  // only the resident traceback handler
}

// Calls made while a host function runs (its arguments sit where top-level calls keep their handler),
// directly and from inside a coroutine: results, errors and tracebacks as at top level, and the
// caller's stack left as it was.
TEST(LuaEnv, CallsFromInsideHostFunctionsKeepTheStack) {
  LuaEnv env;
  env.DoString(R"lua(
    function f(x) return x + 1, 'text', nil end
    function text() return 'five' end
    function broken() error('inner failure') end
  )lua");
  lua_State* L = env.State();
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  auto probe = [&](LuaFunction fn, LuaFunction txt, LuaFunction bad) {
    int before = lua_gettop(L);
    check(fn.Call<int>(20) == 21, "int result");
    check(fn.Call<double>(0.5) == 1.5, "double result");
    fn.Call(1);
    auto [n, s] = fn.Call<std::tuple<int, std::string>>(1);
    check(n == 2 && s == "text", "tuple results");
    check(fn.Call<std::vector<Engine::Lua::LuaValue>>(1).size() == 3, "all results");
    try {
      txt.Call<double>();
      check(false, "text taken as a number");
    } catch (const LuaException&) {
    }
    try {
      bad.Call<int>();
      check(false, "no error");
    } catch (const LuaException& e) {
      check(std::string(e.what()).find("inner failure") != std::string::npos, e.what());
      check(e.StackTrace().find("broken") != std::string::npos, e.StackTrace());
    }
    check(lua_gettop(L) == before, "stack moved by " + std::to_string(lua_gettop(L) - before));
  };
  env.Global().Set("probe", Engine::Delegate<void(LuaFunction, LuaFunction, LuaFunction)>(probe));
  env.DoString("probe(f, text, broken)");
  env.DoString("coroutine.wrap(function() probe(f, text, broken) end)()");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(lua_gettop(L), 1);  // only the resident traceback handler
}

// A collection the host starts runs finalizers inside a frame of the main state; script functions called
// from there, through a host value's destructor or a script finalizer calling the host, must still get
// their own error handler (message and traceback), and the stack must be left as it was.
TEST(LuaEnv, CallsFromFinalizersOfAHostCollectionKeepTheirTraceback) {
  struct Probe {
    LuaFunction ok, bad;
    std::vector<std::string>* seen = nullptr;
    void Run() const {
      seen->push_back(std::to_string(ok.Call<int>()));
      try {
        bad.Call();
      } catch (const LuaException& e) {
        seen->push_back(std::string(e.what()).find("inner failure") != std::string::npos ? "message" : e.what());
        seen->push_back(e.StackTrace().find("broken") != std::string::npos ? "traceback" : e.StackTrace());
      }
    }
  };
  struct RunsOnDestroy {
    Probe probe;
    ~RunsOnDestroy() {
      if (probe.seen) probe.Run();
    }
  };
  for (bool scriptFinalizer : {false, true}) {
    LuaEnv env;
    env.DoString("function ok() return 3 end function broken() error('inner failure') end");
    std::vector<std::string> seen;
    Probe probe{env.Global().Get<LuaFunction>("ok"), env.Global().Get<LuaFunction>("broken"), &seen};
    if (scriptFinalizer) {
      env.Global().Set("notify", Engine::Delegate<void()>([&probe] { probe.Run(); }));
      env.DoString("setmetatable({}, {__gc = function() notify() end})");
    } else {
      auto guard = std::make_shared<RunsOnDestroy>();
      guard->probe = probe;
      env.Global().Set("held", Engine::Delegate<void()>([guard] {}));
      guard.reset();
      env.DoString("held = nil");
    }
    lua_State* L = env.State();
    lua_gc(L, LUA_GCCOLLECT);
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "message", "traceback"})) << scriptFinalizer;
    EXPECT_EQ(lua_gettop(L), 1) << scriptFinalizer;
  }
}

// Finalizers run newest first, so a script finalizer can call a host callable whose own finalizer ran
// just before: the call is refused with an error instead of reaching a destroyed callable.
TEST(LuaEnv, AHostCallableCalledAfterItsFinalizerIsRefused) {
  LuaEnv env;
  int calls = 0;
  env.Global().Set("Make", Engine::Delegate<Engine::Delegate<void()>()>(
                               [&calls] { return Engine::Delegate<void()>([&calls] { ++calls; }); }));
  env.DoString("do local t = setmetatable({}, {__gc = function(o) ok, err = pcall(o.f) end}) t.f = Make() end "
               "collectgarbage()");
  EXPECT_FALSE(env.Global().Get<bool>("ok"));
  EXPECT_NE(env.Global().Get<std::string>("err").find("finalized"), std::string::npos);
  EXPECT_EQ(calls, 0);
}

TEST(LuaEnv, CallablesKeepIdentityAndHonourThreads) {
  Engine::Async::MainLoop::Instance().Reset();
  Engine::Async::MainLoop::Instance().BindToCurrentThread();
  LuaEnv env;
  env.DoString("calls = 0 function h(n) calls = calls + n return calls end");
  auto h = env.Global().Get<LuaFunction>("h");
  auto a = h.Cast<void(int)>();
  auto b = env.Global().Get<LuaFunction>("h").Cast<void(int)>();
  EXPECT_TRUE(a == b);
  a(2);
  EXPECT_EQ(env.Global().Get<int>("calls"), 2);

  auto withResult = h.Cast<int(int)>();
  std::thread([&] {
    a(5);  // posted
    EXPECT_THROW(withResult(1), std::logic_error);
  }).join();
  EXPECT_EQ(env.Global().Get<int>("calls"), 2);
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(env.Global().Get<int>("calls"), 7);
}

TEST(LuaEnv, HandlesDroppedOnOtherThreadsAreReleasedAtTick) {
  LuaEnv env;
  auto t = std::make_unique<LuaTable>(env.NewTable());
  std::thread([&] { t.reset(); }).join();
  EXPECT_EQ(env.Core()->pendingUnrefs.size(), 1u);
  env.Tick();
  EXPECT_TRUE(env.Core()->pendingUnrefs.empty());
}

// Handles keep the environment's shared state, not the memory of its closed Lua state.
TEST(LuaEnv, AClosedEnvironmentGivesItsMemoryBackWhileHandlesOutliveIt) {
  auto env = std::make_unique<LuaEnv>();
  env->DoString("kept = {} for i = 1, 20000 do kept[i] = {i} end function f() end");
  auto f = env->Global().Get<LuaFunction>("f");
  auto core = env->Core();
  EXPECT_EQ(core->arena.ChunkBytes() > 0, !Engine::Lua::kAddressSanitizer);
  env.reset();
  EXPECT_EQ(core->arena.ChunkBytes(), 0u);
}

TEST(LuaEnv, StrictDisposeRefusesWhileScriptFunctionsAreHeld) {
  LogCapture log;
  LuaEnv env;
  env.SetStrictDispose(true);
  env.DoString("function f() return 1 end");
  auto cb = env.Global().Get<LuaFunction>("f").Cast<int()>();
  EXPECT_EQ(env.LiveFunctionCount(), 1);
  try {
    env.Dispose();
    FAIL();
  } catch (const LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("1 host-held"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(env.IsDisposed());
  EXPECT_EQ(cb(), 1);
  cb = nullptr;
  EXPECT_EQ(env.LiveFunctionCount(), 0);
  env.Dispose();
  EXPECT_TRUE(env.IsDisposed());
}

TEST(LuaEnv, DisposeClosesAndSurvivorsBecomeLoggedNoOps) {
  LogCapture log;
  auto env = std::make_unique<LuaEnv>();
  env->DoString("function f() return 9 end t = {}");
  auto cb = env->Global().Get<LuaFunction>("f").Cast<int()>();
  auto table = env->Global().Get<LuaTable>("t");
  env->Dispose();
  EXPECT_TRUE(env->IsDisposed());
  EXPECT_FALSE(table.IsAlive());
  EXPECT_EQ(cb(), 0);
  EXPECT_TRUE(log.Has(Engine::LogType::Warning, "disposed"));
  EXPECT_EQ(table.Get<int>("x"), 0);
  EXPECT_TRUE(log.Has(Engine::LogType::Error, "LuaTable.Get"));
  env.reset();  // handles outlive the environment object itself
  EXPECT_EQ(cb(), 0);
}

// ---- memory ----

// One environment on its arena through phases of short-lived strings, one length each: what it holds
// stays near what one phase keeps live, instead of adding up every length's peak.
TEST(LuaEnv, AnArenaEnvironmentHoldsAboutItsLiveData) {
  LuaEnv env(LuaEnv::Memory::Arena);
  std::size_t most = 0;
  const auto& core = env.Core();
  env.Global().Set("sample", Engine::Delegate<void()>([&] { most = std::max(most, core->arena.ChunkBytes()); }));
  for (int phase = 1; phase <= 24; ++phase)
    env.DoString("local pad = string.rep('x', 8 * " + std::to_string(phase) +
                 " - 6) local t = {} for i = 1, 20000 do t[i] = string.format('%s%06d', pad, i) end sample() "
                 "t = nil collectgarbage() sample()");
  // The longest phase keeps 20,000 strings of 192 bytes (4.5 MB with their headers) live.
  EXPECT_LE(most, std::size_t{12} << 20);
  EXPECT_GT(most, std::size_t{4} << 20);
}

// ---- running out of memory ----

// Lua's memory error, on either allocator: a script catches it with pcall and the environment carries
// on; uncaught, it reaches the host as a LuaException; a script function the host calls from inside a
// host function called by a script gets it too, since that call is protected on its own.
TEST(LuaEnv, ScriptsThatRunOutOfMemoryGetLuasErrorAndCarryOn) {
  struct Case {
    const char* what;
    const char* code;
  };
  const Case cases[] = {
      {"one big string", "local s = string.rep('x', 4 << 20)"},
      {"a growing table", "local t = {} for i = 1, 1 << 20 do t[i] = i end"},
      {"a concatenation", "local s = ('x'):rep(600000) local t = s .. s"},
      {"a buffer of string.format", "local s = string.format('%s%s', ('x'):rep(600000), ('y'):rep(600000))"},
  };
  for (LuaEnv::Memory memory : {LuaEnv::Memory::Arena, LuaEnv::Memory::Malloc})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (memory == LuaEnv::Memory::Arena ? ", arena" : ", malloc"));
      LuaEnv env(memory);
      env.Core()->refuseAbove = 1 << 20;
      auto r = env.DoString(std::string("return pcall(function() ") + c.code + " end)");
      ASSERT_EQ(r.size(), 2u);
      EXPECT_FALSE(r[0].As<bool>());
      EXPECT_EQ(r[1].As<std::string>(), "not enough memory");
      EXPECT_EQ(env.DoString("return #('y'):rep(1000)")[0].As<int>(), 1000);
      try {
        env.DoString(c.code);
        ADD_FAILURE() << "no error";
      } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("not enough memory"), std::string::npos) << e.what();
      }
      std::string seen;
      env.Global().Set("callBack", Engine::Delegate<void(LuaFunction)>([&seen](LuaFunction f) {
                         try {
                           f.Call();
                         } catch (const LuaException& e) {
                           seen = e.what();
                         }
                       }));
      env.DoString(std::string("callBack(function() ") + c.code + " end)");
      EXPECT_NE(seen.find("not enough memory"), std::string::npos) << seen;
    }
}

// Inside a host function Lua's error would jump over its C++ frames: the process ends, saying why.
TEST(LuaEnvDeathTest, RunningOutOfMemoryInsideAHostFunctionEndsTheProcessWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LuaEnv env;
        env.Core()->refuseAbove = 1 << 20;
        env.Global().Set("big", Engine::Delegate<std::string()>([] { return std::string(4 << 20, 'x'); }));
        env.DoString("pcall(big)");
      },
      "Lua ran out of memory: [0-9]+ bytes could not be had inside a host call");
}

// ---- warnings ----

TEST(LuaEnv, WarningsReachTheLogOnceTurnedOn) {
  LogCapture log;
  LuaEnv env;
  auto warned = [&log](const std::string& text) { return log.Has(Engine::LogType::Warning, "Lua warning: " + text); };
  env.DoString("warn('before')");
  EXPECT_FALSE(log.Has(Engine::LogType::Warning, "before")) << "off until a script turns them on";
  env.DoString("warn('@on') warn('piece one, ', 'piece two')");
  EXPECT_TRUE(warned("piece one, piece two"));
  env.DoString("setmetatable({}, {__gc = function() error('finalizer failed') end}) collectgarbage()");
  EXPECT_TRUE(warned("error in __gc (")) << "a script finalizer's error surfaces";
  EXPECT_TRUE(log.Has(Engine::LogType::Warning, "finalizer failed)"));
  env.DoString("warn('a', '@off') warn('@unknown') warn('still on')");
  EXPECT_TRUE(warned("a@off")) << "only a whole message is a control message";
  EXPECT_TRUE(warned("still on"));
  EXPECT_FALSE(log.Has(Engine::LogType::Warning, "@unknown"));
  env.DoString("warn('@off') warn('after', ' all')");
  EXPECT_FALSE(log.Has(Engine::LogType::Warning, "after"));
  env.DoString("warn('@on') warn('again')");
  EXPECT_TRUE(warned("again")) << "a message dropped while off leaves nothing behind";
}
