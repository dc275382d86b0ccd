// Conversions between host values and Lua values: Stack<T>::Push, Match (how well the Lua value at an
// index fits T: 0 not at all, 1 loosely (nil, any value), 2 by conversion, 3 exactly) and Get (only
// after a positive Match; never raises a Lua error).
//
//   nil              <-> nullptr, std::nullopt, empty handles and delegates; "" / 0 / false as parameters
//   boolean          <-> bool
//   integer, float   <-> integral types, enums (as integers), floating types
//   string           <-> std::string (embedded zeros kept), std::string_view (parameters), Bytes
//   table            <-> LuaTable; -> std::vector<T> (1..n), std::map/unordered_map<std::string, T>
//   function         <-> LuaFunction, Delegate<Sig>, std::function<Sig>
//   host userdata    <-> value types (copied), class objects (T*, T&, std::shared_ptr<T>)
//   host lists/maps   <- std::vector<T>, std::map<std::string, T> (copies, indexable from scripts)
//   anything         <-> LuaValue, Reflection::Value (the host's `object`)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Platform/Lua/Bytes.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Lua/detail/LuaFunctionDecl.h"
#include "Platform/Lua/detail/LuaTableDecl.h"
#include "Platform/Lua/detail/LuaValueDecl.h"
#include "Platform/Lua/detail/ObjectBox.h"
#include "Platform/Reflection/Value.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Async {
template <class T>
class Task;
}  // namespace Engine::Async

namespace Engine::Lua {

// Sets the stack top back to `top` on every way out of a scope.
struct StackTopGuard {
  lua_State* L;
  int top;
  ~StackTopGuard() { lua_settop(L, top); }
};

template <class T, class Enable = void>
struct Stack;

// What typeof(CS.X.Y) gives scripts: the bound type and its registry type (null when unregistered).
struct HostType {
  const TypeBinding* binding = nullptr;
  Reflection::Type type;
};
}  // namespace Engine::Lua
LUMEKO_LUA_VALUE_TYPE(Engine::Lua::HostType);
namespace Engine::Lua {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class V, class C, class A>
struct IsTextMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct IsTextMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsDelegate : std::false_type {};
template <class S>
struct IsDelegate<Delegate<S>> : std::true_type {};
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsFresh : std::false_type {};
template <class T>
struct IsFresh<Fresh<T>> : std::true_type {};
template <class T>
struct IsTask : std::false_type {};
template <class T>
struct IsTask<Async::Task<T>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Types that cross by value (everything but class objects).
template <class T>
constexpr bool kIsValueLike =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> || IsValueType<T>::value ||
    IsVector<T>::value || IsTextMap<T>::value || IsOptional<T>::value || IsDelegate<T>::value ||
    IsStdFunction<T>::value || std::is_base_of_v<LuaValue, T> || std::is_same_v<T, Reflection::Value> ||
    IsTask<T>::value;
// Class objects: pushed by reference, cached for identity.
template <class T>
constexpr bool kIsObjectClass = std::is_class_v<T> && !kIsValueLike<T> && !IsSharedPtr<T>::value && !IsFresh<T>::value &&
                                !std::is_same_v<T, std::string_view>;

namespace detail {
// How well the Lua value at i fits a parameter (Match's scores; compiled once in BoundCall.cpp): integers
// fit best, then floats with an integer value, then numeric texts; numbers, then numeric texts; for
// T* of a class (key: TypeKey<T>()), nil loosely, a destroyed object only as its own type or a base's.
int IntegerScore(lua_State* L, int i);
int NumberScore(lua_State* L, int i);
int PointerScore(lua_State* L, int i, const void* key);
const char* TypeNameAt(lua_State* L, int idx);  // "number", "nil", a host type's full name, "destroyed X"
// Lists and maps as host userdata (their bindings are made on first use).
template <class V>
const TypeBinding* ListBinding();
template <class M>
const TypeBinding* MapBinding();
LuaValue ValueAt(lua_State* L, int idx);
Reflection::Value BoxedAt(lua_State* L, int idx, bool& ok);
void PushBoxed(lua_State* L, const Reflection::Value& v);
// Pushes a class object of a known binding (identity cached; `owner` keeps it alive when set).
void PushObjectRaw(lua_State* L, const TypeBinding* type, void* ptr, std::shared_ptr<void> owner);
// The callable of signature `sig` for the function at idx (identity per function and signature).
std::shared_ptr<const void> CallableFor(lua_State* L, int idx, const void* sig,
                                        std::shared_ptr<const void> (*make)(const LuaFunction&));
}  // namespace detail

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TBOOLEAN ? 3 : (t == LUA_TNIL ? 1 : 0);
  }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i); }
  static const char* Name() { return "boolean"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  static int Match(lua_State* L, int i) { return detail::IntegerScore(L, i); }
  static T Get(lua_State* L, int i) { return static_cast<T>(lua_tointegerx(L, i, nullptr)); }
  static const char* Name() { return "integer"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  // Numeric texts fit last, so a text overload wins for a text.
  static int Match(lua_State* L, int i) { return detail::NumberScore(L, i); }
  static T Get(lua_State* L, int i) { return static_cast<T>(lua_tonumberx(L, i, nullptr)); }
  static const char* Name() { return "number"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  static int Match(lua_State* L, int i) { return Stack<std::int64_t>::Match(L, i); }
  static T Get(lua_State* L, int i) { return static_cast<T>(lua_tointegerx(L, i, nullptr)); }
  static const char* Name() { return "enum"; }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TSTRING ? 3 : (t == LUA_TNIL ? 1 : 0);
  }
  static std::string Get(lua_State* L, int i) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::string(s, n) : std::string();
  }
  static const char* Name() { return "string"; }
};

