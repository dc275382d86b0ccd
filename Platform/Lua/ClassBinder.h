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
//     Engine::Lua::Bind<Engine::Vector2>("Engine.Vector2").RegisteredFields();  // fields from the type registry
//   }
//
// Methods take member function pointers or any callable whose first parameter is the object
// (extension methods are such callables); statics take any callable. Trailing values after the
// callable are its default arguments. See detail/Invoker.h for how parameters cross; a line costs a
// registration, not generated code of its own: the calls run through code compiled once, and per
// signature only the step that calls the callable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "Platform/Core/Delegate.h"
#include "Platform/Core/Event.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/detail/ObjectPool.h"
#include "Platform/Lua/detail/Stack.h"

namespace Engine::Lua {

// A parameter that takes any script value and ignores it (the type table of `T:staticEvent(op, f)`).
struct AnyArg {};

// A parameter that takes no script argument: the calling script, for members that hand it a host
// callable and must know that callable again when the script passes it back.
class ScriptContext {
 public:
  explicit ScriptContext(lua_State* L) : L_(L) {}
  // `d` as the script hands it back: a host callable crosses into a script as a function, which converts
  // back to this callable (equal to itself on every crossing), not to `d`.
  template <class Sig>
  Engine::Delegate<Sig> AsReturned(const Engine::Delegate<Sig>& d) const {
    StackTopGuard restore{L_, lua_gettop(L_)};
    Stack<Engine::Delegate<Sig>>::Push(L_, d);
    return Stack<Engine::Delegate<Sig>>::Get(L_, -1);
  }

 private:
  lua_State* L_;
};

// True when the C++ type `type` is bound as `base` or as a type bound as deriving from it (component
// queries by script type).
bool IsBoundAs(std::type_index type, std::type_index base);

// The instance id that the binding of `type` reads from `object` (an engine object), else 0.
std::uint64_t BoundInstanceId(std::type_index type, void* object);

namespace detail {
template <class E>
void ChangeEvent(E& ev, const std::string& op, const typename E::Handler& h) {
  if (op == "+") ev.Add(h);
  else if (op == "-") ev.Remove(h);
  else throw std::invalid_argument("an event takes \"+\" or \"-\", not \"" + op + "\"");
}

// Invoke steps of members kept as data: a field (M C::*), a static's address, an event member.
template <class T, class M, class C>
struct FieldAccess {
  static int Get(lua_State* L, const Overload& o, ArgSlot* s) {
    const T& obj = Unpack<const T&>(L, s[0]);
    return PushResult<const M&>(L, obj.*Stored<M C::*>(o));
  }
  static int Set(lua_State* L, const Overload& o, ArgSlot* s) {
    T& obj = Unpack<T&>(L, s[0]);
    obj.*Stored<M C::*>(o) = Unpack<M>(L, s[1]);
    return 0;
  }
};
template <class V>
struct StaticAccess {
  static int Get(lua_State* L, const Overload& o, ArgSlot*) { return PushResult<const V&>(L, *Stored<V*>(o)); }
  static int Set(lua_State* L, const Overload& o, ArgSlot* s) {
    *Stored<V*>(o) = Unpack<V>(L, s[0]);
    return 0;
  }
};
template <class T, class E, class C>
struct EventAccess {
  static int Change(lua_State* L, const Overload& o, ArgSlot* s) {
    T& obj = Unpack<T&>(L, s[0]);
    ChangeEvent(obj.*Stored<E C::*>(o), Unpack<const std::string&>(L, s[1]), Unpack<typename E::Handler>(L, s[2]));
    return 0;
  }
  static int ChangeStatic(lua_State* L, const Overload& o, ArgSlot* s) {
    ChangeEvent(*Stored<E*>(o), Unpack<const std::string&>(L, s[1]), Unpack<typename E::Handler>(L, s[2]));
    return 0;
  }
};

// Accessors for the fields the type registry lists for `type` (`sample`: a T, to find where they sit).
void AddRegisteredFields(TypeBinding& binding, Reflection::Type type, ArgKind objectKind, const void* key,
                         const void* sample, std::size_t size);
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
  ClassBinder& Method(std::string_view name, F f, D... defaults) {
    return Add(t_.methods, name, std::move(f), std::move(defaults)...);
  }
  template <class F, class... D>
  ClassBinder& Extension(std::string_view name, F f, D... defaults) {
    return Add(t_.methods, name, std::move(f), std::move(defaults)...);
  }
  template <class F, class... D>
  ClassBinder& StaticMethod(std::string_view name, F f, D... defaults) {
    return Add(t_.statics, name, std::move(f), std::move(defaults)...);
  }
  // A metamethod ("__add", "__eq", "__lt", "__unm", ...); repeat the name for operand overloads.
  template <class F>
  ClassBinder& Meta(std::string_view name, F f) {
    return Add(t_.metas, name, std::move(f));
  }

