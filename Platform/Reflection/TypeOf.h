// TypeOf<T>(): the registered Type of a C++ type, registering it on first use; and ValueTraits, the
// one place that says how a C++ type is boxed into a Value and read back.
//
// Invariants:
//  - Registration runs once per type under the registry's recursive lock; a type refers to itself or
//    to types still being registered through handles only, so cycles are fine.
//  - A type is described by its LumekoReflect hook (see TypeBuilder.h) when one is declared beside
//    it; built-in scalars, std::vector/set/map/unordered_* containers and std::function are described
//    here; any other type is registered opaque (its name only).
#pragma once

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Reflection/ReflectionError.h"
#include "Platform/Reflection/TypeInfo.h"
#include "Platform/Reflection/Value.h"

namespace Engine::Reflection {

// Gives a C++ type its TypeInfo record and moves C++ values in and out of boxed Values. TypeOf
// answers from a per-type cache or goes to detail::Ensure, which under the registry lock creates
// the record, fills its operations, lets Describe add the rest and then publishes it. Describing a
// container or delegate asks ValueTraits for its element or parameter types, which leads back into
// TypeOf, so registration recurses. InvokeBoxed and DelegateBridge rely on ValueTraits for both
// directions of a call. TypeBuilder.h is included last because its templates build on these
// definitions.
template <class T> class TypeBuilder;
template <class T> Type TypeOf();
// T is expected without const or reference; callers strip them first, with Stored or std::decay_t.
// The second parameter exists so that a partial specialization can be limited with enable_if, as
// the raw pointer one is.
template <class T, class = void> struct ValueTraits;

namespace detail {

// Must be recursive: Ensure holds it while Describe calls TypeOf for other types, and each of
// those locks it again on the same thread.
std::recursive_mutex& RegistryMutex();
TypeInfo* FindInfo(std::type_index t);  // registered or being registered; caller holds the lock
TypeInfo* NewInfo(std::type_index t);   // caller holds the lock
void Publish(TypeInfo* info);           // makes it findable by full name; caller holds the lock
bool IsPublished(const TypeInfo* info);
const TypeInfo* FindPublished(std::type_index t);  // takes the lock itself
// "Lumeko::App::Foo" becomes "Lumeko.App.Foo"; sets full name, name and namespace.
void SetNames(TypeInfo& info, std::string fullName);
std::string CppName(const std::type_info& t);
[[noreturn]] void ThrowConversion(const Value& v, Type target);
[[noreturn]] void ThrowArgCount(std::size_t want, std::size_t got);

// Matches std::function itself only; function pointers and lambda types are not treated as
// delegates.
template <class T> struct IsStdFunction : std::false_type {};
template <class R, class... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

// long long and unsigned long long are tested beside the fixed-width names because on some
// platforms std::int64_t is long, which makes long long a distinct type that would otherwise be
// registered as opaque.
template <class T> constexpr Builtin BuiltinOf() {
  if constexpr (std::is_same_v<T, bool>) return Builtin::Bool;
  else if constexpr (std::is_same_v<T, char16_t>) return Builtin::Char;
  else if constexpr (std::is_same_v<T, std::int8_t>) return Builtin::SByte;
  else if constexpr (std::is_same_v<T, std::uint8_t>) return Builtin::Byte;
  else if constexpr (std::is_same_v<T, std::int16_t>) return Builtin::Int16;
  else if constexpr (std::is_same_v<T, std::uint16_t>) return Builtin::UInt16;
  else if constexpr (std::is_same_v<T, std::int32_t>) return Builtin::Int32;
  else if constexpr (std::is_same_v<T, std::uint32_t>) return Builtin::UInt32;
  else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, long long>) return Builtin::Int64;
  else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, unsigned long long>) return Builtin::UInt64;
  else if constexpr (std::is_same_v<T, float>) return Builtin::Single;
  else if constexpr (std::is_same_v<T, double>) return Builtin::Double;
  else if constexpr (std::is_same_v<T, std::string>) return Builtin::String;
  else if constexpr (std::is_same_v<T, Value>) return Builtin::Object;
  else return Builtin::None;
}
void DescribeBuiltin(TypeInfo& info, Builtin b);

