// Bound callables: how a registered member becomes an Overload that Lua calls.
//
// The per-member work is type-erased. A member keeps its callable (a function or member pointer, a
// captureless lambda as a function pointer, or the callable object) and a Signature: one ArgInfo per
// parameter, saying how it crosses. Checking, converting and defaulting the arguments, the argument-count
// and error texts, overload matching and catching host exceptions are compiled once (BoundCall.cpp);
// what is instantiated per signature is only the step that hands the converted arguments to the
// callable and pushes its results (Entry::Run), and per parameter type its conversion (ArgCodec).
//
// Parameter rules (P is a parameter of the bound callable; member functions take the object first):
//  - `lua_State*` and `ScriptContext` take no script argument: they are the calling state.
//  - A non-const reference to a by-value type (numbers, text, value types, lists, ...) is an out
//    parameter: it takes no script argument, and its value after the call is returned as an extra result.
//  - `T&`/`const T&` of a class needs a live object; `T*` accepts nil (and reads a destroyed one as null).
//  - Missing trailing arguments take the defaults given at registration.
// The thunks never raise a Lua error themselves: a call returns -1 after setting ErrorText(), and the
// lua_CFunction raises it once every C++ object of the call is gone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/Lua/LuaException.h"
#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/TypeBinding.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua {

template <class T, class Enable>
struct Stack;
struct AnyArg;
class ScriptContext;

namespace detail {

// Callable objects: the parameters of their call operator, without the object itself.
template <class M>
struct CallOperatorTraits;
template <class R, class C, class... P>
struct CallOperatorTraits<R (C::*)(P...) const> {
  using Result = R;
  using Params = std::tuple<P...>;
};
template <class R, class C, class... P>
struct CallOperatorTraits<R (C::*)(P...)> : CallOperatorTraits<R (C::*)(P...) const> {};
template <class R, class C, class... P>
struct CallOperatorTraits<R (C::*)(P...) const noexcept> : CallOperatorTraits<R (C::*)(P...) const> {};
template <class R, class C, class... P>
struct CallOperatorTraits<R (C::*)(P...) noexcept> : CallOperatorTraits<R (C::*)(P...) const> {};

template <class F>
struct FunctionTraits : CallOperatorTraits<decltype(&F::operator())> {};
template <class R, class... P>
struct FunctionTraits<R (*)(P...)> {
  using Result = R;
  using Params = std::tuple<P...>;
};
template <class R, class... P>
struct FunctionTraits<R (*)(P...) noexcept> : FunctionTraits<R (*)(P...)> {};
template <class R, class C, class... P>
struct FunctionTraits<R (C::*)(P...)> {
  using Result = R;
  using Params = std::tuple<C&, P...>;
};
template <class R, class C, class... P>
struct FunctionTraits<R (C::*)(P...) const> {
  using Result = R;
  using Params = std::tuple<const C&, P...>;
};
template <class R, class C, class... P>
struct FunctionTraits<R (C::*)(P...) noexcept> : FunctionTraits<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct FunctionTraits<R (C::*)(P...) const noexcept> : FunctionTraits<R (C::*)(P...) const> {};

// The number at idx as T in one call into Lua; *ok is 0 when it is none (2.5 is no integer).
template <class T>
T NumberAt(lua_State* L, int idx, int* ok) {
  if constexpr (std::is_floating_point_v<T>) return static_cast<T>(lua_tonumberx(L, idx, ok));
  else return static_cast<T>(lua_tointegerx(L, idx, ok));
}

constexpr bool Consumes(ArgKind k) { return k != ArgKind::State && k != ArgKind::Out; }

template <class P>
constexpr ArgKind KindOf() {
  using U = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<U, lua_State*> || std::is_same_v<U, ScriptContext>) {
    return ArgKind::State;
  } else if constexpr (std::is_same_v<U, AnyArg>) {
    return ArgKind::Any;
  } else if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                       !kIsObjectClass<U> && !IsValueType<U>::value) {
    return ArgKind::Out;
  } else if constexpr (std::is_same_v<U, bool>) {
    return ArgKind::Bool;
  } else if constexpr (std::is_integral_v<U>) {
    return ArgKind::Integer;
  } else if constexpr (std::is_floating_point_v<U>) {
    return ArgKind::Number;
  } else if constexpr (std::is_enum_v<U>) {
    return ArgKind::Enum;
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    return ArgKind::Text;
  } else if constexpr (IsValueType<U>::value) {
    return ArgKind::Value;
  } else if constexpr (std::is_same_v<U, Reflection::Type>) {
    return ArgKind::Converted;  // typeof(CS.X.Y): a class with a conversion of its own
  } else if constexpr (std::is_pointer_v<U> && kIsObjectClass<std::remove_cv_t<std::remove_pointer_t<U>>>) {
    return ArgKind::ObjectPtr;
  } else if constexpr (kIsObjectClass<U>) {
    return std::is_reference_v<P> ? ArgKind::ObjectRef : ArgKind::ObjectCopy;
  } else {
    return ArgKind::Converted;
  }
}

