// The generated glue: one lua_CFunction per bound callable, converting arguments straight from the Lua
// stack into the host signature and the result back, with overload matching and default arguments.
//
// Parameter rules (P is a parameter of the bound callable; member functions take the object first):
//  - `lua_State*` takes no script argument: it is the calling state.
//  - A non-const reference to a by-value type (numbers, text, value types, lists, ...) is an out
//    parameter: it takes no script argument, and its value after the call is returned as an extra result.
//  - `T&`/`const T&` of a class needs a live object; `T*` accepts nil (and reads a destroyed one as null).
//  - Missing trailing arguments take the defaults given at registration.
// The thunks never raise a Lua error themselves: Call returns -1 after setting ErrorText(), and the
// lua_CFunction raises it once every C++ object of the call is gone.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/Lua/LuaException.h"
#include "Platform/Lua/detail/TypeBinding.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua {

template <class T, class Enable>
struct Stack;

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

// Stored form and passing of one parameter.
template <class P>
struct Arg {
  using U = std::remove_cvref_t<P>;
  static constexpr bool kOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                               !kIsObjectClass<U> && !IsValueType<U>::value;
  static constexpr bool kRef = std::is_reference_v<P> && kIsObjectClass<U>;  // T& of a class
  // A value type by reference refers to the script's userdata itself (so `v.x = 1` changes v).
  static constexpr bool kValueRef = std::is_reference_v<P> && IsValueType<U>::value;
  static constexpr bool kState = std::is_same_v<U, lua_State*>;
  static constexpr bool kConsumes = !kOut && !kState;
  // Numbers taken by value are checked while they are converted (one call into Lua instead of two).
  static constexpr bool kNumber = kConsumes && !std::is_reference_v<P> && std::is_arithmetic_v<U> &&
                                  !std::is_same_v<U, bool>;

  using Stored = std::conditional_t<
      kRef, U*,
      std::conditional_t<kValueRef, std::conditional_t<std::is_const_v<std::remove_reference_t<P>>, const U*, U*>,
                         std::conditional_t<std::is_same_v<U, std::string_view>, std::string_view, U>>>;

  static int Match(lua_State* L, int i) {
    if constexpr (kRef) {
      // Stack<U*>::Match on a live object, without looking the userdata up again.
      Box* b = ToBox(L, i);
      if (!b || !BoxAlive(b)) return 0;
      if (b->type->key == TypeKey<U>()) return 3;
      return BoxAs(b, TypeKey<U>()) ? 2 : 0;
    } else {
      return Stack<U, void>::Match(L, i);
    }
  }
  static const char* Name() {
    if constexpr (kRef) return Stack<U*, void>::Name();
    else return Stack<U, void>::Name();
  }
  static Stored Get(lua_State* L, int i) {
    if constexpr (kRef) return Stack<U*, void>::Get(L, i);
    else if constexpr (kValueRef) return const_cast<Stored>(Stack<U, void>::Ptr(L, i));
    else return Stack<U, void>::Get(L, i);
  }
  template <class D>
  static Stored FromDefault(const D& d) {
    if constexpr (kRef || kValueRef) {
      if constexpr (std::is_same_v<D, std::nullptr_t>) return nullptr;
      else return const_cast<Stored>(&d);
    } else {
      return Stored(d);
    }
  }
  static decltype(auto) Pass(Stored& s) {
    if constexpr (kRef || kValueRef) return static_cast<P>(*s);
    else if constexpr (kOut) return static_cast<U&>(s);
    else return static_cast<Stored&&>(s);
  }
};

template <class... P>
struct Layout {
  static constexpr bool kConsumes[] = {Arg<P>::kConsumes..., false};
  static constexpr int Before(std::size_t i) {
    int n = 0;
    for (std::size_t j = 0; j < i; ++j) n += kConsumes[j] ? 1 : 0;
    return n;
  }
  static constexpr int kCount = Before(sizeof...(P));
};

// A bound callable with its trailing default arguments.
template <class F, class... D>
struct Callable {
  F fn;
  std::tuple<D...> defaults;
};

void SetArgError(lua_State* L, const std::string* name, int index, const char* expected);
void SetCountError(const std::string* name, int got, int min, int max);
void SetHostError(const std::exception& e);
void SetUnknownError();
void SetDestroyedError(lua_State* L, int index);
// The error of a host callable called from a finalizer after its own finalizer ran.
int RaiseCollected(lua_State* L);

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

template <class F, class Params, class... D>
struct Invoker;

template <class F, class... P, class... D>
struct Invoker<F, std::tuple<P...>, D...> {
  using C = Callable<F, D...>;
  using R = typename FunctionTraits<F>::Result;
  using Lay = Layout<P...>;
  static constexpr int kMax = Lay::kCount;
  static constexpr int kMin = kMax - static_cast<int>(sizeof...(D));
  static_assert(kMin >= 0, "more default arguments than script parameters");

