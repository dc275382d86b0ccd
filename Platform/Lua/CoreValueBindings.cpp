// Bindings of the engine value types (their fields as the type registry lists them, constructors,
// arithmetic), of host type values and of host tasks.
#include <mutex>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"

namespace Engine::Lua {

namespace {

// Describes the engine's value types, host type values and host tasks to the script layer, so that
// scripts can build them, read them and calculate with them. RegisterCoreValueBindings takes the
// types in turn: Bind opens a type's entry under its script name and the chained calls add members
// to it. Two helpers add the operators that several types share, and types with other operand
// pairings add theirs in the chain. Repeating a name adds an overload.
template <class V>
void Arithmetic(ClassBinder<V>& b) {
  // Lua asks __eq only when two distinct objects of the same basic kind are compared, so comparing
  // a vector with a number gives false without coming here.
  b.Meta("__add", [](const V& a, const V& c) { return a + c; })
      .Meta("__sub", [](const V& a, const V& c) { return a - c; })
      .Meta("__eq", [](const V& a, const V& c) { return a == c; });
}

// V must multiply by a float from either side, divide by one and negate. Lua passes operands in
// written order, so v * 2 and 2 * v each need their own __mul signature.
template <class V>
void Scaling(ClassBinder<V>& b) {
  b.Meta("__mul", [](const V& a, float s) { return a * s; })
      .Meta("__mul", [](float s, const V& a) { return a * s; })
      .Meta("__div", [](const V& a, float s) { return a / s; })
      .Meta("__unm", [](const V& a) { return -a; });
}

}  // namespace

void RegisterCoreValueBindings() {
  static std::once_flag once;
  // Threads that arrive during the first run wait for it to end, and later calls return at once,
  // so the bindings are complete whenever this function returns normally.
  std::call_once(once, [] {
    // The binder only refers to the registry's entry, so the binding outlives this local.
    auto v2 = Bind<Vector2>("Engine.Vector2");
    v2.RegisteredFields().Constructor<>().Constructor<float, float>()
        .Property("magnitude", &Vector2::magnitude).Property("normalized", &Vector2::normalized)
        .StaticProperty("zero", &Vector2::zero).StaticProperty("one", &Vector2::one)
        .StaticMethod("Dot", &Vector2::Dot).StaticMethod("Distance", &Vector2::Distance)
        .StaticMethod("Lerp", &Vector2::Lerp)
        .ToString([](const Vector2& v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; });
    Arithmetic(v2);
    Scaling(v2);

    auto v3 = Bind<Vector3>("Engine.Vector3");
    v3.RegisteredFields()
        .Constructor<>().Constructor<float, float>().Constructor<float, float, float>()
        .Property("magnitude", &Vector3::magnitude).Property("sqrMagnitude", &Vector3::sqrMagnitude)
        .Property("normalized", &Vector3::normalized)
        .StaticProperty("zero", &Vector3::zero).StaticProperty("one", &Vector3::one)
        .StaticProperty("up", &Vector3::up).StaticProperty("right", &Vector3::right)
        .StaticProperty("forward", &Vector3::forward)
        .StaticMethod("Dot", &Vector3::Dot).StaticMethod("Cross", &Vector3::Cross)
        .StaticMethod("Distance", &Vector3::Distance).StaticMethod("Lerp", &Vector3::Lerp)
        .StaticMethod("Scale", &Vector3::Scale).StaticMethod("Min", &Vector3::Min).StaticMethod("Max", &Vector3::Max)
        .ToString([](const Vector3& v) {
          // std::to_string writes six decimals: (1, 0.5, 0) reads "(1.000000, 0.500000,
          // 0.000000)", and 1e-7 shows as 0.000000. The text is for reading, not for comparing
          // values.
          return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
        });
    Arithmetic(v3);
    Scaling(v3);

    auto v4 = Bind<Vector4>("Engine.Vector4");
    // Scaling is not used here: the chain binds v * 2 alone, without the 2 * v, division and
    // negation overloads.
    v4.RegisteredFields()
        .Constructor<>().Constructor<float, float, float, float>()
        .Meta("__mul", [](const Vector4& a, float s) { return a * s; });
    Arithmetic(v4);

    auto v2i = Bind<Vector2Int>("Engine.Vector2Int");
    v2i.RegisteredFields().Constructor<>().Constructor<int, int>()
        .Meta("__mul", [](const Vector2Int& a, int s) { return a * s; });
    Arithmetic(v2i);

    auto v3i = Bind<Vector3Int>("Engine.Vector3Int");
    v3i.RegisteredFields()
        .Constructor<>().Constructor<int, int, int>();
    Arithmetic(v3i);

    // Equality is bound by itself because Arithmetic would also add + and -.
    auto q = Bind<Quaternion>("Engine.Quaternion");
    // Euler is overloaded, so its address is ambiguous until a cast picks one signature; both then
    // share one script name. For __mul the right operand decides: a quaternion gives a quaternion,
    // a Vector3 gives a vector, and the quaternion stands on the left in both.
    q.RegisteredFields()
        .Constructor<>().Constructor<float, float, float, float>()
        .StaticProperty("identity", &Quaternion::identity)
        .StaticMethod("Euler", static_cast<Quaternion (*)(Vector3)>(&Quaternion::Euler))
        .StaticMethod("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler))
        .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
        .Property("eulerAngles", &Quaternion::eulerAngles)
        .Meta("__mul", [](const Quaternion& a, const Quaternion& c) { return a * c; })
        .Meta("__mul", [](const Quaternion& a, const Vector3& v) { return a * v; })
        .Meta("__eq", [](const Quaternion& a, const Quaternion& c) { return a == c; });

    auto c = Bind<Color>("Engine.Color");
    c.RegisteredFields()
        .Constructor<>().Constructor<float, float, float>().Constructor<float, float, float, float>()
        .StaticProperty("white", &Color::white).StaticProperty("black", &Color::black)
        .StaticProperty("clear", &Color::clear).StaticMethod("Lerp", &Color::Lerp)
        .Meta("__mul", [](const Color& a, float s) { return a * s; })
        .Meta("__mul", [](const Color& a, const Color& o) { return a * o; });
    Arithmetic(c);

    Bind<Color32>("Engine.Color32")
        .RegisteredFields()
        .Constructor<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>()
        .Meta("__eq", [](const Color32& a, const Color32& o) { return a == o; });

    // Center, size, position and the edges are bound with getters only, so scripts can change a
    // Rect only through its registered fields.
    Bind<Rect>("Engine.Rect")
        .RegisteredFields()
        .Constructor<>().Constructor<float, float, float, float>()
        .Property("center", &Rect::center).Property("size", &Rect::size).Property("position", &Rect::position)
        .Property("xMin", &Rect::xMin).Property("yMin", &Rect::yMin).Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax).Method("Contains", &Rect::Contains).Method("Overlaps", &Rect::Overlaps)
        .Meta("__eq", [](const Rect& a, const Rect& o) {
          // The comparison is exact, with no tolerance: rects that differ by a rounding error are
          // unequal, and one with a NaN field does not equal its own copy.
          return a.x == o.x && a.y == o.y && a.width == o.width && a.height == o.height;
        });

    Bind<Bounds>("Engine.Bounds")
        .RegisteredFields()
        .Meta("__eq", [](const Bounds& a, const Bounds& o) { return a == o; });

    // A bound type goes by the name given to Bind; with a null binding the type registry's name is
    // used instead.
    Bind<HostType>("System.Type")
        .Property("FullName", [](const HostType& t) { return t.binding ? t.binding->fullName : t.type.FullName(); })
        .Property("Name", [](const HostType& t) {
          std::string full = t.binding ? t.binding->fullName : t.type.FullName();
          auto dot = full.rfind('.');
          // "Engine.Vector2" has its last dot at 6, so the name starts at 7 and reads "Vector2". A
          // name without a dot is returned whole.
          return dot == std::string::npos ? full : full.substr(dot + 1);
        })
        .Meta("__eq", [](const HostType& a, const HostType& o) { return a.binding == o.binding && a.type == o.type; })
        .ToString([](const HostType& t) { return t.binding ? t.binding->fullName : t.type.FullName(); });

    Bind<ScriptTask>("Engine.Async.Task")
        .Property("IsDone", &ScriptTask::IsDone)
        .Property("IsCompletedSuccessfully", &ScriptTask::IsCompletedSuccessfully)
        .Property("IsFaulted", &ScriptTask::IsFaulted)
        .Property("IsCanceled", &ScriptTask::IsCanceled)
        .Property("Exception", [](const ScriptTask& t) -> std::optional<std::string> {
          std::string m = t.ErrorMessage();
          // Only a task that neither failed nor was cancelled and has no message gives no value. A
          // faulted task with an empty message still gives an empty string, so scripts can tell
          // the two apart.
          if (m.empty() && !t.IsFaulted() && !t.IsCanceled()) return std::nullopt;
          return m;
        })
        .Property("Result", [](const ScriptTask& t, lua_State* L) {
          // A return of 0 means there is no result to read, and popping then would remove a value
          // that belongs to someone else.
          if (t.PushResult(L) == 0) return LuaValue();
          // The value is captured while it is still on top, then popped to leave the stack level.
          LuaValue v = LuaValue::FromStack(L, -1);
          lua_pop(L, 1);
          return v;
        });
  });
}

}  // namespace Engine::Lua
