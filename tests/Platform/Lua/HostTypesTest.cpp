// Host types seen from scripts: conversions, overloads, members, identity, events, errors, typeof.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/detail/HostTypes.h"
#include "Platform/Reflection/Registry.h"
#include "tests/Platform/Lua/BindingFixture.h"

using namespace Engine::Lua;
using LuaTestTypes::Widget;

namespace {

class HostTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaTestTypes::RegisterTestBindings();
    env = std::make_unique<LuaEnv>();
    env->DoString("W = CS.Lumeko.Test.Widget");
  }
  void TearDown() override {
    env.reset();
    Engine::PlayerLoop::ResetEngine();
  }
  LuaValue Eval(const std::string& expr) {
    auto r = env->DoString("return " + expr);
    return r.empty() ? LuaValue() : r[0];
  }
  std::string ErrorOf(const std::string& code) {
    try {
      env->DoString(code);
    } catch (const LuaException& e) {
      return e.what();
    }
    return "(no error)";
  }
  std::unique_ptr<LuaEnv> env;
};

// A host function that echoes what it received, for round trips of each conversion.
template <class T>
LuaFunction Echo(LuaEnv& env) {
  static const std::string name = "echo";
  lua_State* L = env.State();
  detail::PushOverloadClosure(L, detail::MakeOverload(&name, [](T v) { return v; }));
  LuaFunction f = LuaFunction::FromStack(L, -1);
  lua_pop(L, 1);
  return f;
}

}  // namespace