template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static int Match(lua_State* L, int i) { return Stack<std::string>::Match(L, i); }
  static std::string_view Get(lua_State* L, int i) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::string_view(s, n) : std::string_view();
  }
  static const char* Name() { return "string"; }
};

template <>
struct Stack<const char*> {
  static void Push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v); else lua_pushnil(L);
  }
};
template <std::size_t N>
struct Stack<char[N]> {
  static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

template <>
struct Stack<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static int Match(lua_State* L, int i) { return lua_isnil(L, i) ? 3 : 0; }
  static std::nullptr_t Get(lua_State*, int) { return nullptr; }
  static const char* Name() { return "nil"; }
};

// Bytes cross as Lua strings.
template <>
struct Stack<Bytes> {
  static void Push(lua_State* L, const Bytes& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TSTRING ? 3 : (t == LUA_TTABLE ? 2 : (t == LUA_TNIL ? 1 : 0));
  }
  static Bytes Get(lua_State* L, int i);
  static const char* Name() { return "string"; }
};

template <class T>
struct Stack<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) Stack<T>::Push(L, *v); else lua_pushnil(L);
  }
  static int Match(lua_State* L, int i) { return lua_isnoneornil(L, i) ? 2 : Stack<T>::Match(L, i); }
  static std::optional<T> Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Get(L, i);
  }
  static const char* Name() { return Stack<T>::Name(); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_base_of_v<LuaValue, T>>> {
  static void Push(lua_State* L, const T& v) { v.Push(L); }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    if constexpr (std::is_same_v<T, LuaTable>) return t == LUA_TTABLE ? 3 : (t == LUA_TNIL ? 1 : 0);
    else if constexpr (std::is_same_v<T, LuaFunction>) return t == LUA_TFUNCTION ? 3 : (t == LUA_TNIL ? 1 : 0);
    else return 1;
  }
  static T Get(lua_State* L, int i) { return T::FromStack(L, i); }
  static const char* Name() {
    if constexpr (std::is_same_v<T, LuaTable>) return "table";
    else if constexpr (std::is_same_v<T, LuaFunction>) return "function";
    else return "value";
  }
};

// The host's `object`: any Lua value, boxed (numbers as 64-bit integers or doubles, strings as text,
// host userdata as their objects; tables and functions as LuaTable and LuaFunction handles).
template <>
struct Stack<Reflection::Value> {
  static void Push(lua_State* L, const Reflection::Value& v) { detail::PushBoxed(L, v); }
  static int Match(lua_State* L, int i) {
    bool ok = false;
    if (lua_isnoneornil(L, i)) return 1;
    detail::BoxedAt(L, i, ok);
    return ok ? 1 : 0;
  }
  static Reflection::Value Get(lua_State* L, int i) {
    bool ok = false;
    return detail::BoxedAt(L, i, ok);
  }
  static const char* Name() { return "object"; }
};