  // Strict checks score every argument (overload matching); the call itself leaves numbers to Take.
  template <std::size_t I, bool kStrict>
  static bool Check(lua_State* L, const Overload& o, int first, int top, int& score) {
    using A = Arg<std::tuple_element_t<I, std::tuple<P...>>>;
    if constexpr (!A::kConsumes || (A::kNumber && !kStrict)) {
      return true;
    } else {
      int idx = first + Lay::Before(I);
      if (idx > top) return true;  // a default fills it
      int s = A::Match(L, idx);
      if (s <= 0) {
        if (Box* b = ToBox(L, idx); b && A::kRef && !BoxAlive(b)) SetDestroyedError(L, idx);
        else SetArgError(L, o.name, idx, A::Name());
        return false;
      }
      score += s;
      return true;
    }
  }

  template <std::size_t I>
  static typename Arg<std::tuple_element_t<I, std::tuple<P...>>>::Stored Take(lua_State* L, const Overload& o,
                                                                                 const C& c, int first, int top,
                                                                                 bool& failed) {
    using A = Arg<std::tuple_element_t<I, std::tuple<P...>>>;
    if constexpr (A::kState) {
      return L;
    } else if constexpr (A::kOut) {
      return typename A::Stored{};
    } else {
      constexpr int k = Lay::Before(I);
      int idx = first + k;
      if constexpr (k >= kMin) {
        if (idx > top) return A::FromDefault(std::get<k - kMin>(c.defaults));
      }
      if constexpr (A::kNumber) {
        int ok = 0;
        auto v = NumberAt<typename A::Stored>(L, idx, &ok);
        if (!ok) [[unlikely]] {
          if (!failed) SetArgError(L, o.name, idx, A::Name());
          failed = true;
        }
        return v;
      } else {
        return A::Get(L, idx);
      }
    }
  }

  template <std::size_t I, class Tuple>
  static int PushOut(lua_State* L, Tuple& args) {
    using A = Arg<std::tuple_element_t<I, std::tuple<P...>>>;
    if constexpr (A::kOut) {
      Stack<typename A::U, void>::Push(L, std::get<I>(args));
      return 1;
    } else {
      return 0;
    }
  }

  template <std::size_t... I>
  static int Run(lua_State* L, const Overload& o, int first, std::index_sequence<I...>) {
    const C& c = *static_cast<const C*>(o.data.get());
    int top = lua_gettop(L);
    int nargs = top - first + 1;
    if (nargs < kMin || nargs > kMax) {
      SetCountError(o.name, nargs, kMin, kMax);
      return -1;
    }
    [[maybe_unused]] int score = 0;
    if (!(Check<I, false>(L, o, first, top, score) && ...)) return -1;
    [[maybe_unused]] bool failed = false;
    std::tuple<typename Arg<P>::Stored...> args{Take<I>(L, o, c, first, top, failed)...};
    if (failed) return -1;
    int n = 0;
    if constexpr (std::is_void_v<R>) {
      std::invoke(c.fn, Arg<P>::Pass(std::get<I>(args))...);
    } else {
      n = PushResult<R>(L, std::invoke(c.fn, Arg<P>::Pass(std::get<I>(args))...));
    }
    return n + (PushOut<I>(L, args) + ... + 0);
  }

  // Inlined into Direct, the path of every lone overload.
  [[gnu::always_inline]] static int Call(lua_State* L, const Overload& o, int first) noexcept {
    try {
      return Run(L, o, first, std::index_sequence_for<P...>{});
    } catch (const std::exception& e) {
      SetHostError(e);
    } catch (...) {
      SetUnknownError();
    }
    return -1;
  }

  template <std::size_t... I>
  static int MatchImpl(lua_State* L, const Overload& o, int first, std::index_sequence<I...>) {
    int top = lua_gettop(L);
    int nargs = top - first + 1;
    if (nargs < kMin || nargs > kMax) return -1;
    [[maybe_unused]] int score = 1;
    std::string saved = ErrorText();
    bool ok = (Check<I, true>(L, o, first, top, score) && ...);
    ErrorText() = std::move(saved);
    return ok ? score : -1;
  }
  static int Match(lua_State* L, const Overload& o, int first) {
    return MatchImpl(L, o, first, std::index_sequence_for<P...>{});
  }

  static int Direct(lua_State* L) {
    const Overload* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!o->data) [[unlikely]] return RaiseCollected(L);
    int n = Call(L, *o, 1);
    if (n < 0) return RaiseError(L);
    return n;
  }
};

// An overload for `f` named `name` (the name must outlive the overload).
template <class F, class... D>
std::unique_ptr<Overload> MakeOverload(const std::string* name, F f, D... defaults) {
  using Inv = Invoker<F, typename FunctionTraits<F>::Params, D...>;
  auto o = std::make_unique<Overload>();
  o->name = name;
  o->match = &Inv::Match;
  o->call = &Inv::Call;
  o->direct = &Inv::Direct;
  o->data = std::make_shared<Callable<F, D...>>(Callable<F, D...>{std::move(f), {std::move(defaults)...}});
  o->minArgs = Inv::kMin;
  o->maxArgs = Inv::kMax;
  return o;
}

}  // namespace detail
}  // namespace Engine::Lua