template <class T> TypeOps MakeOps() {
  TypeOps ops;
  // void and function types have no size and cannot be constructed, so they keep the default,
  // empty operations.
  if constexpr (!std::is_void_v<T> && !std::is_function_v<T>) {
    ops.size = sizeof(T);
    ops.align = alignof(T);
    ops.trivial = std::is_trivially_copyable_v<T>;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      ops.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
      ops.clone = [](const void* p) {
        return std::static_pointer_cast<void>(std::make_shared<T>(*static_cast<const T*>(p)));
      };
    if constexpr (std::is_polymorphic_v<T>) {
      // typeid on a dereferenced pointer looks at the running object only for polymorphic classes,
      // and dynamic_cast to void* does not compile for others, hence the guard.
      ops.dynamicType = [](const void* p) { return std::type_index(typeid(*static_cast<const T*>(p))); };
      ops.dynamicAddress = [](void* p) { return dynamic_cast<void*>(static_cast<T*>(p)); };
    }
  }
  return ops;
}

// The describe hook, found by argument-dependent lookup in the namespace of T.
void LumekoReflect() = delete;
// TypeBuilder<T> has T as a template argument, so T's namespace is searched for the hook. The
// declaration must be visible before the first use of TypeOf<T>, or T counts as having none. A
// declaration alone satisfies the test; the block's definition is then needed at link time.
template <class T>
concept HasReflectHook = requires(TypeBuilder<T>& b) { LumekoReflect(b); };

template <class T> void DescribeContainer(TypeInfo& info);
template <class T> void DescribeDelegate(TypeInfo& info);
// Only the exact standard templates match; a class derived from std::vector stays None and is
// described like any other class.
template <class T> struct ContainerOf { static constexpr ContainerKind kind = ContainerKind::None; };
template <class E, class A> struct ContainerOf<std::vector<E, A>> { static constexpr ContainerKind kind = ContainerKind::List; };
template <class E, class C, class A> struct ContainerOf<std::set<E, C, A>> { static constexpr ContainerKind kind = ContainerKind::Set; };
template <class E, class H, class Q, class A> struct ContainerOf<std::unordered_set<E, H, Q, A>> { static constexpr ContainerKind kind = ContainerKind::Set; };
template <class K, class V, class C, class A> struct ContainerOf<std::map<K, V, C, A>> { static constexpr ContainerKind kind = ContainerKind::Map; };
template <class K, class V, class H, class Q, class A> struct ContainerOf<std::unordered_map<K, V, H, Q, A>> { static constexpr ContainerKind kind = ContainerKind::Map; };

template <class T> void Describe(TypeInfo& info) {
  constexpr Builtin b = BuiltinOf<T>();
  if constexpr (b != Builtin::None) {
    DescribeBuiltin(info, b);
  } else if constexpr (ContainerOf<T>::kind != ContainerKind::None) {
    DescribeContainer<T>(info);
  } else if constexpr (IsStdFunction<T>::value) {
    DescribeDelegate<T>(info);
  } else {
    // Set before the hook runs, so that a Name line in the hook replaces the C++ name and a type
    // without a hook still has one.
    SetNames(info, CppName(typeid(T)));
    if constexpr (std::is_enum_v<T>) {
      info.kind = TypeKind::Enum;
      info.enumUnderlying = TypeOf<std::underlying_type_t<T>>();
    } else {
      info.abstract = std::is_abstract_v<T>;
    }
    if constexpr (HasReflectHook<T>) {
      TypeBuilder<T> builder(info);
      LumekoReflect(builder);
    }
  }
}

// The bool tells TypeOf whether the record is finished and may be cached.
template <class T> std::pair<const TypeInfo*, bool> Ensure() {
  std::lock_guard lock(RegistryMutex());
  // Covers a thread that waited while another registered T, and also ends cycles. If Node has a
  // std::vector<Node> field, describing Node registers the vector, which asks for Node again and
  // gets the unfinished record with false. The vector builds its name from Node's name at that
  // moment, so a hook should set Name before such members.
  if (TypeInfo* p = FindInfo(typeid(T))) return {p, IsPublished(p)};
  TypeInfo* info = NewInfo(typeid(T));
  info->ops = MakeOps<T>();
  Describe<T>(*info);
  // Comes after Describe, because IsPublished is what marks a record as complete.
  Publish(info);
  return {info, true};
}

}  // namespace detail

