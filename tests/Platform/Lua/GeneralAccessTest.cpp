// Registry-only types reached from scripts: members made from the type registry, boxed calls, errors.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/detail/Stack.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Test::Reg {

// Scripts see the constants as plain numbers, so the explicit values matter: the cases below
// expect Dark + Light to give 3 and a stored Light to read back as 2.
enum class Shade { Dark = 1, Light = 2 };
LUMEKO_REFLECTABLE(Shade);

struct Point {
  int x = 0, y = 0;
};
LUMEKO_REFLECTABLE(Point);

class Counter {
 public:
  Counter() = default;
  Counter(int start, std::string l) : value(start), label(std::move(l)) {}
  virtual ~Counter() = default;

  int value = 0;
  std::string label;
  Shade shade = Shade::Dark;
  Point at;
  static inline int made = 0;

  int Add(int by) { return value += by; }
  std::string Add(const std::string& s) { return label += s; }
  // For an odd value `out` is left unwritten, yet the script still gets a second result: a value
  // of 3 yields false and 0, a value of 4 yields true and 2.
  bool TryHalf(int& out) const {
    if (value % 2) return false;
    out = value / 2;
    return true;
  }
  int Total(const std::vector<int>& xs) const {
    int s = 0;
    for (int x : xs) s += x;
    return s;
  }
  int Apply(const std::function<int(int)>& f) const { return f(value); }
  void Fail() const { throw std::runtime_error("counter failed"); }
  int Twice() const { return value * 2; }
  int Secret() const { return secret_; }
  // Registered on Counter alone. The call through the member pointer is still virtual, so a
  // Special answers "special" without registering a Kind of its own.
  virtual std::string Kind() const { return "counter"; }

 private:
  int secret_ = 9;
  // The registration below forms `&Counter::secret_`, which needs access to the private section.
  LUMEKO_REFLECT_FRIEND(Counter);
};
LUMEKO_REFLECTABLE(Counter);

class Special : public Counter {
 public:
  std::string Kind() const override { return "special"; }
  std::string Only() const { return "only"; }
};
LUMEKO_REFLECTABLE(Special);

LUMEKO_REFLECT(Shade) { r.Constant("Dark", Shade::Dark).Constant("Light", Shade::Light); }
LUMEKO_REFLECT(Point) {
  // As a value kind, reading `c.at` hands the script a copy: setting x to 3 on it leaves the
  // counter's own x at 0.
  r.Kind(Engine::Reflection::TypeKind::Value);
  r.Field("x", &Point::x);
  r.Field("y", &Point::y);
}
LUMEKO_REFLECT(Counter) {
  r.Constructor<>();
  // One default for two parameters fills the last one, so `C(4)` gets the label "none" while
  // `start` has to be passed.
  r.Constructor<int, std::string>().Names("start", "label").Defaults(std::string("none"));
  r.Field("value", &Counter::value);
  r.Field("label", &Counter::label);
  r.Field("shade", &Counter::shade);
  r.Field("at", &Counter::at);
  r.Field("secret_", &Counter::secret_).NonPublic();
  r.StaticField("made", &Counter::made);
  // Only a getter is given, which is why assigning to Double is expected to fail as read-only.
  r.Property("Double", &Counter::Twice);
  // The cast picks one of the two C++ overloads. The default of 1 belongs to this one, so `Add()`
  // on a counter of 4 returns 5.
  r.Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add)).Defaults(1);
  r.Method("Add", static_cast<std::string (Counter::*)(const std::string&)>(&Counter::Add));
  r.Method("TryHalf", &Counter::TryHalf);
  r.Method("Total", &Counter::Total);
  r.Method("Apply", &Counter::Apply);
  r.Method("Fail", &Counter::Fail);
  r.Method("Kind", &Counter::Kind);
  r.Method("Hidden", &Counter::Secret).Script(false);
  r.StaticMethod("Make", [](int v) { return std::make_shared<Counter>(v, "made"); });
}
LUMEKO_REFLECT(Special) {
  // The link to the base lets a Special reach Counter's members from a script: `Add(2)` on a fresh
  // one returns 2.
  r.Base<Counter>();
  r.Constructor<>();
  r.Method("Only", &Special::Only);
}

}  // namespace Lumeko::Test::Reg

