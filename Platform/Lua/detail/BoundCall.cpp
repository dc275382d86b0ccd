// The call of a bound callable, compiled once for every signature: argument counts, checks and
// conversions by parameter kind, defaults, overload scores, host exceptions. What is left to the
// signature is the invoke step (Invoker.h).
#include <cstring>
#include <exception>
#include <string>

#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/Stack.h"

namespace Engine::Lua::detail {

namespace {

constexpr int kMaxArgs = 12;

const char* ExpectedName(const ArgInfo& a) {
  switch (a.kind) {
    case ArgKind::Bool: return "boolean";
    case ArgKind::Integer: return "integer";
    case ArgKind::Number: return "number";
    case ArgKind::Enum: return "enum";
    case ArgKind::Text: return "string";
    default: break;
  }
  // Class types name themselves if they can; otherwise the registered full name is used, and
  // "value" is the last resort.
  if (a.name) return a.name();
  if (const TypeBinding* b = BindingRegistry::Instance().FindByKey(a.key)) return b->fullName.c_str();
  return "value";
}

// Nil is accepted with the lowest score, so an overload that wants the exact type wins. Take then
// turns nil into false for a Bool and into an empty view for a Text.
int LooseScore(lua_State* L, int i, int want) {
  int t = lua_type(L, i);
  return t == want ? 3 : (t == LUA_TNIL ? 1 : 0);
}

// T& of a class: a live object of the type or one derived from it.
int ReferenceScore(lua_State* L, int i, const void* key) {
  Box* b = ToBox(L, i);
  if (!b || !BoxAlive(b)) return 0;
  // An exact type beats a base, so of two overloads taking a base and a derived class, the derived
  // one is picked for a derived object.
  if (b->type->key == key) return 3;
  return BoxAs(b, key) ? 2 : 0;
}

// How well the argument fits: 0 or less means not at all, and a higher score is a better match.
// MatchBound adds these up, and Take uses them as its type check.
int Score(lua_State* L, int i, const ArgInfo& a) {
  switch (a.kind) {
    case ArgKind::Any: return 1;
    case ArgKind::Bool: return LooseScore(L, i, LUA_TBOOLEAN);
    case ArgKind::Integer:
    case ArgKind::Enum: return IntegerScore(L, i);
    case ArgKind::Number: return NumberScore(L, i);
    case ArgKind::Text: return LooseScore(L, i, LUA_TSTRING);
    case ArgKind::ObjectPtr: return PointerScore(L, i, a.key);
    case ArgKind::ObjectRef: return ReferenceScore(L, i, a.key);
    // A copy needs an object to copy from, so nil, which PointerScore would accept, is refused
    // first.
    case ArgKind::ObjectCopy: return lua_isnil(L, i) ? 0 : PointerScore(L, i, a.key);
    case ArgKind::Value: {
      Box* b = ToBox(L, i);
      return b && b->type->key == a.key ? 3 : 0;
    }
    case ArgKind::Converted: return a.codec->match(L, i);
    case ArgKind::State:
    case ArgKind::Out: break;
  }
  return 0;
}

// The object at i as the type `key` (the identity cache learns it when it has not yet).
void* ObjectAt(lua_State* L, int i, const void* key) {
  Box* b = ToBox(L, i);
  if (!b) return nullptr;
  if (!b->cached) CacheBox(L, i, b);
  return BoxAs(b, key);
}

// Destroys the slots holding objects once the call is over, however it ends.
struct Built {
  const Signature& sig;
  ArgSlot* slots;
  // Bit i is set once slot i holds a constructed object. Slots with plain values keep their bit
  // clear and need no cleanup.
  unsigned mask = 0;
  ~Built() {
    if (!mask) return;
    for (int i = 0; i < sig.count; ++i)
      if (mask & (1u << i)) sig.args[i].codec->destroy(slots[i].bytes);
  }
};

// Converts the script argument at idx into the slot; false with the error set when it does not fit.
// Numbers taken by value are checked as they convert, and their error waits for the others' checks.
[[gnu::always_inline]] inline bool Take(lua_State* L, const Overload& o, int idx, const ArgInfo& a, ArgSlot& slot,
                                        int& badNumber) {
  // The conversion itself is the check here, which saves a separate Score call. A failure records
  // only the first bad index and still returns true, so a later argument of the wrong type is
  // reported ahead of it.
  if (a.checkedWhileConverted) {
    int ok = 0;
    if (a.kind == ArgKind::Number) slot.Put<double>(lua_tonumberx(L, idx, &ok));
    else slot.Put<std::int64_t>(lua_tointegerx(L, idx, &ok));
    if (!ok && !badNumber) [[unlikely]] badNumber = idx;
    return true;
  }
  if (Score(L, idx, a) <= 0) [[unlikely]] {
    // A destroyed object passed for a reference gets its own error, as a type mismatch would
    // mislead the script's author.
    if (Box* b = ToBox(L, idx); b && a.kind == ArgKind::ObjectRef && !BoxAlive(b)) SetDestroyedError(L, idx);
    else SetArgError(L, o.name, idx, ExpectedName(a));
    return false;
  }
  switch (a.kind) {
    case ArgKind::Bool: slot.Put<bool>(lua_toboolean(L, idx)); break;
    case ArgKind::Integer:
    case ArgKind::Enum: slot.Put<std::int64_t>(lua_tointegerx(L, idx, nullptr)); break;
    case ArgKind::Number: slot.Put<double>(lua_tonumberx(L, idx, nullptr)); break;
    case ArgKind::Text: {
      std::size_t n = 0;
      // The view points into Lua's own string, so it is good only while the argument stays on the
      // stack. Score lets through only strings and nil, so no number is converted in place here.
      const char* s = lua_tolstring(L, idx, &n);
      slot.Put<std::string_view>(s ? std::string_view(s, n) : std::string_view());
      break;
    }
    case ArgKind::ObjectPtr:
    case ArgKind::ObjectRef:
    case ArgKind::ObjectCopy: slot.Put<void*>(ObjectAt(L, idx, a.key)); break;
    case ArgKind::Value: slot.Put<void*>(ToBox(L, idx)->ptr); break;
    case ArgKind::Converted: a.codec->get(L, idx, slot.bytes); break;
    default: break;
  }
  return true;
}

// Runs one call: count check, conversion of each parameter, then invoke. It returns the number of
// results, or -1 with the error set. Host exceptions are caught here, since they must not pass
// through Lua's frames.
[[gnu::always_inline]] inline int CallImpl(lua_State* L, const Overload& o, int first) noexcept {
  const Signature& sig = *o.sig;
  const int top = lua_gettop(L);
  // With first = 2 and top = 4 the script passed 3 arguments.
  const int nargs = top - first + 1;
  if (nargs < o.minArgs || nargs > o.maxArgs) [[unlikely]] {
    SetCountError(o.name, nargs, o.minArgs, o.maxArgs);
    return -1;
  }
  ArgSlot slots[kMaxArgs];
  // Declared after the slots, so it is destroyed before them and cleans up on every way out,
  // including a failed conversion halfway through.
  Built built{sig, slots};
  try {
    int idx = first;
    int badNumber = 0;
    const ArgInfo* badInfo = nullptr;
    for (int i = 0; i < sig.count; ++i) {
      const ArgInfo& a = sig.args[i];
      // Such parameters take nothing from the script, so idx stays put while i moves on.
      if (!Consumes(a.kind)) {
        if (a.kind == ArgKind::Out) {
          a.codec->make(slots[i].bytes);
          // Set only after make has returned, so a slot whose construction threw is not destroyed.
          built.mask |= 1u << i;
        }
        continue;
      }
      if (idx > top) {
        // Defaults are stored for the trailing parameters only: with first = 1 and minArgs = 2, a
        // missing third argument has idx 3 and takes defaults[0].
        const DefaultArg& d = o.defaults[static_cast<std::size_t>(idx - first - o.minArgs)];
        if (d.copy) {
          d.copy(slots[i].bytes, d.held.get());
          built.mask |= 1u << i;
        } else {
          std::memcpy(slots[i].bytes, d.small, sizeof d.small);
        }
      } else {
        int before = badNumber;
        if (!Take(L, o, idx, a, slots[i], badNumber)) return -1;
        // badNumber changes at most once per call, so badInfo stays with the first number that
        // failed.
        if (badNumber != before) badInfo = &a;
        if (a.kind == ArgKind::Converted) built.mask |= 1u << i;
      }
      ++idx;
    }
    if (badNumber) [[unlikely]] {
      SetArgError(L, o.name, badNumber, ExpectedName(*badInfo));
      return -1;
    }
    return o.invoke(L, o, slots);
  } catch (const std::exception& e) {
    SetHostError(e);
  } catch (...) {
    SetUnknownError();
  }
  return -1;
}

}  // namespace

// An integer scores 3, the float 2.0 scores 2, the string "7" scores 1, and 2.5 scores 0 because
// it has no exact integer value.
int IntegerScore(lua_State* L, int i) {
  if (lua_isinteger(L, i)) return 3;
  int t = lua_type(L, i);
  if (t != LUA_TNUMBER && t != LUA_TSTRING) return 0;
  int ok = 0;
  lua_tointegerx(L, i, &ok);
  return ok ? (t == LUA_TNUMBER ? 2 : 1) : 0;
}

int NumberScore(lua_State* L, int i) {
  int t = lua_type(L, i);
  if (t == LUA_TNUMBER) return 3;
  if (t != LUA_TSTRING) return 0;
  // A string counts only if it converts as a whole: "1.5" scores 1 and "abc" scores 0.
  int ok = 0;
  lua_tonumberx(L, i, &ok);
  return ok ? 1 : 0;
}

int PointerScore(lua_State* L, int i, const void* key) {
  if (lua_isnil(L, i)) return 1;
  Box* b = ToBox(L, i);
  if (!b) return 0;
  if (b->type->key == key) return 3;
  // A destroyed object can no longer be cast, so its recorded type chain answers whether it would
  // have fitted.
  if (!BoxAlive(b)) return b->type->DerivesFrom(key) ? 1 : 0;
  return BoxAs(b, key) ? 2 : 0;
}

void* LiveObjectAt(lua_State* L, int idx, const void* key) {
  Box* b = ToBox(L, idx);
  if (!b || !BoxAlive(b)) return nullptr;
  void* p = BoxAs(b, key);
  // The cache is filled only for a live object that does have the wanted type.
  if (p && !b->cached) CacheBox(L, idx, b);
  return p;
}

// Returns -1 when the overload cannot take the arguments. The sum starts at 1, so a call without
// arguments still matches with a positive score. An exact integer and an exact boolean give 1 + 3
// + 3 = 7; parameters left to their defaults add nothing.
int MatchBound(lua_State* L, const Overload& o, int first) {
  const Signature& sig = *o.sig;
  const int top = lua_gettop(L);
  const int nargs = top - first + 1;
  if (nargs < o.minArgs || nargs > o.maxArgs) return -1;
  int score = 1;
  int idx = first;
  for (int i = 0; i < sig.count && idx <= top; ++i) {
    const ArgInfo& a = sig.args[i];
    if (!Consumes(a.kind)) continue;
    int s = Score(L, idx++, a);
    if (s <= 0) return -1;
    score += s;
  }
  return score;
}

int CallBound(lua_State* L, const Overload& o, int first) noexcept { return CallImpl(L, o, first); }

int DirectBound(lua_State* L) {
  const auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
  // An overload without an invoke step is reported as collected before anything else in it is
  // used.
  if (!o->invoke) [[unlikely]] return RaiseCollected(L);
  int n;
  {
    BindingFrame frame(L);
    n = CallImpl(L, *o, 1);
  }
  // Raised only after the inner scope has closed the frame, because Lua's error jump would skip
  // its destructor.
  if (n < 0) [[unlikely]] return RaiseError(L);
  return n;
}

std::shared_ptr<void> HoldAs(void* p, void (*destroy)(void*)) { return std::shared_ptr<void>(p, destroy); }

Overload& PlaceBound(const Slot& slot, const BoundSpec& spec, const void* fn, std::size_t size, void* held,
                     void (*destroy)(void*), int defaults) {
  std::shared_ptr<void> data = held ? std::shared_ptr<void>(held, destroy) : nullptr;  // first: owns `held`
  auto o = NewBound(slot.name, *spec.sig, spec.invoke, defaults);
  // A spec may bring its own entry points; otherwise those set by NewBound stay. The two are
  // replaced together.
  if (spec.call) {
    o->call = spec.call;
    o->direct = spec.direct;
  }
  if (size) std::memcpy(o->fn, fn, size);
  o->data = std::move(data);
  // Taken before the move. Moving the unique_ptr does not move the Overload, so the reference
  // stays good.
  Overload& placed = *o;
  if (slot.at) *slot.at = std::move(o);
  else slot.set->overloads.push_back(std::move(o));
  return placed;
}

std::unique_ptr<Overload> NewBound(const std::string* name, const Signature& sig,
                                   int (*invoke)(lua_State*, const Overload&, ArgSlot*), int defaults) {
  // CallImpl has a fixed array of kMaxArgs slots, so a longer signature is refused at binding time
  // rather than checked on each call.
  if (sig.count > kMaxArgs) throw std::logic_error("a bound callable takes at most 12 parameters: " + (name ? *name : std::string("?")));
  auto o = std::make_unique<Overload>();
  o->name = name;
  o->match = &MatchBound;
  o->call = &CallBound;
  o->direct = &DirectBound;
  // Only the address is kept, as with name, so both must outlive the overload.
  o->sig = &sig;
  o->invoke = invoke;
  o->maxArgs = sig.scriptArgs;
  // Three script parameters with one default give minArgs 2 and maxArgs 3.
  o->minArgs = sig.scriptArgs - defaults;
  return o;
}

}  // namespace Engine::Lua::detail