// The conversions of one type without a built-in kind (Stack<U>), and of out parameters.
template <class U>
void CodecGet(lua_State* L, int idx, void* slot) {
  static_assert(sizeof(U) <= ArgSlot::kSize && alignof(U) <= alignof(ArgSlot), "a parameter type too large for its slot");
  new (slot) U(Stack<U, void>::Get(L, idx));
}
template <class U>
void CodecMake(void* slot) {
  static_assert(sizeof(U) <= ArgSlot::kSize && alignof(U) <= alignof(ArgSlot), "a parameter type too large for its slot");
  new (slot) U();
}
template <class U>
void CodecDestroy(void* slot) {
  static_cast<U*>(slot)->~U();
}
template <class U>
void CodecCopy(void* slot, const void* from) {
  new (slot) U(*static_cast<const U*>(from));
}
template <class U>
inline constexpr ArgCodec kConverted{&Stack<U, void>::Match, &CodecGet<U>, nullptr, &CodecDestroy<U>};
template <class U>
inline constexpr ArgCodec kOut{nullptr, nullptr, &CodecMake<U>, &CodecDestroy<U>};

template <class P>
constexpr ArgInfo ArgInfoOf() {
  using U = std::remove_cvref_t<P>;
  constexpr ArgKind k = KindOf<P>();
  ArgInfo a;
  a.kind = k;
  a.checkedWhileConverted = (k == ArgKind::Integer || k == ArgKind::Number) && !std::is_reference_v<P>;
  if constexpr (k == ArgKind::ObjectPtr) {
    using T = std::remove_cv_t<std::remove_pointer_t<U>>;
    a.key = TypeKey<T>();
    a.name = &Stack<T*, void>::Name;
  } else if constexpr (k == ArgKind::ObjectRef || k == ArgKind::ObjectCopy) {
    a.key = TypeKey<U>();
    a.name = &Stack<U*, void>::Name;
  } else if constexpr (k == ArgKind::Value) {
    a.key = TypeKey<U>();
    a.name = &Stack<U, void>::Name;
  } else if constexpr (k == ArgKind::Converted) {
    a.codec = &kConverted<U>;
    a.name = &Stack<U, void>::Name;
  } else if constexpr (k == ArgKind::Out) {
    a.codec = &kOut<U>;
  }
  return a;
}

// Parameter index of each script argument.
template <class... P>
constexpr std::array<int, sizeof...(P) + 1> ScriptArgMap() {
  std::array<int, sizeof...(P) + 1> map{};
  int arg = 0, param = 0;
  ((Consumes(KindOf<P>()) ? (void)(map[static_cast<std::size_t>(arg++)] = param) : (void)0, ++param), ...);
  return map;
}

template <class... P>
struct SignatureOf {
  static constexpr std::array<ArgInfo, sizeof...(P)> kArgs{{ArgInfoOf<P>()...}};
  static constexpr int kScriptArgs = (0 + ... + (Consumes(KindOf<P>()) ? 1 : 0));
  static constexpr std::array<int, sizeof...(P) + 1> kParamOfArg = ScriptArgMap<P...>();
  static constexpr Signature kSig{kArgs.data(), static_cast<int>(sizeof...(P)), kScriptArgs};
};