// Host value types (vectors, colours, rects, ...): copied on every crossing.
template <class T>
struct Stack<T, std::enable_if_t<IsValueType<T>::value>> {
  static void Push(lua_State* L, const T& v) { PushValueType(L, v); }
  static int Match(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    return b && b->type->key == TypeKey<T>() ? 3 : 0;
  }
  static const T* Ptr(lua_State* L, int i) { return static_cast<const T*>(ToBox(L, i)->ptr); }
  static T Get(lua_State* L, int i) { return *Ptr(L, i); }
  static const char* Name() {
    const TypeBinding* b = BindingOf<T>();
    return b ? b->fullName.c_str() : "value";
  }
};

// Host type values (typeof) as registry types.
template <>
struct Stack<Reflection::Type> {
  static void Push(lua_State* L, const Reflection::Type& t);
  static int Match(lua_State* L, int i) {
    if (lua_isnil(L, i)) return 1;
    Box* b = ToBox(L, i);
    return b && b->type->key == TypeKey<HostType>() ? 3 : 0;
  }
  static Reflection::Type Get(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    return b ? static_cast<const HostType*>(b->ptr)->type : Reflection::Type();
  }
  static const char* Name() { return "System.Type"; }
};

// Class objects by pointer: nil is null; a destroyed engine object reads as null.
template <class T>
struct Stack<T*, std::enable_if_t<kIsObjectClass<std::remove_cv_t<T>>>> {
  using U = std::remove_cv_t<T>;
  static void Push(lua_State* L, T* v) { PushObject<U>(L, const_cast<U*>(v)); }
  static int Match(lua_State* L, int i) { return detail::PointerScore(L, i, TypeKey<U>()); }
  static U* Get(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    if (!b) return nullptr;
    if (!b->cached) detail::CacheBox(L, i, b);
    return static_cast<U*>(BoxAs(b, TypeKey<U>()));
  }
  static const char* Name() {
    const TypeBinding* b = BindingOf<U>();
    return b ? b->fullName.c_str() : "object";
  }
};

template <class T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<kIsObjectClass<std::remove_cv_t<T>>>> {
  using U = std::remove_cv_t<T>;
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    PushObject<U>(L, const_cast<U*>(v.get()), std::const_pointer_cast<U>(v));
  }
  static int Match(lua_State* L, int i) { return Stack<U*>::Match(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    U* p = Stack<U*>::Get(L, i);
    if (!p) return nullptr;
    // Borrowed and engine-held objects come without an owner.
    return std::shared_ptr<T>(detail::OwnerOf(L, i, b), p);
  }
  static const char* Name() { return Stack<U*>::Name(); }
};

template <class T>
struct Stack<Fresh<T>> {
  static void Push(lua_State* L, Fresh<T> v) { PushFresh<T>(L, std::move(v.object)); }
};

// Class objects by value: the copy is owned by its userdata.
template <class T>
struct Stack<T, std::enable_if_t<kIsObjectClass<T>>> {
  static void Push(lua_State* L, const T& v) {
    if constexpr (std::is_copy_constructible_v<T>) {
      auto p = std::make_shared<T>(v);
      PushObject<T>(L, p.get(), p);
    } else {
      PushObject<T>(L, const_cast<T*>(&v));
    }
  }
  static void Push(lua_State* L, T&& v) {
    if constexpr (std::is_move_constructible_v<T>) {
      auto p = std::make_shared<T>(std::move(v));
      PushObject<T>(L, p.get(), p);
    } else {
      Push(L, static_cast<const T&>(v));
    }
  }
  static int Match(lua_State* L, int i) { return lua_isnil(L, i) ? 0 : Stack<T*>::Match(L, i); }
  static T Get(lua_State* L, int i) { return *Stack<T*>::Get(L, i); }
  static const char* Name() { return Stack<T*>::Name(); }
};

