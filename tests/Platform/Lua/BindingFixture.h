// Host types bound for the binding tests: a class with every member kind, overloads, events, enums.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Core/Event.h"
#include "Platform/Lua/LuaEnv.h"

namespace LuaTestTypes {

enum class Mode { Off = 0, On = 1, Auto = 7 };

class Widget {
 public:
  Widget() = default;
  explicit Widget(std::string n) : name(std::move(n)) {}
  virtual ~Widget() = default;

  // Counts the widgets alive, so tests see each destroyed exactly once.
  struct Alive {
    Alive() { ++n; }
    Alive(const Alive&) { ++n; }
    Alive& operator=(const Alive&) = default;
    ~Alive() { --n; }
    static inline std::atomic<int> n{0};
  } alive;
  std::string name = "w";
  int count = 0;
  Mode mode = Mode::Off;
  Engine::Event<void(int)> onChanged;
  Engine::Event<int(int)> onCompute;
  static inline Engine::Event<void(std::string)> onGlobal;
  static inline int created = 0;

  int Add(int a, int b = 10) const { return a + b; }
  std::string Kind(const std::string&) const { return "text"; }
  std::string Kind(Engine::Reflection::Value) const { return "object"; }
  std::string Kind(const std::vector<int>&) const { return "array"; }
  std::string Kind(int, int) const { return "two"; }
  std::string Kind(const Engine::Vector2&) const { return "vector2"; }
  std::string Kind(const Engine::Vector3&) const { return "vector3"; }
  bool TryDivide(int a, int b, int& out) const {
    if (b == 0) return false;
    out = a / b;
    return true;
  }
  void Fail(const std::string& why) const { throw std::runtime_error(why); }
  int Count() const { return count; }
  void SetCount(int c) { count = c; }
  int Fire(int v) {
    onChanged.Invoke(v);
    return onCompute.Invoke(v);
  }
  std::vector<std::string> Names() const { return {"a", "b", "c"}; }
  std::map<std::string, int> Scores() const { return {{"x", 1}, {"y", 2}}; }
  int CallBack(Engine::Lua::LuaFunction f, int v) const { return f.Call<int>(v); }
};

class Gadget : public Widget {
 public:
  using Widget::Widget;
  std::string Extra() const { return "gadget:" + name; }
};

// A script-made object too large for the environment's small blocks.
class Bulky : public Widget {
 public:
  using Widget::Widget;
  char payload[600] = {};
};

// What scripts can exercise as extensions and statics.
inline int Twice(const Widget& w, int v) { return v * 2 + w.count; }
inline std::shared_ptr<Widget> MakeShared(const std::string& n) { return std::make_shared<Widget>(n); }

// A borrowed singleton (pushed by pointer; identity must hold).
inline Widget& Singleton() {
  static Widget w("single");
  return w;
}

void RegisterTestBindings();

}  // namespace LuaTestTypes
