// Registration of a host type for scripts, one line per member, in the module's <Module>Bindings.cpp:
//
//   void RegisterAudioBindings() {
//     using namespace Lumeko::Modules::Audio;
//     Engine::Lua::Bind<AudioManager>("Lumeko.Modules.Audio.AudioManager")
//         .Base<Engine::Component>()
//         .StaticProperty("Instance", &AudioManager::Instance)
//         .Method("PlayMusic", &AudioManager::PlayMusic, /*defaults:*/ true, 1.0f)
//         .Method("PlaySound", &AudioManager::PlaySoundOnce)            // overloads: repeat the name
//         .Method("PlaySound", &AudioManager::PlaySoundAt)
//         .Property("MusicVolume", &AudioManager::MusicVolume, &AudioManager::SetMusicVolume)
//         .Field("defaultClip", &AudioManager::defaultClip)
//         .Event("onMusicEnd", &AudioManager::onMusicEnd)                // obj:onMusicEnd("+", f)
//         .StaticMethod("Create", &AudioManager::Create)
//         .Constructor<std::string>();                                    // CS.X.AudioManager("name")
//     Engine::Lua::Extend<Engine::Transform>().Extension("SetX", &TransformExtension::SetX);
//   }
//
// Methods take member function pointers or any callable whose first parameter is the object
// (extension methods are such callables); statics take any callable. Trailing values after the
// callable are its default arguments. See Invoker.h for how parameters cross.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/detail/ObjectPool.h"
#include "Platform/Lua/detail/Stack.h"

namespace Engine::Lua {

// A parameter that takes any script value and ignores it (the type table of `T:staticEvent(op, f)`).
struct AnyArg {};
template <>
struct Stack<AnyArg> {
  static int Match(lua_State*, int) { return 1; }
  static AnyArg Get(lua_State*, int) { return {}; }
  static const char* Name() { return "value"; }
};

namespace detail {
template <class E>
void ChangeEvent(E& ev, const std::string& op, const typename E::Handler& h) {
  if (op == "+") ev.Add(h);
  else if (op == "-") ev.Remove(h);
  else throw std::invalid_argument("an event takes \"+\" or \"-\", not \"" + op + "\"");
}
}  // namespace detail

template <class T>
class ClassBinder {
 public:
  explicit ClassBinder(TypeBinding& t) : t_(t) {}
  TypeBinding& Binding() { return t_; }

  template <class B>
  ClassBinder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeBinding* b = BindingOf<B>();
    if (!b) throw std::logic_error("bind the base type before " + t_.fullName);
    t_.base = b;
    t_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  template <class F, class... D>
  ClassBinder& Method(const std::string& name, F f, D... defaults) {
    return Add(t_.methods, name, std::move(f), std::move(defaults)...);
  }
  template <class F, class... D>
  ClassBinder& Extension(const std::string& name, F f, D... defaults) {
    return Add(t_.methods, name, std::move(f), std::move(defaults)...);
  }
  template <class F, class... D>
  ClassBinder& StaticMethod(const std::string& name, F f, D... defaults) {
    return Add(t_.statics, name, std::move(f), std::move(defaults)...);
  }
  // A metamethod ("__add", "__eq", "__lt", "__unm", ...); repeat the name for operand overloads.
  template <class F>
  ClassBinder& Meta(const std::string& name, F f) {
    return Add(t_.metas, name, std::move(f));
  }

