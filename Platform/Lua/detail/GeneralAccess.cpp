// Bindings made from the type registry for types without generated bindings: every member crosses as
// boxed values and is called through its MethodInfo / PropertyInfo / FieldInfo / ConstructorInfo.
#include "Platform/Lua/detail/GeneralAccess.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Log/Debug.h"
#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/detail/Stack.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::Lua {
namespace R = Engine::Reflection;
namespace {

// Builds script bindings out of reflection data and runs calls through them. BindingForType
// returns an existing binding or has Make register one, and Fill turns each reachable member into
// an Overload whose data is a Member with exactly one of its four pointers set. MatchMember rates
// how well the arguments on the stack fit an overload; CallMethod and CallAccess convert them with
// ToArg, invoke the member and push the results with PushBoxed. Failures come back as -1, and
// Direct raises the Lua error only once its frame is closed.
struct Member {
  const R::MethodInfo* method = nullptr;
  const R::ConstructorInfo* ctor = nullptr;
  const R::PropertyInfo* property = nullptr;
  const R::FieldInfo* field = nullptr;
  bool instance = false;
  bool setter = false;
};

// The cast relies on MakeMember having stored a Member in data, so it is valid only for overloads
// made here.
const Member& MemberOf(const Overload& o) { return *static_cast<const Member*>(o.data.get()); }

// Properties and fields yield the shared empty list, so MatchMember scores them on the argument
// count alone.
const std::vector<R::Parameter>& ParamsOf(const Member& m) {
  static const std::vector<R::Parameter> none;
  if (m.method) return m.method->Parameters();
  if (m.ctor) return m.ctor->Parameters();
  return none;
}

// Relies on the enum order: the integral builtins must stay contiguous from Char to UInt64.
bool IsIntegral(R::Builtin b) { return b >= R::Builtin::Char && b <= R::Builtin::UInt64; }
bool IsFloat(R::Builtin b) { return b == R::Builtin::Single || b == R::Builtin::Double; }

R::Type RegistryTypeAt(lua_State* L, int idx) {
  Box* b = ToBox(L, idx);
  return b ? RegistryTypeOf(*b->type) : R::Type();
}

// How well the Lua value at idx fits a parameter of type pt (0: not at all).
int ArgScore(lua_State* L, int idx, R::Type pt) {
  R::Builtin bi = pt.GetBuiltin();
  // Anything fits an object parameter, but with the lowest passing score, so a more specific
  // overload rates higher.
  if (bi == R::Builtin::Object) return 1;
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE:
      // Nil and absent arguments can only stand for a null reference, so value types, numbers and
      // booleans refuse them.
      return pt.IsValueType() || IsIntegral(bi) || IsFloat(bi) || bi == R::Builtin::Bool ? 0 : 1;
    case LUA_TBOOLEAN:
      return bi == R::Builtin::Bool ? 3 : 0;
    case LUA_TNUMBER: {
      if (IsFloat(bi)) return 3;
      if (!IsIntegral(bi) && !pt.IsEnum()) return 0;
      if (lua_isinteger(L, idx)) return 3;
      int ok = 0;
      // A float passes for an integer or enum only when it has an exact integer value: 2.0 scores
      // 2, 2.5 scores 0.
      lua_tointegerx(L, idx, &ok);
      return ok ? 2 : 0;
    }
    case LUA_TSTRING:
      return bi == R::Builtin::String ? 3 : 0;
    case LUA_TFUNCTION:
      return pt.IsDelegate() ? 3 : 0;
    case LUA_TTABLE:
      // The entries are not looked at here; one that cannot be converted makes ToArg throw later.
      return pt.Container() != R::ContainerKind::None ? 2 : 0;
    default:
      break;
  }
  Box* b = ToBox(L, idx);
  if (!b) return 0;
  // A destroyed object counts like nil, because BoxedAt turns it into a null value.
  if (!BoxAlive(b)) return pt.IsValueType() ? 0 : 1;
  R::Type at = RegistryTypeAt(L, idx);
  if (!at) return 0;
  // An exact type scores 3 and a convertible one 2, so an overload taking the derived type beats
  // one taking its base.
  if (at == pt) return 3;
  return at.IsAssignableTo(pt) ? 2 : 0;
}