template <class T> Type TypeOf() {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  // Foo, const Foo and const Foo& all end in TypeOf<Foo>, so they share one record and one cache.
  // Pointers are not stripped here but in ValueTraits.
  if constexpr (!std::is_same_v<T, U>) {
    return TypeOf<U>();
  } else {
    static std::atomic<const TypeInfo*> cache{nullptr};
    // The acquire load pairs with the release store below: a thread that sees the pointer without
    // taking the lock also sees the contents written before it was stored.
    if (const TypeInfo* p = cache.load(std::memory_order_acquire)) return Type(p);
    auto [info, published] = detail::Ensure<U>();
    // A record still being described is not cached, since cache readers skip the lock. The outer
    // call that finishes the registration stores it.
    if (published) cache.store(info, std::memory_order_release);
    return Type(info);
  }
}

// ---- boxing rules -------------------------------------------------------------------------------

// By value: T is copied in and out. Numbers and enums also convert from any other numeric Value.
template <class T, class> struct ValueTraits {
  static Type GetType() { return TypeOf<T>(); }
  static Value ToValue(const T& v) { return Value::Copy(TypeOf<T>(), &v); }
  static T FromValue(const Value& v) {
    // Any nonzero number reads as true, so 0.5 does too; the comparison is made as a double,
    // without truncation.
    if constexpr (std::is_same_v<T, bool>) {
      if (v.GetType() == TypeOf<bool>()) return *static_cast<const bool*>(v.Data());
      if (v.IsNumeric()) return v.ToDouble() != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
      // Goes through double, so integers beyond 2^53 may be rounded.
      if (v.IsNumeric()) return static_cast<T>(v.ToDouble());
    } else if constexpr (std::is_integral_v<T> || std::is_same_v<T, char16_t>) {
      if (v.IsNumeric()) {
        if constexpr (std::is_unsigned_v<T>) {
          std::uint64_t u = v.ToUInt64();
          // Out of range is an error, not a wraparound: 300 read as std::uint8_t exceeds 255 and
          // falls through to ThrowConversion.
          if (u <= std::uint64_t(std::numeric_limits<T>::max())) return static_cast<T>(u);
        } else {
          std::int64_t i = v.ToInt64();
          if (i >= std::int64_t(std::numeric_limits<T>::min()) && i <= std::int64_t(std::numeric_limits<T>::max()))
            return static_cast<T>(i);
        }
        detail::ThrowConversion(v, TypeOf<T>());
      }
    } else if constexpr (std::is_enum_v<T>) {
      // The same enum is read directly. Another integral value goes through the underlying type
      // and its range check, but is not compared with the named constants, so an unnamed number is
      // accepted.
      if (v.GetType() == TypeOf<T>()) return *static_cast<const T*>(v.Data());
      if (v.IsIntegral()) {
        using I = std::underlying_type_t<T>;
        return static_cast<T>(ValueTraits<I>::FromValue(v));
      }
    } else {
      // A null Value gives no pointer and therefore throws; it does not become an empty string or
      // container. The inner test lets this compile for types that cannot be copied, for which
      // reading by value always throws.
      if (T* p = v.TryGet<T>()) {
        if constexpr (std::is_copy_constructible_v<T>) return *p;
      }
    }
    detail::ThrowConversion(v, TypeOf<T>());
  }
};

// A Value passes through unchanged, so it is not boxed a second time.
template <> struct ValueTraits<Value> {
  static Type GetType() { return TypeOf<Value>(); }
  static Value ToValue(const Value& v) { return v; }
  static Value FromValue(const Value& v) { return v; }
};