  // Read-only with one accessor; pass nullptr as getter for a write-only property.
  template <class G>
  ClassBinder& Property(const std::string& name, G getter) {
    return Property(name, std::move(getter), nullptr);
  }
  template <class G, class S>
  ClassBinder& Property(const std::string& name, G getter, S setter) {
    Accessor& a = TypeBinding::Named(t_.properties, name);
    if constexpr (!std::is_null_pointer_v<G>) a.get = detail::MakeOverload(&a.name, std::move(getter));
    if constexpr (!std::is_null_pointer_v<S>) a.set = detail::MakeOverload(&a.name, std::move(setter));
    return *this;
  }
  template <class M, class C = T>
  ClassBinder& Field(const std::string& name, M C::*field) {
    return Property(name, [field](const T& o) -> const M& { return o.*field; },
                    [field](T& o, M v) { o.*field = std::move(v); });
  }
  template <class M, class C = T>
  ClassBinder& ReadOnlyField(const std::string& name, M C::*field) {
    return Property(name, [field](const T& o) -> const M& { return o.*field; });
  }

  template <class G>
  ClassBinder& StaticProperty(const std::string& name, G getter) {
    return StaticProperty(name, std::move(getter), nullptr);
  }
  template <class G, class S>
  ClassBinder& StaticProperty(const std::string& name, G getter, S setter) {
    Accessor& a = TypeBinding::Named(t_.staticProperties, name);
    if constexpr (!std::is_null_pointer_v<G>) a.get = detail::MakeOverload(&a.name, std::move(getter));
    if constexpr (!std::is_null_pointer_v<S>) a.set = detail::MakeOverload(&a.name, std::move(setter));
    return *this;
  }
  template <class V>
  ClassBinder& StaticField(const std::string& name, V* field) {
    return StaticProperty(name, [field]() -> const V& { return *field; }, [field](V v) { *field = std::move(v); });
  }
  template <class V>
  ClassBinder& ReadOnlyStaticField(const std::string& name, const V* field) {
    return StaticProperty(name, [field]() -> const V& { return *field; });
  }

  // obj:name("+", f) adds f, obj:name("-", f) removes one registration. E has Handler, Add, Remove.
  template <class E, class C = T>
  ClassBinder& Event(const std::string& name, E C::*member) {
    return Add(t_.methods, name, [member](T& o, const std::string& op, typename E::Handler h) {
      detail::ChangeEvent(o.*member, op, h);
    });
  }
  // T:name("+", f) on the type table.
  template <class E>
  ClassBinder& StaticEvent(const std::string& name, E* ev) {
    return Add(t_.statics, name, [ev](AnyArg, const std::string& op, typename E::Handler h) {
      detail::ChangeEvent(*ev, op, h);
    });
  }

  // CS.X.T(args...): class objects are owned by their userdata (built inside it where they fit), value
  // types are copies.
  template <class... A, class... D>
  ClassBinder& Constructor(D... defaults) {
    if constexpr (IsValueType<T>::value) {
      return Add(t_.constructors, [](A... a) { return T(std::forward<A>(a)...); }, std::move(defaults)...);
    } else if constexpr (detail::kInlineObject<T>) {
      t_.destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
      return Add(t_.constructors,
                 [](lua_State* L, A... a) {
                   detail::PushInline<T>(L, BindingOf<T>(), std::forward<A>(a)...);
                   return detail::OnStack{};
                 },
                 std::move(defaults)...);
    } else {
      return Add(t_.constructors, [](A... a) { return Fresh<T>{detail::MakePooled<T>(std::forward<A>(a)...)}; },
                 std::move(defaults)...);
    }
  }
  // A constructor through any callable returning T, std::shared_ptr<T> or T*.
  template <class F, class... D>
  ClassBinder& Factory(F f, D... defaults) {
    return Add(t_.constructors, std::move(f), std::move(defaults)...);
  }

  // Enums: a named constant on the type table.
  ClassBinder& Value(const std::string& name, T value) {
    static_assert(std::is_enum_v<T>);
    t_.enumValues.emplace_back(name, static_cast<std::int64_t>(value));
    return *this;
  }