R::Value ToArg(lua_State* L, int idx, R::Type pt);

// A script function as a registry delegate (boxed arguments in, the first result out).
R::Value ScriptDelegate(lua_State* L, int idx, R::Type pt) {
  // The delegate captures this handle by value, so it can find the function again long after the
  // current stack slot is gone.
  LuaFunction fn = LuaFunction::FromStack(L, idx);
  bool hasResult = !pt.DelegateResult().IsNull();
  return pt.MakeDelegate([fn, hasResult](std::span<R::Value> args) -> R::Value {
    lua_State* S = fn.StateFor("a script handler");
    if (!S) return {};
    // The Lua state belongs to the owner thread, so a call from elsewhere must throw before it
    // touches the stack.
    if (!fn.Core()->OnOwnerThread()) throw LuaException("a Lua function was called from another thread");
    detail::CallFrame frame = detail::CallBase(S);
    fn.Push(S);
    for (auto& a : args) detail::PushBoxed(S, a);
    // Asking for one result makes Lua pad a missing one with nil, so frame.base holds a value to
    // read even if the script returns nothing.
    detail::ProtectedCall(S, frame, static_cast<int>(args.size()), hasResult ? 1 : 0);
    R::Value r;
    if (hasResult) {
      bool ok = false;
      // ok is not consulted: a result with no boxed form, such as a table, reaches the host as a
      // null value.
      r = detail::BoxedAt(S, frame.base, ok);
    }
    // The stack is cut back only after the result has been read from it.
    lua_settop(S, frame.restore);
    return r;
  });
}

// A script table as a registry container (lists and sets from 1..n, maps from their pairs).
R::Value TableContainer(lua_State* L, int idx, R::Type pt) {
  const R::TypeInfo* info = pt.Info();
  if (!info->containerOps.add) throw std::invalid_argument("the host container " + pt.FullName() + " cannot be filled");
  R::Value out = pt.CreateInstance();
  void* data = out.Data();
  if (pt.Container() == R::ContainerKind::Map) {
    lua_pushnil(L);
    while (lua_next(L, idx)) {
      R::Value key = ToArg(L, lua_absindex(L, -2), pt.KeyType());
      R::Value value = ToArg(L, lua_absindex(L, -1), pt.ElementType());
      // Only the value is popped; lua_next needs the key on top to find the following pair. The
      // key is still unchanged, as BoxedAt reads it by its actual type and never turns a number
      // into a string in place.
      lua_pop(L, 1);
      info->containerOps.add(data, key, value);
    }
  } else {
    // Raw length and raw reads bypass metamethods, so __len and __index have no say in what is
    // copied.
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, idx, k);
      R::Value e = ToArg(L, lua_absindex(L, -1), pt.ElementType());
      lua_pop(L, 1);
      info->containerOps.add(data, e, R::Value());
    }
  }
  return out;
}

// Functions and tables have no boxed form of their own, so they are handled by the parameter type
// before BoxedAt is tried. Throws when nothing applies; CallMethod and CallAccess catch that and
// record it as a host error.
R::Value ToArg(lua_State* L, int idx, R::Type pt) {
  int t = lua_type(L, idx);
  if (t == LUA_TFUNCTION && pt.IsDelegate()) return ScriptDelegate(L, idx, pt);
  if (t == LUA_TTABLE && pt.Container() != R::ContainerKind::None) return TableContainer(L, idx, pt);
  bool ok = false;
  R::Value v = detail::BoxedAt(L, idx, ok);
  if (!ok) throw std::invalid_argument(std::string("a ") + detail::TypeNameAt(L, idx) + " cannot be passed as " +
                                       pt.FullName());
  return v;
}