  // Read-only with one accessor; pass nullptr as getter for a write-only property.
  template <class G>
  ClassBinder& Property(std::string_view name, G getter) {
    return Property(name, std::move(getter), nullptr);
  }
  template <class G, class S>
  ClassBinder& Property(std::string_view name, G getter, S setter) {
    return Accessors(TypeBinding::Named(t_.properties, name), std::move(getter), std::move(setter));
  }
  template <class M, class C = T>
  ClassBinder& Field(std::string_view name, M C::*field) {
    Accessor& a = TypeBinding::Named(t_.properties, name);
    detail::BindStored<&detail::FieldAccess<T, M, C>::Get, const T&>(Get(a), field);
    detail::BindStored<&detail::FieldAccess<T, M, C>::Set, T&, M>(Set(a), field);
    return *this;
  }
  template <class M, class C = T>
  ClassBinder& ReadOnlyField(std::string_view name, M C::*field) {
    detail::BindStored<&detail::FieldAccess<T, M, C>::Get, const T&>(Get(TypeBinding::Named(t_.properties, name)), field);
    return *this;
  }
  // The fields the type registry lists for T, in its order, as read-write members (read-only where the
  // registry has no setter): a value type describes its fields once, beside its definition.
  ClassBinder& RegisteredFields() {
    static_assert(std::is_default_constructible_v<T>);
    const T sample{};
    detail::AddRegisteredFields(t_, Reflection::TypeOf<T>(), IsValueType<T>::value ? ArgKind::Value : ArgKind::ObjectRef,
                                TypeKey<T>(), &sample, sizeof(T));
    return *this;
  }

  template <class G>
  ClassBinder& StaticProperty(std::string_view name, G getter) {
    return StaticProperty(name, std::move(getter), nullptr);
  }
  template <class G, class S>
  ClassBinder& StaticProperty(std::string_view name, G getter, S setter) {
    return Accessors(TypeBinding::Named(t_.staticProperties, name), std::move(getter), std::move(setter));
  }
  template <class V>
  ClassBinder& StaticField(std::string_view name, V* field) {
    Accessor& a = TypeBinding::Named(t_.staticProperties, name);
    detail::BindStored<&detail::StaticAccess<V>::Get>(Get(a), field);
    detail::BindStored<&detail::StaticAccess<V>::Set, V>(Set(a), field);
    return *this;
  }
  template <class V>
  ClassBinder& ReadOnlyStaticField(std::string_view name, const V* field) {
    detail::BindStored<&detail::StaticAccess<const V>::Get>(Get(TypeBinding::Named(t_.staticProperties, name)), field);
    return *this;
  }

  // obj:name("+", f) adds f, obj:name("-", f) removes one registration. E has Handler, Add, Remove.
  template <class E, class C = T>
  ClassBinder& Event(std::string_view name, E C::*member) {
    detail::BindStored<&detail::EventAccess<T, E, C>::Change, T&, const std::string&, typename E::Handler>(
        In(TypeBinding::Named(t_.methods, name)), member);
    return *this;
  }
  // T:name("+", f) on the type table.
  template <class E>
  ClassBinder& StaticEvent(std::string_view name, E* ev) {
    detail::BindStored<&detail::EventAccess<T, E, T>::ChangeStatic, AnyArg, const std::string&, typename E::Handler>(
        In(TypeBinding::Named(t_.statics, name)), ev);
    return *this;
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
  ClassBinder& Value(std::string_view name, T value) {
    static_assert(std::is_enum_v<T>);
    t_.enumValues.emplace_back(std::string(name), static_cast<std::int64_t>(value));
    return *this;
  }

  // obj[i] with integer keys (0-based as the host indexes); pass nullptr as setter for read-only.
  template <class G, class S = std::nullptr_t>
  ClassBinder& Indexer(G getter, S setter = nullptr) {
    t_.indexer.name = "Item";
    return Accessors(t_.indexer, std::move(getter), std::move(setter));
  }
  // obj["key"] for text keys not naming a member.
  template <class G, class S = std::nullptr_t>
  ClassBinder& KeyIndexer(G getter, S setter = nullptr) {
    t_.keyIndexer.name = "Item";
    return Accessors(t_.keyIndexer, std::move(getter), std::move(setter));
  }
  template <class F>
  ClassBinder& Length(F f) {
    static const std::string name = "__len";
    detail::BindTo(detail::Slot{&t_.length, nullptr, &name}, std::move(f));
    return *this;
  }
  template <class F>
  ClassBinder& ToString(F f) {
    static const std::string name = "__tostring";
    detail::BindTo(detail::Slot{&t_.toString, nullptr, &name}, std::move(f));
    return *this;
  }

 private:
  static detail::Slot Get(Accessor& a) { return {&a.get, nullptr, &a.name}; }
  static detail::Slot Set(Accessor& a) { return {&a.set, nullptr, &a.name}; }
  static detail::Slot In(MemberSet& set) { return {nullptr, &set, &set.name}; }

  template <class G, class S>
  ClassBinder& Accessors(Accessor& a, G getter, S setter) {
    if constexpr (!std::is_null_pointer_v<G>) detail::BindTo(Get(a), std::move(getter));
    if constexpr (!std::is_null_pointer_v<S>) detail::BindTo(Set(a), std::move(setter));
    return *this;
  }
  template <class F, class... D>
  ClassBinder& Add(std::vector<std::unique_ptr<MemberSet>>& list, std::string_view name, F f, D... defaults) {
    detail::BindTo(In(TypeBinding::Named(list, name)), std::move(f), std::move(defaults)...);
    return *this;
  }
  template <class F, class... D>
  ClassBinder& Add(MemberSet& set, F f, D... defaults) {
    detail::BindTo(In(set), std::move(f), std::move(defaults)...);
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
void ExtendEveryObject(std::string_view name, F f) {
  MemberSet& set = TypeBinding::Named(BindingRegistry::Instance().Universal().methods, name);
  detail::BindTo(detail::Slot{nullptr, &set, &set.name}, std::move(f));
}

}  // namespace Engine::Lua
