// Template definitions of the handles' typed operations, host lists and maps, and script callables.
#pragma once

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/detail/Invoker.h"

namespace Engine::Lua {

// The script function behind callables made from it (one per function and signature).
struct FunctionBridge : DelegateSource {
  explicit FunctionBridge(LuaFunction f) : fn(std::move(f)) {}
  LuaFunction fn;
};

namespace detail {

// Non-template helpers (LuaEnv.cpp).
int TableGetHelper(lua_State* L);
int TableSetHelper(lua_State* L);
// Runs the prepared call (the function at `base`, then `nargs` arguments) protected, with the traceback
// handler that lives at index 1 of the main state; throws LuaException with the Lua message and stack
// trace on error, leaving the stack at frame.restore.
struct CallFrame {
  int base;     // where the function goes
  int handler;  // the traceback handler's index
  int restore;  // the stack top to restore afterwards
};
void ProtectedCall(lua_State* L, const CallFrame& f, int nargs, int nresults);
// Prepares a protected call: the handler at index 1 of the main state serves top-level calls; calls
// made from inside a C function (whose index 1 is its own argument) push a handler of their own.
CallFrame CallBase(lua_State* L);
int Traceback(lua_State* L);
// Leaves the traceback handler at index 1 of a new state, where every top-level protected call finds it.
void InstallTraceback(lua_State* L);
[[noreturn]] void ThrowCallError(lua_State* L, const CallFrame& f);
[[noreturn]] void ThrowConversion(lua_State* L, int idx, const char* expected);
void PushOverloadClosure(lua_State* L, std::unique_ptr<Overload> o);
void LogClosedCallable();

template <class T>
T Convert(lua_State* L, int idx) {
  if constexpr (std::is_default_constructible_v<T>) {
    if (lua_isnoneornil(L, idx) && !IsOptional<T>::value && !std::is_base_of_v<LuaValue, T>) return T{};
  }
  if (Stack<T>::Match(L, idx) <= 0) ThrowConversion(L, idx, Stack<T>::Name());
  return Stack<T>::Get(L, idx);
}

template <class R>
struct Results {
  static constexpr int kCount = 1;
  static R Read(lua_State* L, int first) { return Convert<R>(L, first); }
};
template <>
struct Results<void> {
  static constexpr int kCount = 0;
  static void Read(lua_State*, int) {}
};
template <class... T>
struct Results<std::tuple<T...>> {
  static constexpr int kCount = sizeof...(T);
  template <std::size_t... I>
  static std::tuple<T...> ReadImpl(lua_State* L, int first, std::index_sequence<I...>) {
    return std::tuple<T...>{Convert<T>(L, first + static_cast<int>(I))...};
  }
  static std::tuple<T...> Read(lua_State* L, int first) { return ReadImpl(L, first, std::index_sequence_for<T...>{}); }
};
template <>
struct Results<std::vector<LuaValue>> {
  static constexpr int kCount = LUA_MULTRET;
  static std::vector<LuaValue> Read(lua_State* L, int first) {
    std::vector<LuaValue> out;
    for (int i = first, top = lua_gettop(L); i <= top; ++i) out.push_back(LuaValue::FromStack(L, i));
    return out;
  }
};

template <class R>
R EmptyResult() {
  if constexpr (!std::is_void_v<R>) return R{};
}

// How a posted call keeps its arguments: copies, and class objects by reference.
template <class A>
using Held = std::conditional_t<std::is_lvalue_reference_v<A> && kIsObjectClass<std::remove_cvref_t<A>>,
                                std::reference_wrapper<std::remove_reference_t<A>>, std::decay_t<A>>;

// A call of the script function behind a registry reference, for callers that have checked that the
// environment is open and that this is its owner thread; L is the environment's main state.
template <class R, class... A>
[[gnu::always_inline]] inline R CallRef(lua_State* L, int ref, const A&... args) {
  constexpr int kArgs = static_cast<int>(sizeof...(A));
  constexpr int kResults = Results<R>::kCount;
  if constexpr (kResults == LUA_MULTRET) {
    const CallFrame frame = CallBase(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    (PushValue(L, args), ...);
    ProtectedCall(L, frame, kArgs, kResults);
    StackTopGuard restore{L, frame.restore};
    return Results<R>::Read(L, frame.base);
  } else {
    // CallBase's choice without its lua_gettop: fixed result counts address the stack from its top.
    // Top-level calls use the resident handler at 1; calls made inside a C function (a host function,
    // a finalizer run by a collection step) push their own below the function.
    const int own = lua_tocfunction(L, 1) == &Traceback ? 0 : 1;
    if (own) lua_pushcfunction(L, &Traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    (PushValue(L, args), ...);
    if (GluePcall(L, kArgs, kResults, own ? -(kArgs + 2) : 1) != LUA_OK) {
      int restore = lua_gettop(L) - 1 - own;  // the error value sits above the handler
      ThrowCallError(L, {restore + 1 + own, own ? restore + 1 : 1, restore});
    }
    constexpr int kDrop = -kResults - 1;  // lua_settop index dropping the results
    if constexpr (std::is_void_v<R>) {
      if (own) lua_settop(L, -2);
      return;
    } else if constexpr (std::is_arithmetic_v<R> && !std::is_same_v<R, bool>) {
      // Numbers straight off the stack; anything else (nil included) takes the general conversion.
      int isNumber = 0;
      R r = NumberAt<R>(L, -1, &isNumber);
      if (isNumber) {
        lua_settop(L, kDrop - own);
        return r;
      }
    }
    int base = lua_gettop(L) - kResults + 1;
    StackTopGuard restore{L, base - 1 - own};
    return Results<R>::Read(L, base);
  }
}

// A callable made from a script function: what its call needs sits in the target itself, one load
// away from the Delegate.
template <class R, class... A>
struct ScriptTarget : Delegate<R(A...)>::Target {
  EnvCore* core = nullptr;  // kept alive by the source's fn
  int ref = -2;  // LUA_NOREF
  std::weak_ptr<const void> self;  // for a call posted from another thread
};

// Where a script callable's call goes when it cannot run at once (non-template parts, LuaValue.cpp).
enum class AsideCall { Run, Closed, OtherThread };
// Closed: logged, the call does nothing. OtherThread: posted (no result) or refused (a result).
AsideCall AsideOf(const EnvCore* core);
[[noreturn]] void ThrowResultFromOtherThread();
// Runs `run(state)` on the main loop, then `destroy(state)`.
void PostCall(void* state, void (*destroy)(void*), void (*run)(void*));

template <class R, class... A>
R CallScriptTarget(const typename Delegate<R(A...)>::Target& t, A... args);

// A call of a script callable posted from another thread, with copies of the arguments.
template <class... A>
struct PostedCall {
  std::shared_ptr<const void> target;
  std::tuple<Held<A>...> args;

  static void Run(void* p) {
    auto& c = *static_cast<PostedCall*>(p);
    const auto& t = *static_cast<const typename Delegate<void(A...)>::Target*>(c.target.get());
    std::apply([&t](auto&... a) { CallScriptTarget<void, A...>(t, a...); }, c.args);
  }
};

// The closed-environment and other-thread cases of a callable's call, out of its hot path.
template <class R, class... A>
[[gnu::noinline]] R CallScriptAside(const ScriptTarget<R, A...>& s, A... args) {
  switch (AsideOf(s.core)) {
    case AsideCall::Closed:
      return EmptyResult<R>();
    case AsideCall::OtherThread:
      if constexpr (std::is_void_v<R>) {
        PostCall(new PostedCall<A...>{s.self.lock(), std::tuple<Held<A>...>(args...)}, &DeleteAs<PostedCall<A...>>,
                 &PostedCall<A...>::Run);
        return;
      } else {
        ThrowResultFromOtherThread();
      }
    case AsideCall::Run:
      break;
  }
  return CallScriptTarget<R, A...>(s, args...);  // the environment opened or this thread became its owner since
}

template <class R, class... A>
R CallScriptTarget(const typename Delegate<R(A...)>::Target& t, A... args) {
  const auto& s = static_cast<const ScriptTarget<R, A...>&>(t);
  EnvCore* core = s.core;
  lua_State* L = core->L.load(std::memory_order_acquire);
  if (L && core->OnOwnerThread()) [[likely]] return CallRef<R>(L, s.ref, args...);
  return CallScriptAside<R, A...>(s, args...);
}

// Finishes the callable of one script function and signature: its source, environment and reference.
// The target's owner is one control block type for every signature.
std::shared_ptr<const void> MakeScriptTarget(const LuaFunction& f, void* target, void (*destroy)(void*),
                                            const void* asTarget, std::shared_ptr<const DelegateSource>* source,
                                            EnvCore** core, int* ref, std::weak_ptr<const void>* self);

template <class Sig>
struct BridgeMaker;
template <class R, class... A>
struct BridgeMaker<R(A...)> {
  using Target = typename Delegate<R(A...)>::Target;
  static std::shared_ptr<const void> Make(const LuaFunction& f) {
    auto* t = new ScriptTarget<R, A...>();
    t->direct = &CallScriptTarget<R, A...>;
    return MakeScriptTarget(f, t, &DeleteAs<ScriptTarget<R, A...>>, static_cast<const Target*>(t), &t->source,
                            &t->core, &t->ref, &t->self);
  }
};

// A host callable called from Lua.
template <class R, class... A>
int InvokeDelegate(lua_State* L, const Overload& o, ArgSlot* s) {
  const auto& d = *static_cast<const Delegate<R(A...)>*>(o.data.get());
  return Call<R, A...>::Run(L, d, s, std::index_sequence_for<A...>{});
}
template <class R, class... A>
std::unique_ptr<Overload> MakeDelegateOverload(const std::string* name, const Delegate<R(A...)>& d) {
  std::unique_ptr<Overload> o;
  PlaceBound(Slot{&o, nullptr, name}, kSpec<&InvokeDelegate<R, A...>, A...>, nullptr, 0, new Delegate<R(A...)>(d),
             &DeleteAs<Delegate<R(A...)>>, 0);
  return o;
}

// The position `i` of a host list (0-based), or std::out_of_range; `end` also admits the end itself.
std::size_t ListIndex(std::size_t size, std::int64_t i, bool end = false);

template <class Vec>
const TypeBinding* ListBinding() {
  static TypeBinding* binding = [] {
    using V = typename Vec::value_type;
    auto* t = new TypeBinding();  // lives for the process, as registered types do
    t->fullName = "List";
    t->key = TypeKey<Vec>();
    t->cppType = typeid(Vec);
    auto& count = TypeBinding::Named(t->properties, "Count");
    count.get = MakeOverload(&count.name, [](const Vec& v) { return static_cast<std::int64_t>(v.size()); });
    auto add = [t](const char* name, auto f) {
      MemberSet& set = TypeBinding::Named(t->methods, name);
      set.overloads.push_back(MakeOverload(&set.name, f));
    };
    add("Add", [](Vec& v, V x) { v.push_back(std::move(x)); });
    add("Clear", [](Vec& v) { v.clear(); });
    add("RemoveAt", [](Vec& v, std::int64_t i) { v.erase(v.begin() + static_cast<std::ptrdiff_t>(ListIndex(v.size(), i))); });
    add("Insert", [](Vec& v, std::int64_t i, V x) {
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(ListIndex(v.size(), i, true)), std::move(x));
    });
    t->indexer.name = "Item";
    t->indexer.get = MakeOverload(&t->indexer.name, [](const Vec& v, std::int64_t i) -> V { return v[ListIndex(v.size(), i)]; });
    t->indexer.set = MakeOverload(&t->indexer.name, [](Vec& v, std::int64_t i, V x) { v[ListIndex(v.size(), i)] = std::move(x); });
    t->length = MakeOverload(&t->indexer.name, [](const Vec& v) { return static_cast<std::int64_t>(v.size()); });
    return t;
  }();
  return binding;
}

template <class M>
const TypeBinding* MapBinding() {
  static TypeBinding* binding = [] {
    using V = typename M::mapped_type;
    auto* t = new TypeBinding();
    t->fullName = "Dictionary";
    t->key = TypeKey<M>();
    t->cppType = typeid(M);
    auto& count = TypeBinding::Named(t->properties, "Count");
    count.get = MakeOverload(&count.name, [](const M& m) { return static_cast<std::int64_t>(m.size()); });
    auto add = [t](const char* name, auto f) {
      MemberSet& set = TypeBinding::Named(t->methods, name);
      set.overloads.push_back(MakeOverload(&set.name, f));
    };
    add("ContainsKey", [](const M& m, const std::string& k) { return m.find(k) != m.end(); });
    add("Remove", [](M& m, const std::string& k) { return m.erase(k) > 0; });
    add("Clear", [](M& m) { m.clear(); });
    add("TryGetValue", [](const M& m, const std::string& k, V& out) {
      auto it = m.find(k);
      if (it == m.end()) return false;
      out = it->second;
      return true;
    });
    t->keyIndexer.name = "Item";
    t->keyIndexer.get = MakeOverload(&t->keyIndexer.name, [](const M& m, const std::string& k) -> std::optional<V> {
      auto it = m.find(k);
      if (it == m.end()) return std::nullopt;
      return it->second;
    });
    t->keyIndexer.set = MakeOverload(&t->keyIndexer.name, [](M& m, const std::string& k, V v) { m[k] = std::move(v); });
    t->length = MakeOverload(&t->keyIndexer.name, [](const M& m) { return static_cast<std::int64_t>(m.size()); });
    return t;
  }();
  return binding;
}

}  // namespace detail

template <class R, class... A>
void Stack<Delegate<R(A...)>>::Push(lua_State* L, const D& d) {
  if (!d) {
    lua_pushnil(L);
    return;
  }
  const auto* script = dynamic_cast<const FunctionBridge*>(d.GetTarget()->source.get());
  if (script && script->fn.Core().get() == EnvCore::From(L) && script->fn.IsAlive()) {
    script->fn.Push(L);
    return;
  }
  static const std::string name = "delegate";
  detail::PushOverloadClosure(L, detail::MakeDelegateOverload(&name, d));
}

template <class R, class... A>
Delegate<R(A...)> Stack<Delegate<R(A...)>>::Get(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TFUNCTION) return {};
  auto target = detail::CallableFor(L, i, TypeKey<D>(), &detail::BridgeMaker<R(A...)>::Make);
  return D(std::static_pointer_cast<const typename D::Target>(target));
}

template <class T>
T LuaValue::As() const {
  lua_State* L = StateFor("LuaValue.As");
  if (!L) return detail::EmptyResult<T>();
  Push(L);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 1); }
  } pop{L};
  return detail::Convert<T>(L, -1);
}