// There is no FromValue: a const char* can be boxed as a result, but a parameter or writable field
// of that type does not compile. A null pointer becomes a null Value, as std::string cannot be
// built from one.
template <> struct ValueTraits<const char*> {
  static Type GetType() { return TypeOf<std::string>(); }
  static Value ToValue(const char* s) { return s ? ValueTraits<std::string>::ToValue(std::string(s)) : Value(); }
};

template <> struct ValueTraits<std::string_view> {
  static Type GetType() { return TypeOf<std::string>(); }
  static Value ToValue(std::string_view s) { return ValueTraits<std::string>::ToValue(std::string(s)); }
  // A view of the Value's own text: valid while that Value lives (arguments outlive the call).
  static std::string_view FromValue(const Value& v) { return v.Get<std::string>(); }
};

// Shared objects are held by reference.
template <class T> struct ValueTraits<std::shared_ptr<T>> {
  // Reports the pointee's type, so a shared_ptr<Foo>, a Foo* and a Foo member all show as Foo.
  static Type GetType() { return TypeOf<T>(); }
  static Value ToValue(const std::shared_ptr<T>& p) { return Value::Shared(p); }
  static std::shared_ptr<T> FromValue(const Value& v) {
    if (v.IsNull()) return nullptr;
    void* p = v.DataAs(TypeOf<T>());
    if (!p) detail::ThrowConversion(v, TypeOf<T>());
    // The aliasing constructor shares the Value's owner but points at the T part, which may lie at
    // another address. If the owner is empty, the result is non-null yet keeps nothing alive.
    return std::shared_ptr<T>(v.Owner(), static_cast<T*>(p));
  }
};

// Raw pointers are non-owning references.
template <class T> struct ValueTraits<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>> {
  static Type GetType() { return TypeOf<T>(); }
  static Value ToValue(T* p) { return p ? Value::Ref(*p) : Value(); }
  // The caller gets no ownership; the object must outlive the returned pointer.
  static T* FromValue(const Value& v) {
    if (v.IsNull()) return nullptr;
    void* p = v.DataAs(TypeOf<T>());
    if (!p) detail::ThrowConversion(v, TypeOf<T>());
    return static_cast<T*>(p);
  }
};

// ---- Value's templates ---------------------------------------------------------------------------

template <class T> Value Value::From(T&& v) {
  using D = std::decay_t<T>;
  // A writable char buffer decays to char*, which the pointer specialization excludes, so it is
  // sent to the const char* rules here. String literals already decay to const char*.
  if constexpr (std::is_same_v<D, char*>) return ValueTraits<const char*>::ToValue(v);
  else return ValueTraits<D>::ToValue(v);
}

template <class T> Value Value::Ref(T& obj) {
  using U = std::remove_cv_t<T>;
  U* p = const_cast<U*>(&obj);
  if constexpr (std::is_polymorphic_v<U>) {
    // Records the running object's type when that type is already registered: a Base& to a
    // registered Derived becomes a Derived Value. Type and address change together, since the
    // Derived object may start at another address than its Base part. An unregistered derived type
    // cannot be registered from its typeid alone, so the static type is used.
    if (const TypeInfo* info = detail::FindPublished(typeid(obj)); info && info->cpp != typeid(U))
      return Reference(Type(info), dynamic_cast<void*>(p));
  }
  return Reference(TypeOf<U>(), p);
}

template <class T> Value Value::Shared(std::shared_ptr<T> obj) {
  if (!obj) return Value();
  using U = std::remove_cv_t<T>;
  U* p = const_cast<U*>(obj.get());
  if constexpr (std::is_polymorphic_v<U>) {
    if (const TypeInfo* info = detail::FindPublished(typeid(*obj)); info && info->cpp != typeid(U))
      return Reference(Type(info), dynamic_cast<void*>(p), std::const_pointer_cast<void>(std::shared_ptr<const void>(obj)));
  }
  return Reference(TypeOf<U>(), p, std::const_pointer_cast<void>(std::shared_ptr<const void>(obj)));
}

// Points at the boxed object itself without converting, so the result must not outlive the data
// behind the Value. Use As for conversions by the ValueTraits rules.
template <class T> T* Value::TryGet() const {
  if (IsNull()) return nullptr;
  return static_cast<T*>(DataAs(TypeOf<T>()));
}