// The argument a converted slot gives the callable's parameter P.
template <class P>
decltype(auto) Unpack(lua_State* L, ArgSlot& s) {
  using U = std::remove_cvref_t<P>;
  constexpr ArgKind k = KindOf<P>();
  if constexpr (k == ArgKind::State) {
    if constexpr (std::is_same_v<U, lua_State*>) return L;
    else return U(L);
  } else if constexpr (k == ArgKind::Any) {
    return U{};
  } else if constexpr (k == ArgKind::Bool) {
    return static_cast<bool>(s.As<bool>());
  } else if constexpr (k == ArgKind::Integer || k == ArgKind::Enum) {
    return static_cast<U>(s.As<std::int64_t>());
  } else if constexpr (k == ArgKind::Number) {
    return static_cast<U>(s.As<double>());
  } else if constexpr (k == ArgKind::Text) {
    if constexpr (std::is_same_v<U, std::string>) return std::string(s.As<std::string_view>());
    else return std::string_view(s.As<std::string_view>());
  } else if constexpr (k == ArgKind::ObjectPtr) {
    return static_cast<U>(s.As<void*>());
  } else if constexpr (k == ArgKind::ObjectRef) {
    return static_cast<P>(*static_cast<U*>(s.As<void*>()));
  } else if constexpr (k == ArgKind::ObjectCopy) {
    return static_cast<const U&>(*static_cast<U*>(s.As<void*>()));
  } else if constexpr (k == ArgKind::Value) {
    if constexpr (std::is_reference_v<P>) return static_cast<P>(*static_cast<U*>(s.As<void*>()));
    else return static_cast<const U&>(*static_cast<const U*>(s.As<void*>()));
  } else if constexpr (k == ArgKind::Out) {
    return static_cast<U&>(s.As<U>());
  } else if constexpr (std::is_lvalue_reference_v<P>) {
    return static_cast<P>(s.As<U>());
  } else {
    return static_cast<U&&>(s.As<U>());
  }
}

// The result of a host function that pushed its one result itself.
struct OnStack {};

template <class R>
int PushResult(lua_State* L, R&& r) {
  using U = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<U, OnStack>) {
    return 1;
  } else if constexpr (IsTuple<U>::value) {
    return std::apply([L](auto&&... v) { return (PushResult(L, std::forward<decltype(v)>(v)) + ... + 0); },
                      std::forward<R>(r));
  } else if constexpr (std::is_lvalue_reference_v<R> && kIsObjectClass<U>) {
    PushObject<U>(L, const_cast<U*>(&r));
    return 1;
  } else {
    Stack<U, void>::Push(L, std::forward<R>(r));
    return 1;
  }
}

template <class P>
int PushOut(lua_State* L, ArgSlot& s) {
  if constexpr (KindOf<P>() == ArgKind::Out) {
    using U = std::remove_cvref_t<P>;
    Stack<U, void>::Push(L, s.As<U>());
    return 1;
  } else {
    return 0;
  }
}

// Calls `f` with the converted arguments and pushes its results (the out parameters after the result).
template <class R, class... P>
struct Call {
  template <class F, std::size_t... I>
  static int Run(lua_State* L, F& f, ArgSlot* s, std::index_sequence<I...>) {
    int n = 0;
    if constexpr (std::is_void_v<R>) std::invoke(f, Unpack<P>(L, s[I])...);
    else n = PushResult<R>(L, std::invoke(f, Unpack<P>(L, s[I])...));
    return n + (0 + ... + PushOut<P>(L, s[I]));
  }
};

