/*
 * Makes a few engine types and a family of test types known to the Lua binding layer, so that
 * tests can reach them by name. One function does all of it, once per process, through chained
 * calls that each add a constructor, member, event or static to the type named by Bind. Every type
 * given to Base is itself bound further up.
 */
#include "tests/Platform/Lua/BindingFixture.h"

#include <mutex>

namespace LuaTestTypes {

void RegisterTestBindings() {
  // Shared by all callers, so later calls do nothing and simultaneous ones wait until the
  // registration is complete. If the registration throws, the flag stays unset and the next call
  // starts again from the top.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<Engine::Object>("Engine.Object").Property("name", [](const Engine::Object& o) { return o.name(); });
    Bind<Engine::GameObject>("Engine.GameObject").Base<Engine::Object>();
    // Takes a pointer, unlike the name getter above, so that it can answer for a null object.
    Extend<Engine::Object>().Extension("IsNull", [](Engine::Object* o) { return o == nullptr; });

    Bind<Mode>("Lumeko.Test.Widget.Mode").Value("Off", Mode::Off).Value("On", Mode::On).Value("Auto", Mode::Auto);
    // Names are case-sensitive: "count" is the field, read-only, while "Count" goes through the
    // getter and setter. The casts on Kind are needed because the bare name of an overloaded
    // member function does not tell the compiler which one is meant.
    Bind<Widget>("Lumeko.Test.Widget")
        .Constructor<>()
        .Constructor<std::string>()
        .Field("name", &Widget::name)
        .Field("mode", &Widget::mode)
        .ReadOnlyField("count", &Widget::count)
        .Property("Count", &Widget::Count, &Widget::SetCount)
        .Property("WriteOnly", nullptr, &Widget::SetCount)
        .Method("Add", &Widget::Add, 10)
        .Method("Kind", static_cast<std::string (Widget::*)(const std::string&) const>(&Widget::Kind))
        .Method("Kind", static_cast<std::string (Widget::*)(Engine::Reflection::Value) const>(&Widget::Kind))
        .Method("Kind", static_cast<std::string (Widget::*)(const std::vector<int>&) const>(&Widget::Kind))
        .Method("Kind", static_cast<std::string (Widget::*)(int, int) const>(&Widget::Kind))
        .Method("Kind", static_cast<std::string (Widget::*)(const Engine::Vector2&) const>(&Widget::Kind))
        .Method("Kind", static_cast<std::string (Widget::*)(const Engine::Vector3&) const>(&Widget::Kind))
        .Method("TryDivide", &Widget::TryDivide)
        .Method("Fail", &Widget::Fail)
        .Method("Fire", &Widget::Fire)
        .Method("Names", &Widget::Names)
        .Method("Scores", &Widget::Scores)
        .Method("CallBack", &Widget::CallBack)
        .Extension("Twice", &Twice)
        .Event("onChanged", &Widget::onChanged)
        .Event("onCompute", &Widget::onCompute)
        .StaticEvent("onGlobal", &Widget::onGlobal)
        .StaticField("created", &Widget::created)
        .StaticMethod("MakeShared", &MakeShared)
        .StaticProperty("Single", [] { return &Singleton(); });
    Bind<Gadget>("Lumeko.Test.Gadget").Base<Widget>().Constructor<std::string>().Method("Extra", &Gadget::Extra);
    Bind<Bulky>("Lumeko.Test.Bulky").Base<Widget>().Constructor<std::string>();
  });
}

}  // namespace LuaTestTypes
