// Boxed member access: target adjustment, defaults and out parameters.
#include "Platform/Reflection/MemberInfo.h"

#include "Platform/Reflection/ReflectionError.h"
#include "Platform/Reflection/TypeOf.h"

namespace Engine::Reflection {

// Turns a boxed target into the address a registered member works on and passes it to the callable
// stored in that member. Fields, properties, methods and events resolve their target through
// Target(), while constructors skip it because no object exists yet. Method and constructor calls
// share CompleteArguments, which extends a short argument list with defaults.
bool MemberInfo::HasAttribute(Type a) const {
  for (Type t : attributes)
    if (t == a) return true;
  return false;
}

bool MemberInfo::Matches(Binding flags) const {
  // Both halves must be named in the flags: Public alone matches nothing, since neither Instance
  // nor Static is set.
  if (isStatic ? !Has(flags, Binding::Static) : !Has(flags, Binding::Instance)) return false;
  return isPublic ? Has(flags, Binding::Public) : Has(flags, Binding::NonPublic);
}

void* MemberInfo::Target(const Value& target) const {
  if (isStatic) return nullptr;
  if (target.IsNull()) throw NullReferenceError("no target for " + declaring.FullName() + "." + name);
  void* p = target.DataAs(declaring);
  if (!p) throw NullReferenceError(target.GetType().FullName() + " has no member " + declaring.FullName() + "." + name);
  return p;
}

Value FieldInfo::GetValue(const Value& target) const { return get(Target(target)); }

void FieldInfo::SetValue(const Value& target, const Value& value) const {
  // An empty setter is what marks a field read-only; testing it first reports that even when the
  // target is null too.
  if (!set) throw ReflectionError("read-only field: " + name);
  set(Target(target), value);
}

void* FieldInfo::Address(const Value& target) const { return address(Target(target)); }

Value PropertyInfo::GetValue(const Value& target) const {
  if (!get) throw ReflectionError("property cannot be read: " + name);
  return get(Target(target));
}

void PropertyInfo::SetValue(const Value& target, const Value& value) const {
  if (!set) throw ReflectionError("property cannot be written: " + name);
  set(Target(target), value);
}

namespace {
bool SameTypes(const std::vector<Parameter>& params, std::span<const Type> types) {
  // Types compare by identity with no conversion, and defaults do not shorten the list: (int, int
  // = 3) does not match a lone int.
  if (params.size() != types.size()) return false;
  for (std::size_t i = 0; i < types.size(); ++i)
    if (params[i].type != types[i]) return false;
  return true;
}
}  // namespace

std::vector<Value> CompleteArguments(const std::vector<Parameter>& params, std::span<Value> args, const std::string& what) {
  if (args.size() > params.size()) detail::ThrowArgCount(params.size(), args.size());
  std::vector<Value> all(args.begin(), args.end());
  // With three parameters and one argument, slots 1 and 2 take their defaults; the first without
  // one ends the call.
  for (std::size_t i = args.size(); i < params.size(); ++i) {
    if (!params[i].defaultValue) throw ReflectionError("missing argument " + params[i].name + " of " + what);
    all.push_back(*params[i].defaultValue);
  }
  return all;
}

bool MethodInfo::HasParameterTypes(std::span<const Type> types) const { return SameTypes(parameters, types); }

Value MethodInfo::Invoke(const Value& target, std::span<Value> args) const {
  void* obj = Target(target);
  // A full list is passed straight through, so the callable writes out parameters into the
  // caller's own values.
  if (args.size() == parameters.size()) return invoke(obj, args);
  std::vector<Value> all = CompleteArguments(parameters, args, name);
  Value r = invoke(obj, all);
  // The callable wrote into the copy, so out values are moved back, but only for arguments the
  // caller supplied.
  for (std::size_t i = 0; i < args.size(); ++i)
    if (parameters[i].isOut) args[i] = std::move(all[i]);
  return r;
}

bool ConstructorInfo::HasParameterTypes(std::span<const Type> types) const { return SameTypes(parameters, types); }

Value ConstructorInfo::Invoke(std::span<Value> args) const {
  if (args.size() == parameters.size()) return invoke(args);
  std::vector<Value> all = CompleteArguments(parameters, args, declaring.FullName() + " constructor");
  return invoke(all);
}

void EventInfo::Add(const Value& target, const Value& handler) const { add(Target(target), handler); }
void EventInfo::Remove(const Value& target, const Value& handler) const { remove(Target(target), handler); }

}  // namespace Engine::Reflection