// Counts only the parameters a script passes; out parameters are skipped. The minimum reaches up
// to the last parameter without a default: for (a, b = 1, c) both min and max are 3, for (a, b =
// 1) they are 1 and 2.
int Arity(const Member& m, int& min) {
  int max = 0;
  min = 0;
  for (auto& p : ParamsOf(m)) {
    if (p.isOut) continue;
    ++max;
    if (!p.defaultValue) min = max;
  }
  return max;
}

// Gives -1 for no match. The score starts at 1 so that a call without arguments still counts as a
// match; an exact integer and string give 1 + 3 + 3 = 7, while 2.0 in place of the integer gives
// 6.
int MatchMember(lua_State* L, const Overload& o, int first) {
  const Member& m = MemberOf(o);
  // Instance members have their object at first, which is not part of the argument count.
  int argFirst = first + (m.instance ? 1 : 0);
  int nargs = lua_gettop(L) - argFirst + 1;
  if (nargs < o.minArgs || nargs > o.maxArgs) return -1;
  int score = 1, idx = argFirst;
  for (auto& p : ParamsOf(m)) {
    if (p.isOut) continue;
    if (idx > lua_gettop(L)) break;
    int s = ArgScore(L, idx++, p.type);
    if (s <= 0) return -1;
    score += s;
  }
  return score;
}

// The object at idx as the member's target; sets the error and gives null when it is not one.
R::Value TargetAt(lua_State* L, int idx, const Overload& o, bool& ok) {
  ok = false;
  Box* b = ToBox(L, idx);
  if (!b) {
    detail::SetArgError(L, o.name, idx, "host object");
    return {};
  }
  // Must come before BoxedAt, which reports a destroyed object as a valid null.
  if (!BoxAlive(b)) {
    detail::SetDestroyedError(L, idx);
    return {};
  }
  return detail::BoxedAt(L, idx, ok);
}

// Returns the number of values pushed, or -1. Being noexcept, it has to turn every host exception
// into a recorded error here.
int CallMethod(lua_State* L, const Overload& o, int first) noexcept {
  try {
    const Member& m = MemberOf(o);
    R::Value target;
    int idx = first;
    if (m.instance) {
      bool ok = false;
      target = TargetAt(L, idx++, o, ok);
      if (!ok) return -1;
    }
    int top = lua_gettop(L);
    int nargs = top - idx + 1;
    if (nargs < o.minArgs || nargs > o.maxArgs) {
      detail::SetCountError(o.name, nargs, o.minArgs, o.maxArgs);
      return -1;
    }
    const auto& params = ParamsOf(m);
    std::vector<R::Value> args;
    args.reserve(params.size());
    for (auto& p : params) {
      if (p.isOut) {
        // An empty placeholder keeps args aligned with the parameters; Invoke writes the out value
        // into it.
        args.emplace_back();
      } else if (idx > top) {
        // Reached only for trailing arguments that were left out, which the count check has
        // limited to parameters with defaults. An explicit nil takes up a slot and does not select
        // the default.
        args.push_back(*p.defaultValue);
      } else {
        // Checked again here, because a call through Direct has not gone through MatchMember.
        if (ArgScore(L, idx, p.type) <= 0) {
          detail::SetArgError(L, o.name, idx, p.type.FullName().c_str());
          return -1;
        }
        args.push_back(ToArg(L, idx++, p.type));
      }
    }
    int n = 0;
    if (m.ctor) {
      detail::PushBoxed(L, m.ctor->Invoke(std::span<R::Value>(args)));
      return 1;
    }
    R::Value r = m.method->Invoke(target, std::span<R::Value>(args));
    if (!m.method->ReturnType().IsNull()) {
      detail::PushBoxed(L, r);
      ++n;
    }
    // Out values follow the return value in parameter order, so a method with a result and two out
    // parameters gives Lua three values.
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (!params[i].isOut) continue;
      detail::PushBoxed(L, args[i]);
      ++n;
    }
    return n;
  } catch (const std::exception& e) {
    detail::SetHostError(e);
  } catch (...) {
    detail::SetUnknownError();
  }
  return -1;
}