  // obj[i] with integer keys (0-based as the host indexes); pass nullptr as setter for read-only.
  template <class G, class S = std::nullptr_t>
  ClassBinder& Indexer(G getter, S setter = nullptr) {
    t_.indexer.name = "Item";
    t_.indexer.get = detail::MakeOverload(&t_.indexer.name, std::move(getter));
    if constexpr (!std::is_null_pointer_v<S>) t_.indexer.set = detail::MakeOverload(&t_.indexer.name, std::move(setter));
    return *this;
  }
  // obj["key"] for text keys not naming a member.
  template <class G, class S = std::nullptr_t>
  ClassBinder& KeyIndexer(G getter, S setter = nullptr) {
    t_.keyIndexer.name = "Item";
    t_.keyIndexer.get = detail::MakeOverload(&t_.keyIndexer.name, std::move(getter));
    if constexpr (!std::is_null_pointer_v<S>) t_.keyIndexer.set = detail::MakeOverload(&t_.keyIndexer.name, std::move(setter));
    return *this;
  }
  template <class F>
  ClassBinder& Length(F f) {
    static const std::string name = "__len";
    t_.length = detail::MakeOverload(&name, std::move(f));
    return *this;
  }
  template <class F>
  ClassBinder& ToString(F f) {
    static const std::string name = "__tostring";
    t_.toString = detail::MakeOverload(&name, std::move(f));
    return *this;
  }

 private:
  template <class F, class... D>
  ClassBinder& Add(std::vector<std::unique_ptr<MemberSet>>& list, const std::string& name, F f, D... defaults) {
    MemberSet& set = TypeBinding::Named(list, name);
    set.overloads.push_back(detail::MakeOverload(&set.name, std::move(f), std::move(defaults)...));
    return *this;
  }
  template <class F, class... D>
  ClassBinder& Add(MemberSet& set, F f, D... defaults) {
    set.overloads.push_back(detail::MakeOverload(&set.name, std::move(f), std::move(defaults)...));
    return *this;
  }

  TypeBinding& t_;
};

// Starts (or continues) the binding of T under its full name.
template <class T>
ClassBinder<T> Bind(const std::string& fullName) {
  TypeBinding& t = BindingRegistry::Instance().Register(fullName, TypeKey<T>(), typeid(T));
  if constexpr (std::is_enum_v<T>) {
    t.kind = TypeKind::Enum;
  } else if constexpr (IsValueType<T>::value) {
    static_assert(alignof(T) <= 8, "value types need at most 8-byte alignment");
    t.kind = TypeKind::Value;
    t.valueSize = sizeof(T);
    t.copyValue = [](void* dst, const void* src) { new (dst) T(*static_cast<const T*>(src)); };
    t.destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
  }
  // The type registry learns a bound type when something first needs it there (an object crossing as
  // `object`, typeof): describing every bound type up front cost each start about a millisecond.
  if constexpr (!std::is_enum_v<T>) t.describe = [] { Reflection::TypeOf<T>(); };
  if constexpr (kIsEngineObject<T>) {
    t.instanceId = [](void* p) -> std::uint64_t { return static_cast<T*>(p)->GetInstanceID(); };
  }
  if (t.constructors.name.empty()) t.constructors.name = fullName;
  BindingSlot<T>() = &t;
  return ClassBinder<T>(t);
}

// Adds members (extension methods, typically) to a type bound elsewhere.
template <class T>
ClassBinder<T> Extend() {
  const TypeBinding* t = BindingOf<T>();
  if (!t) throw std::logic_error(std::string("extending an unbound type ") + typeid(T).name());
  return ClassBinder<T>(const_cast<TypeBinding&>(*t));
}

// Extension methods of every host object: the callable's first parameter is the object, as
// Reflection::Value (boxed) or LuaValue.
template <class F>
void ExtendEveryObject(const std::string& name, F f) {
  MemberSet& set = TypeBinding::Named(BindingRegistry::Instance().Universal().methods, name);
  set.overloads.push_back(detail::MakeOverload(&set.name, std::move(f)));
}

}  // namespace Engine::Lua