// The invoke step of an overload whose callable F sits in its `fn` bytes (function and member
// pointers) or in its `data` (callable objects).
template <class F, class R, class... P>
struct Entry {
  static int ByValue(lua_State* L, const Overload& o, ArgSlot* s) {
    F f;
    std::memcpy(static_cast<void*>(&f), o.fn, sizeof(F));
    return Call<R, P...>::Run(L, f, s, std::index_sequence_for<P...>{});
  }
  static int Held(lua_State* L, const Overload& o, ArgSlot* s) {
    return Call<R, P...>::Run(L, *static_cast<F*>(o.data.get()), s, std::index_sequence_for<P...>{});
  }
};

// Non-template parts (BoundCall.cpp).
// The live object at idx as the type `key`, or null when it is none (the fast path's check).
void* LiveObjectAt(lua_State* L, int idx, const void* key);
int MatchBound(lua_State* L, const Overload& o, int first);
int CallBound(lua_State* L, const Overload& o, int first) noexcept;
int DirectBound(lua_State* L);
// A bound overload of `sig` whose call ends in `invoke`, taking `defaults` trailing defaults.
std::unique_ptr<Overload> NewBound(const std::string* name, const Signature& sig,
                                   int (*invoke)(lua_State*, const Overload&, ArgSlot*), int defaults);
void SetArgError(lua_State* L, const std::string* name, int index, const char* expected);
void SetCountError(const std::string* name, int got, int min, int max);
void SetHostError(const std::exception& e);
void SetUnknownError();
void SetDestroyedError(lua_State* L, int index);
// The error of a host callable called from a finalizer after its own finalizer ran.
int RaiseCollected(lua_State* L);

// The fast path of a signature whose parameters are all numbers, booleans, class objects by reference,
// value types or the calling state, with every argument given: the checks inline, in one pass. Anything
// else it meets (a wrong or missing argument) goes to the full call, which also writes the error.
template <class P>
constexpr bool kFastKind = KindOf<P>() == ArgKind::Number || KindOf<P>() == ArgKind::Integer ||
                           KindOf<P>() == ArgKind::Bool || KindOf<P>() == ArgKind::ObjectRef ||
                           KindOf<P>() == ArgKind::Value || KindOf<P>() == ArgKind::State;

template <std::size_t I, class... P>
constexpr int ScriptArgsBefore() {
  int n = 0;
  std::size_t j = 0;
  ((n += (j++ < I && Consumes(KindOf<P>())) ? 1 : 0), ...);
  return n;
}

template <class P>
[[gnu::always_inline]] inline bool FastTake(lua_State* L, int idx, ArgSlot& s) {
  using U = std::remove_cvref_t<P>;
  constexpr ArgKind k = KindOf<P>();
  if constexpr (k == ArgKind::Number) {
    int ok = 0;
    s.Put<double>(lua_tonumberx(L, idx, &ok));
    return ok;
  } else if constexpr (k == ArgKind::Integer) {
    int ok = 0;
    s.Put<std::int64_t>(lua_tointegerx(L, idx, &ok));
    return ok;
  } else if constexpr (k == ArgKind::Bool) {
    int t = lua_type(L, idx);
    s.Put<bool>(lua_toboolean(L, idx));
    return t == LUA_TBOOLEAN || t == LUA_TNIL;
  } else if constexpr (k == ArgKind::ObjectRef) {
    void* p = LiveObjectAt(L, idx, TypeKey<U>());
    s.Put<void*>(p);
    return p != nullptr;
  } else if constexpr (k == ArgKind::Value) {
    Box* b = ToBox(L, idx);
    if (!b || b->type->key != TypeKey<U>()) return false;
    s.Put<void*>(b->ptr);
    return true;
  } else {
    return true;
  }
}

template <int (*Invoke)(lua_State*, const Overload&, ArgSlot*), class... P>
struct Fast {
  static constexpr int kArgs = SignatureOf<P...>::kScriptArgs;