// Properties and fields: the object (instance members) at `first`, then the value for setters.
int CallAccess(lua_State* L, const Overload& o, int first) noexcept {
  try {
    const Member& m = MemberOf(o);
    R::Value target;
    int idx = first;
    if (m.instance) {
      bool ok = false;
      target = TargetAt(L, idx++, o, ok);
      if (!ok) return -1;
    }
    R::Type vt = m.property ? m.property->PropertyType() : m.field->FieldType();
    if (!m.setter) {
      detail::PushBoxed(L, m.property ? m.property->GetValue(target) : m.field->GetValue(target));
      return 1;
    }
    // An absent value reads as nil, so it is refused or stored as null depending on the member's
    // type.
    if (ArgScore(L, idx, vt) <= 0) {
      detail::SetArgError(L, o.name, idx, vt.FullName().c_str());
      return -1;
    }
    R::Value v = ToArg(L, idx, vt);
    if (m.property) m.property->SetValue(target, v);
    else m.field->SetValue(target, v);
    return 0;
  } catch (const std::exception& e) {
    detail::SetHostError(e);
  } catch (...) {
    detail::SetUnknownError();
  }
  return -1;
}

// Each Call gets its own plain C function for Lua, with the overload passed as a pointer in the
// first upvalue.
template <int (*Call)(lua_State*, const Overload&, int)>
int Direct(lua_State* L) {
  auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n;
  {
    detail::BindingFrame frame(L);
    n = Call(L, *o, 1);
  }
  // Raised outside the block so that the BindingFrame destructor has already run; a Lua error may
  // leave by longjmp, which would skip it.
  if (n < 0) return RaiseError(L);
  return n;
}

// The name is kept as a pointer, so the string must stay at its address for as long as the
// overload is used.
std::unique_ptr<Overload> MakeMember(const std::string* name, Member m) {
  auto o = std::make_unique<Overload>();
  o->name = name;
  bool access = m.property || m.field;
  o->match = &MatchMember;
  o->call = access ? &CallAccess : &CallMethod;
  o->direct = access ? &Direct<&CallAccess> : &Direct<&CallMethod>;
  // Accessors take a fixed count, 1 for a setter and 0 for a getter; for the others Arity also
  // fills in minArgs.
  o->maxArgs = access ? (m.setter ? 1 : 0) : Arity(m, o->minArgs);
  if (access) o->minArgs = o->maxArgs;
  o->data = std::make_shared<Member>(m);
  return o;
}

bool Reachable(const R::MemberInfo& m) { return m.IsPublic() && m.IsScriptVisible(); }

bool Eligible(R::Type t) {
  return t && t.GetBuiltin() == R::Builtin::None && t.Container() == R::ContainerKind::None && !t.IsDelegate();
}

// Adds only what the type itself declares; inherited members belong to the base's binding, which
// Make links.
void Fill(TypeBinding& b, R::Type t) {
  if (t.IsEnum()) {
    b.kind = TypeKind::Enum;
    for (auto& c : t.EnumConstants()) b.enumValues.emplace_back(c.name, c.value);
    return;
  }
  b.kind = t.IsValueType() ? TypeKind::Value : (t.Kind() == R::TypeKind::StaticClass ? TypeKind::StaticClass : TypeKind::Class);
  for (const R::MethodInfo* m : t.DeclaredMethods()) {
    if (!Reachable(*m)) continue;
    // Overloads with the same name share one set, static and instance ones kept apart.
    MemberSet& set = TypeBinding::Named(m->IsStatic() ? b.statics : b.methods, m->Name());
    set.overloads.push_back(MakeMember(&set.name, Member{m, nullptr, nullptr, nullptr, !m->IsStatic(), false}));
  }
  auto addAccessor = [&b](const R::MemberInfo& mi, const R::PropertyInfo* p, const R::FieldInfo* f, bool canGet,
                          bool canSet) {
    Accessor& a = TypeBinding::Named(mi.IsStatic() ? b.staticProperties : b.properties, mi.Name());
    if (canGet) a.get = MakeMember(&a.name, Member{nullptr, nullptr, p, f, !mi.IsStatic(), false});
    if (canSet) a.set = MakeMember(&a.name, Member{nullptr, nullptr, p, f, !mi.IsStatic(), true});
  };
  // Read-only fields get a getter and no setter.
  for (const R::FieldInfo* f : t.DeclaredFields())
    if (Reachable(*f)) addAccessor(*f, nullptr, f, true, !f->IsReadOnly());
  for (const R::PropertyInfo* p : t.DeclaredProperties())
    if (Reachable(*p)) addAccessor(*p, p, nullptr, p->CanRead(), p->CanWrite());
  // An abstract type cannot be instantiated, so its constructors are left out.
  if (!t.IsAbstract()) {
    for (const R::ConstructorInfo* c : t.Constructors())
      if (Reachable(*c))
        b.constructors.overloads.push_back(
            MakeMember(&b.constructors.name, Member{nullptr, c, nullptr, nullptr, false, false}));
  }
}