template <class T, class K>
T LuaTable::Get(const K& key) const {
  lua_State* L = StateFor("LuaTable.Get");
  if (!L) return detail::EmptyResult<T>();
  detail::CallFrame frame = detail::CallBase(L);
  [[maybe_unused]] int base = frame.base;
  lua_pushcfunction(L, &detail::TableGetHelper);
  Push(L);
  PushValue(L, key);
  detail::ProtectedCall(L, frame, 2, 1);
  StackTopGuard restore{L, frame.restore};
  return detail::Convert<T>(L, -1);
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) {
  lua_State* L = StateFor("LuaTable.Set");
  if (!L) return;
  detail::CallFrame frame = detail::CallBase(L);
  [[maybe_unused]] int base = frame.base;
  lua_pushcfunction(L, &detail::TableSetHelper);
  Push(L);
  PushValue(L, key);
  PushValue(L, value);
  detail::ProtectedCall(L, frame, 3, 0);
  lua_settop(L, frame.restore);
}

template <class K>
bool LuaTable::ContainsKey(const K& key) const {
  lua_State* L = StateFor("LuaTable.ContainsKey");
  if (!L) return false;
  Push(L);
  PushValue(L, key);
  lua_rawget(L, -2);
  bool found = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return found;
}

template <class R, class... A>
R LuaFunction::Call(const A&... args) const {
  lua_State* L = StateFor("LuaFunction.Call");
  if (!L) return detail::EmptyResult<R>();
  if (!core_->OnOwnerThread()) throw LuaException("a Lua function was called from another thread");
  return CallOn<R>(L, args...);
}

template <class R, class... A>
inline R LuaFunction::CallOn(lua_State* L, const A&... args) const {
  return detail::CallRef<R>(L, ref_, args...);
}

template <class Sig>
Delegate<Sig> LuaFunction::Cast() const {
  lua_State* L = StateFor("LuaFunction.Cast");
  if (!L) return {};
  Push(L);
  Delegate<Sig> d = Stack<Delegate<Sig>>::Get(L, -1);
  lua_pop(L, 1);
  return d;
}

}  // namespace Engine::Lua