template <class T> T& Value::Get() const {
  T* p = TryGet<T>();
  if (!p) detail::ThrowConversion(*this, TypeOf<T>());
  return *p;
}

template <class T> T Value::As() const {
  return ValueTraits<std::remove_cv_t<T>>::FromValue(*this);
}

// ---- containers and delegates --------------------------------------------------------------------

namespace detail {

template <class T> void DescribeContainer(TypeInfo& info) {
  constexpr ContainerKind kind = ContainerOf<T>::kind;
  info.container = kind;
  auto& ops = info.containerOps;
  ops.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
  ops.clear = [](void* p) { static_cast<T*>(p)->clear(); };
  if constexpr (kind == ContainerKind::Map) {
    using K = typename T::key_type;
    using V = typename T::mapped_type;
    info.genericName = "Dictionary";
    info.genericArgs = {ValueTraits<K>::GetType(), ValueTraits<V>::GetType()};
    ops.forEach = [](const void* p, const std::function<void(const Value&, const Value&)>& fn) {
      // Keys and values are boxed by ValueTraits: by-value types arrive as copies, so changing
      // them leaves the map as it was, while pointer types still refer to the shared objects.
      for (const auto& [k, v] : *static_cast<const T*>(p)) fn(ValueTraits<K>::ToValue(k), ValueTraits<V>::ToValue(v));
    };
    ops.add = [](void* p, const Value& k, const Value& v) {
      // Replaces the value of an existing key. Both conversions finish before the insertion, so a
      // failed one leaves the map unchanged.
      static_cast<T*>(p)->insert_or_assign(ValueTraits<K>::FromValue(k), ValueTraits<V>::FromValue(v));
    };
  } else {
    using E = typename T::value_type;
    info.genericName = kind == ContainerKind::List ? "List" : "HashSet";
    info.genericArgs = {ValueTraits<E>::GetType()};
    ops.forEach = [](const void* p, const std::function<void(const Value&, const Value&)>& fn) {
      for (const auto& e : *static_cast<const T*>(p)) fn(ValueTraits<E>::ToValue(e), Value());
    };
    if constexpr (kind == ContainerKind::List) {
      // vector::at throws std::out_of_range for a bad index. A by-value element comes out as a
      // copy.
      ops.at = [](const void* p, std::size_t i) { return ValueTraits<E>::ToValue(static_cast<const T*>(p)->at(i)); };
      ops.add = [](void* p, const Value& e, const Value&) { static_cast<T*>(p)->push_back(ValueTraits<E>::FromValue(e)); };
    } else {
      // Adding an element that is already present changes nothing.
      ops.add = [](void* p, const Value& e, const Value&) { static_cast<T*>(p)->insert(ValueTraits<E>::FromValue(e)); };
    }
  }
  std::string name = "System.Collections.Generic." + info.genericName + "<";
  for (std::size_t i = 0; i < info.genericArgs.size(); ++i)
    name += (i ? "," : "") + info.genericArgs[i].FullName();
  SetNames(info, name + ">");
}

// The type of the local that holds a converted argument: std::string for a const std::string&
// parameter, int for int&.
template <class P> using Stored = std::remove_cv_t<std::remove_reference_t<P>>;
// True for int&; false for const int&, int&& and int*.
template <class P>
constexpr bool IsOutParam = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P> Stored<P> ArgFrom(const Value& v) {
  if constexpr (IsOutParam<P> && std::is_default_constructible_v<Stored<P>>) {
    // Lets a caller pass null for a parameter that is only written to. For other parameters null
    // goes to FromValue, which gives nullptr for pointers and throws for most by-value types.
    if (v.IsNull()) return Stored<P>{};
  }
  return ValueTraits<Stored<P>>::FromValue(v);
}
// An lvalue reference binds to the local itself, so what the callee writes can be read afterwards;
// other arguments are moved out of it.
template <class P> P ForwardArg(Stored<P>& s) {
  if constexpr (std::is_lvalue_reference_v<P>) return s;
  else return std::move(s);
}

// Converts `args`, calls `call` with them, boxes the result and writes out parameters back.
template <class R, class... P, class Call, std::size_t... I>
Value InvokeBoxed(Call&& call, std::span<Value> args, std::index_sequence<I...>) {
  // The count must match exactly. Default values are not filled in here, so the caller has to
  // supply them beforehand.
  if (args.size() != sizeof...(P)) ThrowArgCount(sizeof...(P), args.size());
  // All arguments are converted before the call, so a failed conversion means the function never
  // runs. A string_view local looks into its entry of args, which is why args is not written until
  // the call is over.
  std::tuple<Stored<P>...> locals{ArgFrom<P>(args[I])...};
  Value result;
  if constexpr (std::is_void_v<R>) {
    call(ForwardArg<P>(std::get<I>(locals))...);
  } else {
    // Boxed while the locals are alive, as the result may refer to one of them. For a function
    // that takes int& n, adds 1 and returns n * 2, args {3} gives a local of 3, a result of 8 and
    // then args[0] = 4. A reference result is boxed as a value of the decayed type.
    result = ValueTraits<std::decay_t<R>>::ToValue(call(ForwardArg<P>(std::get<I>(locals))...));
  }
  (void)std::initializer_list<int>{
      (IsOutParam<P> ? (args[I] = ValueTraits<Stored<P>>::ToValue(std::get<I>(locals)), 0) : 0)...};
  (void)args;
  return result;
}

template <class R, class... A> struct DelegateBridge {
  using F = std::function<R(A...)>;
  // Wraps a boxed function as a typed std::function that owns it. Arguments are boxed for each
  // call and the result is converted back, which throws if it does not fit R; for void the result
  // is dropped.
  static Value Make(DynamicFunction fn) {
    F f = [fn = std::move(fn)](A... a) -> R {
      std::vector<Value> args{ValueTraits<Stored<A>>::ToValue(a)...};
      Value r = fn(std::span<Value>(args));
      if constexpr (!std::is_void_v<R>) return ValueTraits<std::decay_t<R>>::FromValue(r);
    };
    return ValueTraits<F>::ToValue(f);
  }
  static Value Invoke(const void* p, std::span<Value> args) {
    const F& f = *static_cast<const F*>(p);
    // Calling an empty std::function throws std::bad_function_call, after the arguments have been
    // converted.
    return InvokeBoxed<R, A...>([&f](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); }, args,
                                std::index_sequence_for<A...>{});
  }
};