template <class V, class A>
struct Stack<std::vector<V, A>, std::enable_if_t<!std::is_same_v<std::vector<V, A>, Bytes>>> {
  using Vec = std::vector<V, A>;
  static void Push(lua_State* L, const Vec& v) {
    const TypeBinding* b = detail::ListBinding<Vec>();
    auto owned = std::make_shared<Vec>(v);  // first: a copy that throws leaves no half-made box
    Box* box = detail::NewBox(L, b, BoxKind::Shared, sizeof(std::shared_ptr<void>));
    box->ptr = owned.get();
    new (BoxStorage(box)) std::shared_ptr<void>(std::move(owned));
  }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t == LUA_TNIL) return 1;
    if (t == LUA_TTABLE) {
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
      for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, i, k);
        int s = Stack<V>::Match(L, -1);
        lua_pop(L, 1);
        if (s <= 0) return 0;
      }
      return 3;
    }
    Box* b = ToBox(L, i);
    return b && b->type == detail::ListBinding<Vec>() ? 3 : 0;
  }
  static Vec Get(lua_State* L, int i) {
    Vec out;
    if (lua_type(L, i) == LUA_TTABLE) {
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
      out.reserve(static_cast<std::size_t>(n));
      for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, i, k);
        out.push_back(Stack<V>::Get(L, -1));
        lua_pop(L, 1);
      }
    } else if (Box* b = ToBox(L, i)) {
      out = *static_cast<const Vec*>(b->ptr);
    }
    return out;
  }
  static const char* Name() { return "list"; }
};

template <class M>
struct Stack<M, std::enable_if_t<IsTextMap<M>::value>> {
  using V = typename M::mapped_type;
  static void Push(lua_State* L, const M& v) {
    const TypeBinding* b = detail::MapBinding<M>();
    auto owned = std::make_shared<M>(v);  // first: a copy that throws leaves no half-made box
    Box* box = detail::NewBox(L, b, BoxKind::Shared, sizeof(std::shared_ptr<void>));
    box->ptr = owned.get();
    new (BoxStorage(box)) std::shared_ptr<void>(std::move(owned));
  }
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t == LUA_TNIL) return 1;
    if (t == LUA_TTABLE) {
      int score = 3;
      lua_pushnil(L);
      while (lua_next(L, i < 0 ? i - 1 : i)) {
        if (lua_type(L, -2) != LUA_TSTRING || Stack<V>::Match(L, -1) <= 0) score = 0;
        lua_pop(L, 1);
      }
      return score;
    }
    Box* b = ToBox(L, i);
    return b && b->type == detail::MapBinding<M>() ? 3 : 0;
  }
  static M Get(lua_State* L, int i) {
    M out;
    if (lua_type(L, i) == LUA_TTABLE) {
      lua_pushnil(L);
      while (lua_next(L, i < 0 ? i - 1 : i)) {
        out[Stack<std::string>::Get(L, -2)] = Stack<V>::Get(L, -1);
        lua_pop(L, 1);
      }
    } else if (Box* b = ToBox(L, i)) {
      out = *static_cast<const M*>(b->ptr);
    }
    return out;
  }
  static const char* Name() { return "table"; }
};

// Host callables. A function made from a script function pushes that function back.
template <class R, class... A>
struct Stack<Delegate<R(A...)>> {
  using D = Delegate<R(A...)>;
  static void Push(lua_State* L, const D& d);
  static int Match(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TFUNCTION ? 3 : (t == LUA_TNIL ? 1 : 0);
  }
  static D Get(lua_State* L, int i);
  static const char* Name() { return "function"; }
};

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static void Push(lua_State* L, const std::function<R(A...)>& f) {
    Stack<Delegate<R(A...)>>::Push(L, f ? Delegate<R(A...)>(f) : Delegate<R(A...)>());
  }
  static int Match(lua_State* L, int i) { return Stack<Delegate<R(A...)>>::Match(L, i); }
  static std::function<R(A...)> Get(lua_State* L, int i) {
    auto d = Stack<Delegate<R(A...)>>::Get(L, i);
    if (!d) return {};
    return [d](A... a) -> R { return d(std::forward<A>(a)...); };
  }
  static const char* Name() { return "function"; }
};

// Pushes any host value by its type (pass a pointer to keep a class object's identity).
template <class T>
void PushValue(lua_State* L, T&& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_array_v<U>) {
    Stack<const char*>::Push(L, v);
  } else {
    Stack<U>::Push(L, std::forward<T>(v));
  }
}

}  // namespace Engine::Lua

#include "Platform/Lua/detail/StackImpl.h"
#include "Platform/Lua/detail/ScriptTask.h"