TEST_F(HostTypes, ConversionsRoundTrip) {
  struct Case {
    const char* lua;
    std::function<std::string(LuaEnv&, const std::string&)> run;
    std::string expect;
  };
  auto via = [](auto tag) {
    using T = decltype(tag);
    return [](LuaEnv& e, const std::string& lua) {
      e.Global().Set("echo", Echo<T>(e));
      return e.DoString("local v = echo(" + lua + ") return type(v) .. ':' .. tostring(v)")[0].template As<std::string>();
    };
  };
  const Case cases[] = {
      {"nil", via(std::optional<int>{}), "nil:nil"},
      {"true", via(bool{}), "boolean:true"},
      {"nil", via(bool{}), "boolean:false"},
      {"42", via(int{}), "number:42"},
      {"3.0", via(std::int64_t{}), "number:3"},
      {"-7", via(std::uint8_t{}), "number:249"},
      {"2.5", via(float{}), "number:2.5"},
      {"'12'", via(int{}), "number:12"},  // numeric texts convert, as in Lua's own arithmetic
      {"'2.5'", via(double{}), "number:2.5"},
      {"'a\\0b'", via(std::string{}), std::string("string:a\0b", 10)},
      {"CS.Lumeko.Test.Widget.Mode.Auto", via(LuaTestTypes::Mode{}), "number:7"},
      {"CS.Engine.Vector3(1, 2, 3)", via(Engine::Vector3{}), "userdata:(1.000000, 2.000000, 3.000000)"},
      {"{1, 2, 3}", via(std::vector<int>{}), "userdata:List"},
      {"'xyz'", via(Bytes{}), "string:xyz"},
  };
  for (const Case& c : cases) {
    std::string got = c.run(*env, c.lua);
    if (got.rfind("userdata:List", 0) == 0) got = "userdata:List";
    EXPECT_EQ(got, c.expect) << c.lua;
  }
  // Tables to host lists and maps, and host lists and maps indexed from scripts (0-based).
  env->DoString("w = W()");
  EXPECT_EQ(Eval("w:Names()[0] .. w:Names()[2] .. #w:Names() .. w:Names().Count").As<std::string>(), "ac33");
  EXPECT_EQ(Eval("w:Scores().y + w:Scores()['x']").As<int>(), 3);
  EXPECT_TRUE(Eval("w:Scores().missing == nil").As<bool>());
  EXPECT_NE(ErrorOf("return w:Names()[3]").find("index out of range"), std::string::npos);
  LuaTable t = Eval("{ a = 1, b = 2, list = {10, 20} }").As<LuaTable>();
  EXPECT_THROW((t.Get<std::map<std::string, int>, std::string>("list")), LuaException);  // no text keys
  EXPECT_EQ((t.Get<std::vector<int>>("list")), (std::vector<int>{10, 20}));
  auto whole = Eval("{ a = 1, b = 2 }").As<std::map<std::string, int>>();
  EXPECT_EQ(whole, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  // A value that does not convert is an error, not a guess.
  EXPECT_THROW(Eval("'nope'").As<int>(), LuaException);
  EXPECT_THROW(Eval("{1, 'x'}").As<std::vector<int>>(), LuaException);
}

TEST_F(HostTypes, ValueTypesAreCopiedAndHaveArithmetic) {
  auto v = env->DoString(R"(
    local V = CS.Engine.Vector3
    local a = V(1, 2, 3)
    local b = a          -- a copy on crossing: changing b's field changes only b's userdata
    b.x = 10
    local c = (V(1, 1, 1) + V(0, 1, 2)) * 2
    return a.x, c, -c == V(-2, -4, -6), V.zero == V(0, 0, 0), CS.Engine.Color(1, 0, 0).a
  )");
  EXPECT_FLOAT_EQ(v[0].As<float>(), 10.0f);  // the same userdata within Lua
  EXPECT_EQ(v[1].As<Engine::Vector3>(), Engine::Vector3(2, 4, 6));
  EXPECT_TRUE(v[2].As<bool>());
  EXPECT_TRUE(v[3].As<bool>());
  EXPECT_FLOAT_EQ(v[4].As<float>(), 1.0f);
  // Host -> Lua -> host yields an independent copy.
  Engine::Vector3 host(1, 1, 1);
  env->Global().Set("hv", host);
  env->DoString("hv.x = 5");
  EXPECT_FLOAT_EQ(host.x, 1.0f);
  EXPECT_FLOAT_EQ(env->Global().Get<Engine::Vector3>("hv").x, 5.0f);
}

// The value types' fields are the ones the type registry lists: each is a read-write member for scripts,
// scalars of every width, texts and value-type fields alike, with the conversions' error texts.
TEST_F(HostTypes, ValueTypeFieldsAreTheTypeRegistrysFields) {
  for (const char* name : {"Engine.Vector2", "Engine.Vector3", "Engine.Vector4", "Engine.Vector2Int", "Engine.Vector3Int",
                           "Engine.Quaternion", "Engine.Color", "Engine.Color32", "Engine.Rect", "Engine.Bounds"}) {
    const TypeBinding* b = BindingRegistry::Instance().FindByName(name);
    ASSERT_NE(b, nullptr) << name;
    Engine::Reflection::Type t = Engine::Reflection::Registry::Find(name);
    ASSERT_FALSE(t.IsNull()) << name;
    ASSERT_FALSE(t.DeclaredFields().empty()) << name;
    for (const Engine::Reflection::FieldInfo* f : t.DeclaredFields()) {
      auto it = std::find_if(b->properties.begin(), b->properties.end(), [&](auto& a) { return a->name == f->Name(); });
      ASSERT_NE(it, b->properties.end()) << name << "." << f->Name();
      EXPECT_TRUE((*it)->get && (*it)->set) << name << "." << f->Name();
    }
  }
  env->Global().Set("bounds", Engine::Bounds());
  auto v = env->DoString(R"(
    local c = CS.Engine.Color32(1, 2, 3, 4)
    c.g = 200
    local b = bounds
    b.center = CS.Engine.Vector3(1, 2, 3)
    local center = b.center
    center.x = 9              -- a copy: the bounds keep theirs
    local q = CS.Engine.Quaternion(0, 0, 0, 1)
    q.w = "0.5"               -- a numeric text converts, as in Lua's arithmetic
    return c.g, c.a, b.center, b.extents, q.w
  )");
  EXPECT_EQ(v[0].As<int>(), 200);
  EXPECT_EQ(v[1].As<int>(), 4);
  EXPECT_EQ(v[2].As<Engine::Vector3>(), Engine::Vector3(1, 2, 3));
  EXPECT_EQ(v[3].As<Engine::Vector3>(), Engine::Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(v[4].As<float>(), 0.5f);
  EXPECT_EQ(ErrorOf("local p = CS.Engine.Vector2(1, 2) p.x = 'left'"),
            "bad argument #2 to 'x' (number expected, got string)");
  EXPECT_EQ(ErrorOf("local p = CS.Engine.Vector2Int(1, 2) p.y = 1.5"),
            "bad argument #2 to 'y' (integer expected, got number)");
  EXPECT_EQ(ErrorOf("bounds.extents = 1"),
            "bad argument #2 to 'extents' (Engine.Vector3 expected, got number)");
}

TEST_F(HostTypes, OverloadResolution) {
  struct Case {
    const char* args;
    const char* expect;
  };
  const Case cases[] = {
      {"'s'", "text"},
      {"'5'", "text"},  // a numeric text still fits a text overload best
      {"w", "object"},  // a host object goes to the object overload
      {"5", "object"},
      {"{1, 2}", "array"},
      {"1, 2", "two"},
      {"CS.Engine.Vector2(1, 2)", "vector2"},
      {"CS.Engine.Vector3(1, 2, 3)", "vector3"},
  };
  env->DoString("w = W()");
  for (const Case& c : cases) EXPECT_EQ(Eval(std::string("w:Kind(") + c.args + ")").As<std::string>(), c.expect) << c.args;
  EXPECT_NE(ErrorOf("w:Kind(1, 2, 3)").find("invalid arguments to 'Kind'"), std::string::npos);
}

TEST_F(HostTypes, MembersDefaultsOutParametersAndAccess) {
  env->DoString("w = W('named')");
  EXPECT_EQ(Eval("w.name").As<std::string>(), "named");
  EXPECT_EQ(Eval("w:Add(1)").As<int>(), 11);  // default argument
  EXPECT_EQ(Eval("w:Add(1, 2)").As<int>(), 3);
  auto r = env->DoString("return w:TryDivide(7, 2)");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int>(), 3);
  env->DoString("w.Count = 4 w.mode = W.Mode.On");
  EXPECT_EQ(Eval("w.count + w.Count").As<int>(), 8);
  EXPECT_EQ(Eval("w.mode").As<int>(), 1);
  EXPECT_EQ(Eval("w:Twice(3)").As<int>(), 10);  // extension method: 3 * 2 + count
  EXPECT_TRUE(Eval("w.NoSuchMember == nil").As<bool>());

  struct Case {
    const char* code;
    const char* error;
  };
  const Case errors[] = {
      {"w.count = 1", "is read-only"},
      {"return w.WriteOnly", "is write-only"},
      {"w.nothing = 1", "no writable member 'nothing'"},
      {"w:Add('x')", "bad argument #2 to 'Add' (integer expected, got string)"},
      {"w:Add('2.5')", "bad argument #2 to 'Add' (integer expected, got string)"},
      {"w:Add()", "wrong number of arguments to 'Add'"},
      {"w.Add(nil, 1)", "bad argument #1 to 'Add'"},
      {"W.created = 'x'", "bad argument"},
      {"W.nothing = 1", "no writable static member"},
  };
  for (const Case& c : errors) EXPECT_NE(ErrorOf(c.code).find(c.error), std::string::npos) << c.code << " -> " << ErrorOf(c.code);
}

TEST_F(HostTypes, StaticsConstructorsNestedTypesAndNamespaces) {
  Widget::created = 0;
  env->DoString("W.created = 3");
  EXPECT_EQ(Widget::created, 3);
  EXPECT_EQ(Eval("W.MakeShared('s').name").As<std::string>(), "s");
  EXPECT_EQ(Eval("W.Mode.Auto").As<int>(), 7);
  EXPECT_TRUE(Eval("CS.Lumeko.Test == CS.Lumeko.Test and CS.Lumeko.Nope == nil").As<bool>());
  EXPECT_EQ(Eval("CS.Lumeko.Test.Gadget('g'):Extra()").As<std::string>(), "gadget:g");
}

TEST_F(HostTypes, IdentityAndMostDerivedType) {
  Widget& single = LuaTestTypes::Singleton();
  env->Global().Set("a", &single);
  env->Global().Set("b", &single);
  EXPECT_TRUE(Eval("a == b and rawequal(a, W.Single)").As<bool>());
  EXPECT_EQ(env->Global().Get<Widget*>("a"), &single);

  auto gadget = std::make_shared<LuaTestTypes::Gadget>("derived");
  std::shared_ptr<Widget> asBase = gadget;
  env->Global().Set("g", asBase);
  EXPECT_EQ(Eval("g:Extra()").As<std::string>(), "gadget:derived");  // shows the most-derived type
  EXPECT_EQ(Eval("g:Add(1, 1)").As<int>(), 2);                       // and the base's members
  // The userdata owns a shared object: the host may drop its own references.
  std::weak_ptr<Widget> weak = gadget;
  gadget.reset();
  asBase.reset();
  EXPECT_FALSE(weak.expired());
  env->DoString("g = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(weak.expired());
}

TEST_F(HostTypes, EngineObjectsReadAsNullOnceDestroyed) {
  Engine::GameObject& go = Engine::GameObject::Create("thing");
  env->Global().Set("go", &go);
  env->Global().Set("again", &go);
  EXPECT_TRUE(Eval("go == again and go.name == 'thing' and not go:IsNull()").As<bool>());
  Engine::Object::DestroyImmediate(&go);
  EXPECT_TRUE(Eval("go:IsNull() and tostring(go) == 'null'").As<bool>());
  EXPECT_NE(ErrorOf("return go.name").find("Engine.GameObject at argument #1 has been destroyed"), std::string::npos) << ErrorOf("return go.name");
  EXPECT_EQ(env->Global().Get<Engine::GameObject*>("go"), nullptr);
}

TEST_F(HostTypes, EventsAddAndRemoveWithOneSyntax) {
  auto w = std::make_shared<Widget>();
  env->Global().Set("w", w);
  env->DoString(R"(
    log = {}
    function h(v) log[#log + 1] = v end
    function twice(v) return v * 2 end
    function thrice(v) return v * 3 end
    w:onChanged("+", h) w:onChanged("+", h)
    w:onCompute("+", twice) w:onCompute("+", thrice)
  )");
  EXPECT_EQ(w->Fire(1), 3);  // multicast result: the last handler's
  EXPECT_EQ(env->Global().Get<LuaTable>("log").Length(), 2u);  // added twice, runs twice
  env->DoString("w:onChanged('-', h) w:onCompute('-', thrice)");
  EXPECT_EQ(w->Fire(2), 4);
  EXPECT_EQ(env->Global().Get<LuaTable>("log").Length(), 3u);  // one removal takes one
  env->DoString("w:onChanged('-', h)");
  EXPECT_TRUE(w->onChanged.Empty());
  EXPECT_NE(ErrorOf("w:onChanged('*', h)").find("\"+\" or \"-\""), std::string::npos);

  env->DoString("got = '' function g(s) got = got .. s end W:onGlobal('+', g)");
  Widget::onGlobal.Invoke("x");
  env->DoString("W:onGlobal('-', g)");
  Widget::onGlobal.Invoke("y");
  EXPECT_EQ(env->Global().Get<std::string>("got"), "x");
}

TEST_F(HostTypes, ErrorsCrossBothWaysWithTracebacks) {
  env->DoString("w = W()");
  // Host exception in a member called from Lua: a Lua error with its text, catchable by pcall.
  EXPECT_EQ(Eval("select(2, pcall(w.Fail, w, 'host says no'))").As<std::string>(), "host says no");
  // Lua -> host -> Lua: the inner Lua traceback survives to the outer host exception.
  env->DoString("function inner(v) error('inner broke') end", "@Inner.lua");
  try {
    env->DoString("w:CallBack(inner, 1)", "@Outer.lua");
    FAIL();
  } catch (const LuaException& e) {
    std::string all = std::string(e.what()) + "\n" + e.StackTrace();
    EXPECT_NE(all.find("Inner.lua:1: inner broke"), std::string::npos) << all;
    EXPECT_NE(all.find("in function 'inner'"), std::string::npos) << all;
    EXPECT_NE(e.StackTrace().find("Outer.lua"), std::string::npos) << e.StackTrace();
  }
}

TEST_F(HostTypes, TypeofGivesHostTypeValues) {
  EXPECT_EQ(Eval("typeof(W).FullName").As<std::string>(), "Lumeko.Test.Widget");
  EXPECT_TRUE(Eval("typeof(W) == typeof(CS.Lumeko.Test.Widget) and typeof(W) ~= typeof(CS.Engine.Vector3)").As<bool>());
  EXPECT_EQ(Eval("typeof(CS.Engine.Vector3).Name").As<std::string>(), "Vector3");
  EXPECT_NE(ErrorOf("typeof(1)").find("host type expected"), std::string::npos);
}

TEST_F(HostTypes, CallablesFromScriptsKeepIdentity) {
  auto w = std::make_shared<Widget>();
  env->Global().Set("w", w);
  env->DoString("function h(v) end w:onChanged('+', h)");
  auto first = w->onChanged;
  env->DoString("w:onChanged('-', h)");
  EXPECT_TRUE(w->onChanged.Empty());
  // A host delegate made from a script function goes back to scripts as that function.
  Engine::Delegate<void(int)> d = env->Global().Get<LuaFunction>("h").Cast<void(int)>();
  env->Global().Set("back", d);
  EXPECT_TRUE(Eval("back == h").As<bool>());
  // A host-made delegate is callable from scripts.
  int seen = 0;
  env->Global().Set("hostFn", Engine::Delegate<void(int)>([&](int v) { seen = v; }));
  env->DoString("hostFn(12)");
  EXPECT_EQ(seen, 12);
}

// Every bound method, static, accessor, metamethod and constructor answers wrong arguments with a Lua
// error, never a crash: members are taken straight from each type's metatable and type table, so each
// is called with a wrong object as well as with junk arguments after a right one.
TEST_F(HostTypes, WrongArgumentSweepOverEveryRegisteredMember) {
  lua_State* L = env->State();
  env->DoString(R"lua(
    junk = { {}, {nil}, {42}, {{}, {}, {}, {}, {}, {}}, {function() end}, {coroutine.create(print)} }
    thread = coroutine.create(print)
    function Sweep(name, f, self)
      local failures = {}
      local ok = pcall(f, thread, thread, thread)
      if ok then failures[#failures + 1] = name .. "(thread)" end
      for _, args in ipairs(junk) do pcall(f, self, table.unpack(args, 1, 6)) end
      return table.concat(failures, " ")
    end
  )lua");
  std::vector<std::string> accepted;
  for (const TypeBinding* t : BindingRegistry::Instance().Types()) {
    detail::PushMetatable(L, t);
    lua_setglobal(L, "mt");
    detail::PushTypeTable(L, t);
    lua_setglobal(L, "tt");
    auto sweep = [&](const std::string& name, const std::string& fn, const char* self) {
      auto r = env->DoString("return Sweep('" + t->fullName + "." + name + "', " + fn + ", " + self + ")");
      std::string failures = r.empty() ? "" : r[0].As<std::string>();
      if (!failures.empty()) accepted.push_back(failures);
    };
    // Instance members: the members table is the first upvalue of __index.
    env->DoString("members = select(2, debug.getupvalue(mt.__index, 1))");
    for (auto& m : t->methods) sweep(m->name, "members['" + m->name + "']", "nil");
    for (auto& a : t->properties) {
      if (a->set) {
        EXPECT_NO_THROW(env->DoString("pcall(function() local o = setmetatable({}, mt) o['" + a->name + "'] = thread end)"));
      }
    }
    for (auto& m : t->metas)
      if (m->name != "__eq") sweep(m->name, "mt['" + m->name + "']", "nil");
    for (auto& m : t->statics) sweep(m->name, "rawget(tt, '" + m->name + "')", "tt");
    if (!t->constructors.overloads.empty()) sweep("(constructor)", "function(...) return tt(...) end", "tt");
  }
  // Members whose object parameter takes any value (universal extensions) may accept a thread.
  std::vector<std::string> allowed;
  for (auto& m : BindingRegistry::Instance().Universal().methods) allowed.push_back(m->name);
  for (const std::string& a : accepted) {
    bool ok = false;
    for (auto& name : allowed) ok |= a.find("." + name + "(") != std::string::npos;
    EXPECT_TRUE(ok) << "accepted a wrong object: " << a;
  }
}

// Objects made by script constructors outlive their userdata while the host shares them, and may be
// released on another thread (their storage is recycled per thread).
TEST_F(HostTypes, ScriptMadeObjectsSharedWithTheHostOutliveTheirUserdata) {
  lua_State* L = env->State();
  std::vector<std::shared_ptr<Widget>> kept;
  for (int i = 0; i < 3; ++i) {
    env->DoString("made = W('m" + std::to_string(i) + "')");
    lua_getglobal(L, "made");
    kept.push_back(Stack<std::shared_ptr<Widget>>::Get(L, -1));
    lua_pop(L, 1);
  }
  env->DoString("made = nil for i = 1, 100 do local w = W('churn') end collectgarbage() collectgarbage()");
  EXPECT_EQ(kept[2]->name, "m2");
  const int held = Widget::Alive::n;
  std::thread([moved = std::move(kept)]() mutable { moved.clear(); }).join();
  env->Tick();  // the references dropped on the other thread go here
  env->DoString("for i = 1, 100 do local w = W('again') end collectgarbage() collectgarbage()");
  EXPECT_EQ(Widget::Alive::n, held - 3);
}

// A script-made object lives in its userdata; a host share pins that userdata, so the object neither
// moves nor dies while the host holds it, and it goes with the userdata once the host lets go.
TEST_F(HostTypes, ScriptMadeObjectsStayInTheirUserdataWhileTheHostHoldsThem) {
  lua_State* L = env->State();
  const int before = Widget::Alive::n;
  env->DoString("made = W('kept') seen = setmetatable({}, {__mode = 'v'}) seen[1] = made");
  lua_getglobal(L, "made");
  auto a = Stack<std::shared_ptr<Widget>>::Get(L, -1);
  auto b = Stack<std::shared_ptr<Widget>>::Get(L, -1);
  lua_pop(L, 1);
  EXPECT_EQ(a.use_count(), 2);  // one owner for every share
  env->DoString("made = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(Eval("seen[1] ~= nil").As<bool>());
  EXPECT_EQ(Widget::Alive::n, before + 1);
  env->Global().Set("back", a);
  EXPECT_TRUE(Eval("rawequal(back, seen[1])").As<bool>());
  env->DoString("back = nil");
  a.reset();
  b.reset();
  env->DoString("collectgarbage() collectgarbage()");
  EXPECT_TRUE(Eval("seen[1] == nil").As<bool>());
  EXPECT_EQ(Widget::Alive::n, before);
}

// Closing the environment frees every userdata; an object the host still holds stays readable and is
// destroyed once, by the host's last release, whichever thread and order that comes in. Its memory,
// in the environment's arena or not (a large object), goes with the last such release.
TEST_F(HostTypes, ScriptMadeObjectsHeldByTheHostOutliveTheEnvironment) {
  struct Case {
    const char* name;
    bool releaseBeforeClose;
    bool otherThread;
    bool largeFirst;
  };
  const Case cases[] = {
      {"released after close", false, false, false},
      {"released after close on another thread, the large one first", false, true, true},
      {"released on another thread before close, never ticked", true, true, false},
  };
  for (LuaEnv::Memory memory : {LuaEnv::Memory::Arena, LuaEnv::Memory::Malloc}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (memory == LuaEnv::Memory::Arena ? " (arena)" : " (malloc)"));
      env = std::make_unique<LuaEnv>(memory);
      env->DoString("small = CS.Lumeko.Test.Widget('kept') small.Count = 7 large = CS.Lumeko.Test.Bulky('big')");
      const int before = Widget::Alive::n;
      lua_State* L = env->State();
      std::shared_ptr<Widget> held[2];
      for (int i = 0; i < 2; ++i) {
        lua_getglobal(L, (i == 0) != c.largeFirst ? "small" : "large");
        held[i] = Stack<std::shared_ptr<Widget>>::Get(L, -1);
        lua_pop(L, 1);
      }
      auto release = [&](std::shared_ptr<Widget>& h) {
        if (c.otherThread) std::thread([p = std::move(h)]() mutable { p.reset(); }).join();
        else h.reset();
      };
      if (c.releaseBeforeClose) release(held[0]), release(held[1]);
      auto core = env->Core();
      env.reset();
      if (!c.releaseBeforeClose) {
        const auto& small = held[c.largeFirst ? 1 : 0];
        EXPECT_EQ(small->name, "kept");
        EXPECT_EQ(small->count, 7);
        EXPECT_EQ(Widget::Alive::n, before);
        // The objects live in the environment's memory, which stays until the last goes.
        EXPECT_EQ(core->arena.ChunkBytes() > 0, memory == LuaEnv::Memory::Arena);
        release(held[0]);
        EXPECT_EQ(Widget::Alive::n, before - 1);
        EXPECT_EQ(core->arena.ChunkBytes() > 0, memory == LuaEnv::Memory::Arena);
        release(held[1]);
      }
      EXPECT_EQ(Widget::Alive::n, before - 2);
      EXPECT_EQ(core->arena.ChunkBytes(), 0u);
      EXPECT_EQ(core->keptBlocks, 0u);
    }
  }
}

// A script can take away the registry pin of an object the host holds (the debug library is open to
// it); Lua then frees the block while the host still uses the object, and the host's release hands
// the block back to the open environment.
TEST_F(HostTypes, AnObjectWhosePinAScriptRemovedStaysTheHostsUntilItsRelease) {
  for (bool otherThread : {false, true}) {
    SCOPED_TRACE(otherThread ? "released on another thread" : "released on the owner thread");
    env = std::make_unique<LuaEnv>(LuaEnv::Memory::Arena);
    env->DoString("made = CS.Lumeko.Test.Widget('kept')");
    lua_State* L = env->State();
    lua_getglobal(L, "made");
    auto held = Stack<std::shared_ptr<Widget>>::Get(L, -1);
    lua_pop(L, 1);
    const int before = Widget::Alive::n;
    env->DoString(
        "local r = debug.getregistry() for k, v in pairs(r) do if rawequal(v, made) then r[k] = nil end end "
        "made = nil collectgarbage() collectgarbage()");
    auto core = env->Core();
    EXPECT_EQ(core->keptBlocks, 1u);
    EXPECT_EQ(held->name, "kept");
    if (otherThread) std::thread([p = std::move(held)]() mutable { p.reset(); }).join();
    else held.reset();
    EXPECT_EQ(Widget::Alive::n, before - 1);
    EXPECT_EQ(core->keptBlocks, 0u);
    EXPECT_EQ(core->keptFreed.size(), otherThread ? 1u : 0u);
    env->Tick();  // what another thread freed goes back here
    EXPECT_TRUE(core->keptFreed.empty());
  }
}

// The host can come to hold a script-made object from inside a finalizer; each such object is still
// destroyed exactly once and its memory goes back.
TEST_F(HostTypes, ScriptMadeObjectsHeldFromFinalizersAreDestroyedOnce) {
  std::vector<std::shared_ptr<Widget>> kept;
  std::vector<std::string> seen;
  auto fresh = [&] {
    env = std::make_unique<LuaEnv>();
    env->Global().Set("Keep", Engine::Delegate<void(std::shared_ptr<Widget>)>(
                                  [&kept](std::shared_ptr<Widget> w) { kept.push_back(std::move(w)); }));
    // Holds the object only for the call, as most host functions do.
    env->Global().Set("Use", Engine::Delegate<void(std::shared_ptr<Widget>)>(
                                 [&seen](std::shared_ptr<Widget> w) { seen.push_back(w->name); }));
    env->DoString("W = CS.Lumeko.Test.Widget");
  };

  // Used through short host shares by a finalizer while the environment closes, then read by the script.
  fresh();
  env->DoString("do local w = W('used') setmetatable({}, {__gc = function() Use(w) Use(w) Use(W(w.name .. '!')) end}) end");
  int before = Widget::Alive::n;
  env.reset();
  EXPECT_EQ(seen, (std::vector<std::string>{"used", "used", "used!"}));
  EXPECT_EQ(Widget::Alive::n, before - 1);

  // Made by a finalizer while the environment closes and never shared: it gets no finalizer of its own.
  fresh();
  env->DoString("never = setmetatable({}, {__gc = function() local w = W('never') end})");
  before = Widget::Alive::n;
  env.reset();
  EXPECT_EQ(Widget::Alive::n, before);

  // Made and shared by a script finalizer while the environment closes (it gets no finalizer itself).
  fresh();
  env->DoString("late = setmetatable({}, {__gc = function() Keep(W('late')) end})");
  before = Widget::Alive::n;
  env.reset();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(kept[0]);
  EXPECT_EQ(kept[0]->name, "late");
  EXPECT_EQ(Widget::Alive::n, before + 1);
  kept.clear();
  EXPECT_EQ(Widget::Alive::n, before);

  // Held by a host value that is finalized after the object while the environment closes.
  fresh();
  auto slot = std::make_shared<std::shared_ptr<Widget>>();
  env->Global().Set("holder", Engine::Delegate<void()>([slot] {}));
  env->DoString("made = W('held')");
  lua_State* L = env->State();
  lua_getglobal(L, "made");
  *slot = Stack<std::shared_ptr<Widget>>::Get(L, -1);
  lua_pop(L, 1);
  std::weak_ptr<Widget> watch = *slot;
  slot.reset();
  before = Widget::Alive::n;
  env.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Widget::Alive::n, before - 1);

  // Handed to the host by a script finalizer while its own finalization is queued in the same cycle.
  fresh();
  env->DoString("do local w = W('queued') setmetatable({}, {__gc = function() Keep(w) end}) end collectgarbage()");
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(kept[0]);
  EXPECT_EQ(kept[0]->name, "queued");
  before = Widget::Alive::n;
  kept.clear();
  EXPECT_EQ(Widget::Alive::n, before - 1);
  env->DoString("collectgarbage() collectgarbage()");
  EXPECT_TRUE(env->Core()->pinnedBlocks.empty());
}

// Lua gives userdata made while it closes no finalizer; what those host values hold must still go.
TEST_F(HostTypes, HostValuesPushedWhileTheEnvironmentClosesAreReleased) {
  struct Case {
    const char* what;
    const char* script;
  };
  const Case cases[] = {
      {"an object the host shares", "late = setmetatable({}, {__gc = function() local w = W.MakeShared('late') end})"},
      {"a callable pushed as a function", "late = setmetatable({}, {__gc = function() local f = MakeCallable() end})"},
      {"a boxed host value", "late = setmetatable({}, {__gc = function() local v = MakeBoxed() end})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env = std::make_unique<LuaEnv>();
    env->Global().Set("MakeCallable", Engine::Delegate<Engine::Delegate<void()>()>([] {
                        return Engine::Delegate<void()>([w = std::make_shared<Widget>("held")] {});
                      }));
    env->Global().Set("MakeBoxed", Engine::Delegate<Engine::Reflection::Value()>([] {
                        return Engine::Reflection::Value::Shared(std::make_shared<Widget>("boxed"));
                      }));
    env->DoString("W = CS.Lumeko.Test.Widget");
    env->DoString(c.script);
    int before = Widget::Alive::n;
    auto core = env->Core();
    env.reset();
    EXPECT_EQ(Widget::Alive::n, before);
    EXPECT_TRUE(core->pinnedBlocks.empty());
  }
}

// Finalizers run newest first while the environment closes, and no collection clears the identity
// cache then: a script finalizer can push an object whose cached box was finalized before it.
TEST_F(HostTypes, ObjectsPushedAgainAfterTheirBoxWasFinalizedWhileClosingGetANewBox) {
  // `late` is older than the box made by GetRaw(), so the box is finalized first.
  env = std::make_unique<LuaEnv>();
  auto keep = std::make_shared<Widget>("kept");
  std::weak_ptr<Widget> watch = keep;
  env->Global().Set("GetRaw", Engine::Delegate<Widget*()>([raw = keep.get()] { return raw; }));
  env->Global().Set("GetShared", Engine::Delegate<std::shared_ptr<Widget>()>([watch] { return watch.lock(); }));
  std::string seen;
  env->Global().Set("Report", Engine::Delegate<void(std::string)>([&seen](std::string s) { seen = s; }));
  env->DoString("late = setmetatable({}, {__gc = function() Report(GetShared().name) end}) b = GetRaw()");
  env.reset();
  EXPECT_EQ(seen, "kept");
  keep.reset();
  EXPECT_TRUE(watch.expired()) << "the owner was put into the finalized box and never released";

  env = std::make_unique<LuaEnv>();
  env->Global().Set("GetRaw", Engine::Delegate<Widget*()>([] { return &LuaTestTypes::Singleton(); }));
  env->Global().Set("Report", Engine::Delegate<void(std::string)>([&seen](std::string s) { seen = s; }));
  env->DoString("late = setmetatable({}, {__gc = function() local ok, e = pcall(function() return GetRaw().name end) "
                "Report(tostring(ok) .. ':' .. tostring(e)) end}) b = GetRaw()");
  env.reset();
  EXPECT_EQ(seen, "true:single");
}

namespace {
// Copying it throws, as a copy that runs out of memory would.
struct Fragile {
  Fragile() = default;
  Fragile(Fragile&&) noexcept = default;
  Fragile(const Fragile&) { throw std::runtime_error("no copy"); }
  Fragile& operator=(Fragile&&) noexcept = default;
  Fragile& operator=(const Fragile&) = default;
};
}  // namespace

// A host result whose copy into Lua throws becomes a Lua error and leaves nothing half-made behind.
TEST_F(HostTypes, AHostResultWhoseCopyThrowsLeavesNoHalfMadeValue) {
  env->Global().Set("Fragiles", Engine::Delegate<std::vector<Fragile>()>([] {
                      std::vector<Fragile> v;
                      v.emplace_back();
                      return v;
                    }));
  env->DoString("ok, err = pcall(Fragiles) collectgarbage() collectgarbage()");
  EXPECT_FALSE(env->Global().Get<bool>("ok"));
  EXPECT_NE(env->Global().Get<std::string>("err").find("no copy"), std::string::npos);
}