// The pointer is only a tag from which R and A are deduced; it is null and never read.
template <class R, class... A> void DescribeDelegateOf(TypeInfo& info, std::function<R(A...)>*) {
  info.kind = TypeKind::Delegate;
  info.delegateParams = {ValueTraits<Stored<A>>::GetType()...};
  if constexpr (!std::is_void_v<R>) info.delegateResult = ValueTraits<std::decay_t<R>>::GetType();
  info.genericName = std::is_void_v<R> ? "Action" : "Func";
  info.genericArgs = info.delegateParams;
  // A void result leaves delegateResult null and adds no argument. std::function<bool(int)> gets
  // two generic arguments, int's type and then bool's, and is a Func; std::function<void()> gets
  // none and is named System.Action without brackets.
  if (info.delegateResult) info.genericArgs.push_back(info.delegateResult);
  // Taking these addresses instantiates both directions, so each parameter and result type needs
  // ToValue as well as FromValue, or registration does not compile.
  info.delegateOps.make = &DelegateBridge<R, A...>::Make;
  info.delegateOps.invoke = &DelegateBridge<R, A...>::Invoke;
  std::string name = "System." + info.genericName;
  if (!info.genericArgs.empty()) {
    name += "<";
    for (std::size_t i = 0; i < info.genericArgs.size(); ++i) name += (i ? "," : "") + info.genericArgs[i].FullName();
    name += ">";
  }
  SetNames(info, name);
}
template <class T> void DescribeDelegate(TypeInfo& info) { DescribeDelegateOf(info, static_cast<T*>(nullptr)); }

}  // namespace detail

}  // namespace Engine::Reflection

#include "Platform/Reflection/TypeBuilder.h"