namespace {

using namespace Engine::Lua;
using Lumeko::Test::Reg::Counter;
using Lumeko::Test::Reg::Special;

class GeneralAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both types are requested before the environment exists and before the script below looks
    // names up under CS. Counter is not requested by name; it is Special's registered base.
    Engine::Reflection::TypeOf<Special>();
    Engine::Reflection::TypeOf<Lumeko::Test::Reg::Shade>();
    env = std::make_unique<LuaEnv>();
    // R and C stay globals of this environment, and the scripts in the cases rely on them.
    env->DoString("R = CS.Lumeko.Test.Reg; C = R.Counter");
  }
  void TearDown() override {
    // The environment closes first, while the engine state it ran with is still in place.
    env.reset();
    Engine::PlayerLoop::ResetEngine();
  }
  // Gives back just the first result, as text. The conversion happens inside the try, so a
  // LuaException from it also comes back as "error: ..." text instead of ending the test; other
  // exception types pass through.
  std::string Eval(const std::string& code) {
    try {
      auto r = env->DoString(code);
      return r.empty() ? "(nothing)" : r[0].As<std::string>();
    } catch (const LuaException& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::unique_ptr<LuaEnv> env;
};

TEST_F(GeneralAccess, MembersFromTheRegistry) {
  struct Case {
    const char* code;
    const char* expect;
  };
  // The cases share one environment, so each keeps its objects in locals. `C.made` is a C++ static
  // and keeps its 4 even after the environment is gone.
  const Case cases[] = {
      {"local c = C(4, 'a') return c.label .. c.value", "a4"},
      {"local c = C(4) return c.label", "none"},  // default argument
      {"local c = C() return tostring(c.value)", "0"},
      {"local c = C(4) return tostring(c:Add())", "5"},
      {"local c = C(4) return tostring(c:Add(3))", "7"},
      {"local c = C(4, 'x') return c:Add('y')", "xy"},  // overloads by argument kind
      {"local c = C(4) local ok, h = c:TryHalf() return tostring(ok) .. h", "true2"},
      {"local c = C(3) local ok, h = c:TryHalf() return tostring(ok) .. tostring(h)", "false0"},
      {"local c = C(1) return tostring(c:Total({1, 2, 3}))", "6"},
      {"local c = C(5) return tostring(c:Apply(function(v) return v * 10 end))", "50"},
      {"local c = C(5) return tostring(c.Double)", "10"},
      {"local c = C(5) c.value = 8 c.label = 'z' return c.label .. c.value", "z8"},
      {"local c = C(5) c.shade = R.Shade.Light return tostring(c.shade)", "2"},
      {"return tostring(R.Shade.Dark + R.Shade.Light)", "3"},
      {"local c = C(5) local p = c.at p.x = 3 return tostring(c.at.x)", "0"},  // value types are copies
      {"C.made = 4 return tostring(C.made)", "4"},
      {"local c = C.Make(6) return c.label .. c.value", "made6"},
      {"local c = C(5) return tostring(c.secret_) .. tostring(c.Hidden)", "nilnil"},  // not for scripts
      {"local s = R.Special() return s:Kind() .. s:Only() .. tostring(s:Add(2))", "specialonly2"},
      {"return typeof(C).FullName", "Lumeko.Test.Reg.Counter"},
      {"return tostring(CS.Lumeko.Test.Reg.Nothing)", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expect) << c.code;
}

TEST_F(GeneralAccess, WrongUseIsALuaError) {
  struct Case {
    const char* code;
    const char* fragment;
  };
  const Case cases[] = {
      {"C(1):Fail()", "counter failed"},
      {"C(1):Add({})", "invalid arguments to 'Add'"},
      {"C(1):Total({'a'})", "cannot convert"},
      {"C(1).Double = 3", "read-only"},
      {"C(1).value = 'text'", "bad argument"},
      {"local f = C(1).Kind f(nil)", "host object expected"},
      {"C(1, 2, 3, 4)", "Lumeko.Test.Reg.Counter"},
      {"C.Make('six')", "bad argument #1 to 'Make'"},
  };
  for (const Case& c : cases) {
    std::string got = Eval(c.code);
    // The prefix shows that an exception was thrown; without it, a script merely returning the
    // expected fragment would pass.
    EXPECT_NE(got.find("error: "), std::string::npos) << c.code << " -> " << got;
    EXPECT_NE(got.find(c.fragment), std::string::npos) << c.code << " -> " << got;
  }
}

TEST_F(GeneralAccess, HostObjectsKeepIdentityAndShowTheirMostDerivedType) {
  // Lives on the stack and is pushed by pointer, so it must outlast the script calls below. It is
  // gone before TearDown closes the environment.
  Special s;
  s.value = 11;
  lua_State* L = env->State();
  // Pushed through the base pointer first, so `a:Only()` can work only if the push finds the
  // object's real type. `rawequal` then shows that both pushes gave the same Lua value, with no
  // `__eq` involved.
  PushValue(L, static_cast<Counter*>(&s));
  lua_setglobal(L, "a");
  PushValue(L, &s);
  lua_setglobal(L, "b");
  EXPECT_EQ(Eval("return tostring(rawequal(a, b))"), "true");
  EXPECT_EQ(Eval("return a:Only() .. a.value"), "only11");
  // Handed back as a typed host parameter and as `object`.
  lua_getglobal(L, "a");
  EXPECT_EQ(Stack<Counter*>::Match(L, -1), 2);
  EXPECT_EQ(Stack<Counter*>::Get(L, -1), &s);
  // Getting the address of `s` back shows that the boxed value refers to the object itself and not
  // to a copy.
  EXPECT_EQ(Stack<Engine::Reflection::Value>::Get(L, -1).TryGet<Special>(), &s);
  lua_pop(L, 1);
}

}  // namespace