  template <std::size_t... I>
  [[gnu::always_inline]] static bool TakeAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int first,
                                             [[maybe_unused]] ArgSlot* s, std::index_sequence<I...>) {
    return (FastTake<P>(L, first + ScriptArgsBefore<I, P...>(), s[I]) && ...);
  }
  static int Call(lua_State* L, const Overload& o, int first) noexcept {
    if (lua_gettop(L) - first + 1 != kArgs) [[unlikely]] return CallBound(L, o, first);
    ArgSlot s[sizeof...(P) > 0 ? sizeof...(P) : 1];
    if (!TakeAll(L, first, s, std::index_sequence_for<P...>{})) [[unlikely]] return CallBound(L, o, first);
    try {
      return Invoke(L, o, s);
    } catch (const std::exception& e) {
      SetHostError(e);
    } catch (...) {
      SetUnknownError();
    }
    return -1;
  }
  static int Direct(lua_State* L) {
    const auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!o->invoke) [[unlikely]] return RaiseCollected(L);
    int n;
    {
      BindingFrame frame(L);
      n = Call(L, *o, 1);
    }
    if (n < 0) [[unlikely]] return RaiseError(L);
    return n;
  }
};

// What a bound overload is made of besides its callable, one per (invoke step, signature): the
// parameters, the invoke step, and the fast path where the signature allows one (null: the full call).
struct BoundSpec {
  const Signature* sig;
  int (*invoke)(lua_State*, const Overload&, ArgSlot*);
  int (*call)(lua_State*, const Overload&, int);
  int (*direct)(lua_State*);
};
template <int (*Invoke)(lua_State*, const Overload&, ArgSlot*), class... P>
constexpr BoundSpec SpecOf() {
  if constexpr ((true && ... && kFastKind<P>))
    return {&SignatureOf<P...>::kSig, Invoke, &Fast<Invoke, P...>::Call, &Fast<Invoke, P...>::Direct};
  else
    return {&SignatureOf<P...>::kSig, Invoke, nullptr, nullptr};
}
template <int (*Invoke)(lua_State*, const Overload&, ArgSlot*), class... P>
inline constexpr BoundSpec kSpec = SpecOf<Invoke, P...>();

// Where a new overload goes: an accessor's getter or setter, __len or __tostring (`at`), or a member set.
struct Slot {
  std::unique_ptr<Overload>* at = nullptr;
  MemberSet* set = nullptr;
  const std::string* name = nullptr;  // the overload's name, which outlives it
};
// Makes the overload of `spec` in `slot`: its callable is `size` bytes at `fn` (function and member
// pointers, data member pointers, addresses), or `held`, which `destroy` ends; `defaults` trailing
// script arguments take defaults. Compiled once (BoundCall.cpp).
Overload& PlaceBound(const Slot& slot, const BoundSpec& spec, const void* fn, std::size_t size, void* held,
                     void (*destroy)(void*), int defaults);

template <class U>
void DeleteAs(void* p) {
  delete static_cast<U*>(p);
}
// Shared ownership of `p` that `destroy` ends, with one control block type for every held type.
std::shared_ptr<void> HoldAs(void* p, void (*destroy)(void*));

// The default value of parameter P.
template <class P, class D>
DefaultArg MakeDefault(const D& d) {
  using U = std::remove_cvref_t<P>;
  constexpr ArgKind k = KindOf<P>();
  DefaultArg out;
  auto put = [&out](auto v) { new (out.small) decltype(v)(v); };
  if constexpr (k == ArgKind::Bool) {
    put(static_cast<bool>(d));
  } else if constexpr (k == ArgKind::Integer || k == ArgKind::Enum) {
    put(static_cast<std::int64_t>(static_cast<U>(d)));
  } else if constexpr (k == ArgKind::Number) {
    put(static_cast<double>(static_cast<U>(d)));
  } else if constexpr (k == ArgKind::Text) {
    auto* held = new std::string(d);  // the text itself, also for a view parameter
    out.held = HoldAs(held, &DeleteAs<std::string>);
    put(std::string_view(*held));
  } else if constexpr (k == ArgKind::ObjectPtr) {
    put(const_cast<void*>(static_cast<const void*>(static_cast<U>(d))));
  } else if constexpr (std::is_null_pointer_v<D> && (k == ArgKind::ObjectRef || k == ArgKind::Value)) {
    put(static_cast<void*>(nullptr));
  } else if constexpr (k == ArgKind::ObjectRef || k == ArgKind::ObjectCopy || k == ArgKind::Value) {
    auto* held = new U(d);
    out.held = HoldAs(held, &DeleteAs<U>);
    put(static_cast<void*>(held));
  } else {
    static_assert(k == ArgKind::Converted, "no default for a parameter that takes no script argument");
    out.held = HoldAs(new U(d), &DeleteAs<U>);
    out.copy = &CodecCopy<U>;
  }
  return out;
}