const TypeBinding* Make(R::Type t) {
  const TypeBinding* base = nullptr;
  // Works up the base chain first, so the base's binding exists before this one is registered and
  // linked to it.
  if (R::Type bt = t.BaseType()) base = BindingForType(bt);
  try {
    TypeBinding& b = BindingRegistry::Instance().Register(t.FullName(), t.Info(), t.CppType());
    b.reflected = t;
    b.constructors.name = t.FullName();
    // The link needs the cast as well, since toBase is what converts an object pointer for the
    // base.
    if (base && t.Info()->base.cast) {
      b.base = base;
      b.toBase = t.Info()->base.cast;
    }
    Fill(b, t);
    return &b;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("the registered type ") + t.FullName() + " cannot reach scripts: " + e.what());
    return nullptr;
  }
}

}  // namespace

const TypeBinding* BindingForType(R::Type type) {
  if (!Eligible(type)) return nullptr;
  auto& registry = BindingRegistry::Instance();
  if (const TypeBinding* b = registry.FindByType(type.CppType())) return b;
  // Second lookup for a binding registered under the same name but not found by C++ type; it is
  // reused rather than made again.
  if (const TypeBinding* b = registry.FindByName(type.FullName())) return b;
  return Make(type);
}

const TypeBinding* BindingForCppType(std::type_index cppType, const void* key) {
  auto& registry = BindingRegistry::Instance();
  const TypeBinding* b = registry.FindByType(cppType);
  if (!b) b = BindingForType(R::Type(R::detail::FindPublished(cppType)));
  // Only bindings made from the registry for exactly this C++ type are rekeyed; generated ones
  // keep their key.
  if (b && key && b->key != key && b->reflected && b->cppType == cppType) registry.Rekey(*b, key);
  return b;
}

R::Type RegistryTypeOf(const TypeBinding& binding) {
  // describe has to run before the lookup, which would otherwise miss a type that is not published
  // yet.
  if (binding.describe) binding.describe();
  return R::Type(R::detail::FindPublished(binding.cppType));
}

const TypeBinding* BindingForName(std::string_view fullName) {
  if (const TypeBinding* b = BindingRegistry::Instance().FindByName(fullName)) return b;
  return BindingForType(R::Registry::Find(fullName));
}

bool IsTypeNamespace(std::string_view prefix) {
  if (BindingRegistry::Instance().IsNamespace(prefix)) return true;
  for (R::Type t : R::Registry::AllTypes()) {
    const std::string& name = t.FullName();
    // The size test makes the index valid, and the dot test keeps to whole name parts: the prefix
    // Game.UI accepts Game.UI.Button but not Game.UIKit.Panel.
    if (name.size() > prefix.size() && name[prefix.size()] == '.' && name.compare(0, prefix.size(), prefix) == 0 &&
        Eligible(t))
      return true;
  }
  return false;
}

}  // namespace Engine::Lua