template <class R, class Params>
struct Binder;
template <class R, class... P>
struct Binder<R, std::tuple<P...>> {
  using Sig = SignatureOf<P...>;
  using Function = R (*)(P...);

  template <class F, class... D>
  static Overload& Make(const Slot& slot, F f, D... defaults) {
    static_assert(static_cast<int>(sizeof...(D)) <= Sig::kScriptArgs, "more default arguments than script parameters");
    constexpr int kDefaults = static_cast<int>(sizeof...(D));
    Overload* o;
    if constexpr (std::is_pointer_v<F> || std::is_member_function_pointer_v<F>) {
      static_assert(sizeof(F) <= sizeof(Overload::fn));
      o = &PlaceBound(slot, kSpec<&Entry<F, R, P...>::ByValue, P...>, &f, sizeof(F), nullptr, nullptr, kDefaults);
    } else if constexpr (std::is_convertible_v<F, Function>) {
      Function p = f;  // a captureless lambda: one invoke step for every callable of its signature
      o = &PlaceBound(slot, kSpec<&Entry<Function, R, P...>::ByValue, P...>, &p, sizeof(Function), nullptr, nullptr,
                      kDefaults);
    } else {
      o = &PlaceBound(slot, kSpec<&Entry<F, R, P...>::Held, P...>, nullptr, 0, new F(std::move(f)), &DeleteAs<F>,
                      kDefaults);
    }
    if constexpr (kDefaults > 0) AddDefaults(*o, std::index_sequence_for<D...>{}, defaults...);
    return *o;
  }

  template <std::size_t... J, class... D>
  static void AddDefaults(Overload& o, std::index_sequence<J...>, const D&... d) {
    constexpr int first = Sig::kScriptArgs - static_cast<int>(sizeof...(D));
    o.defaults.reserve(sizeof...(D));
    (o.defaults.push_back(
         MakeDefault<std::tuple_element_t<static_cast<std::size_t>(Sig::kParamOfArg[first + static_cast<int>(J)]),
                                          std::tuple<P...>>>(d)),
     ...);
  }
};

// Makes the overload of `f` in `slot`; trailing values are default arguments.
template <class F, class... D>
Overload& BindTo(const Slot& slot, F f, D... defaults) {
  using Traits = FunctionTraits<F>;
  return Binder<typename Traits::Result, typename Traits::Params>::Make(slot, std::move(f), std::move(defaults)...);
}

// An overload for `f` named `name` (the name must outlive the overload).
template <class F, class... D>
std::unique_ptr<Overload> MakeOverload(const std::string* name, F f, D... defaults) {
  std::unique_ptr<Overload> o;
  BindTo(Slot{&o, nullptr, name}, std::move(f), std::move(defaults)...);
  return o;
}

// An overload whose invoke step reads a data member pointer or a static's address from `fn`: fields,
// static fields and events, one invoke step per (class, member type) instead of one per member.
template <int (*Invoke)(lua_State*, const Overload&, ArgSlot*), class... P, class M>
void BindStored(const Slot& slot, M m) {
  static_assert(sizeof(M) <= sizeof(Overload::fn) && std::is_trivially_copyable_v<M>);
  PlaceBound(slot, kSpec<Invoke, P...>, &m, sizeof(M), nullptr, nullptr, 0);
}

template <class M>
M Stored(const Overload& o) {
  M m;
  std::memcpy(static_cast<void*>(&m), o.fn, sizeof(M));
  return m;
}

}  // namespace detail
}  // namespace Engine::Lua
