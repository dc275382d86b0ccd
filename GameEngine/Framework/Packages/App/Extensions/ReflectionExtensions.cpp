// Member access by name over the type registry.
#include "GameEngine/Framework/Packages/App/Extensions/ReflectionExtensions.h"

namespace Lumeko::App::Extensions {

using Engine::Reflection::NullReferenceError;

namespace {

// The type whose members are reached and whether they are its static ones.
Type SearchType(const Value& target, bool& isStatic) {
  if (target.IsNull()) throw NullReferenceError("the reflection target is null");
  // A target holding a Type stands for that type's static side, so its own run-time type is not
  // what gets searched.
  if (const Type* t = target.TryGet<Type>()) {
    if (!*t) throw NullReferenceError("the reflection target type is null");
    isStatic = true;
    return *t;
  }
  isStatic = false;
  return target.GetType();
}

// Without the flag this returns normally, so each caller must still leave with its own empty
// result.
void Missing(bool throwExceptionIfNull, const std::string& what) {
  if (throwExceptionIfNull) throw NullReferenceError("no member " + what);
}

}  // namespace

std::vector<Type> ReflectionExtensions::TypesOf(const std::vector<Value>& args) {
  std::vector<Type> types;
  // One type per argument, in order; a null argument's null type later makes GetMethod search by
  // name alone.
  for (const Value& a : args) types.push_back(a.GetType());
  return types;
}

Value ReflectionExtensions::InvokeConstructor(Type type, bool throwExceptionIfNull, const std::vector<Type>* paramTypes,
                                              std::vector<Value>* paramValues) {
  if (!type) throw NullReferenceError("no type to construct");
  // Types and values count only as a pair: if either pointer is null, both are ignored and the
  // parameterless constructor is sought.
  std::vector<Type> types = paramTypes && paramValues ? *paramTypes : std::vector<Type>{};
  std::vector<Value> none;
  // A reference, so the constructor's span covers the caller's own vector and not a copy.
  std::vector<Value>& values = paramTypes && paramValues ? *paramValues : none;
  if (const auto* c = type.GetConstructor(types, AllSet)) return c->Invoke(std::span<Value>(values));
  // Covers types that can be default-constructed without a registered constructor; a request with
  // parameter types does not fall back to this.
  if (types.empty() && type.IsDefaultConstructible()) return type.CreateInstance();
  Missing(throwExceptionIfNull, type.FullName() + " constructor");
  return Value();
}

// Searches from the given type up through its bases, one level at a time, and returns null when no
// level has the method.
const Engine::Reflection::MethodInfo* ReflectionExtensions::GetMethod(Type t, const std::string& methodName,
                                                                     const std::vector<Type>& types, Binding bindingAttr) {
  if (!t) throw NullReferenceError("no type to search");
  bool anyAbsent = false;
  // One absent type rules out the signature match for the whole search, since the parameter list
  // is then incomplete.
  for (Type x : types) anyAbsent |= x.IsNull();
  for (; t; t = t.BaseType()) {
    // DeclaredOnly confines each lookup to one level, so the nearest declaration wins and each
    // base is asked for its own non-public members.
    Binding level = bindingAttr | Binding::DeclaredOnly;
    const Engine::Reflection::MethodInfo* m = nullptr;
    if (!anyAbsent) m = t.GetMethod(methodName, std::span<const Type>(types), level);
    // The name fallback runs before moving to the base. If a derived type declares Run(string) and
    // its base Run(int), a call with an int can settle on the derived Run without reaching the
    // base.
    if (!m) m = t.GetMethod(methodName, level);
    if (m) return m;
  }
  return nullptr;
}

Value ReflectionExtensions::InvokeEx(const ReflectionExtensionsObject& o, const std::string& methodName, bool throwExceptionIfNull,
                                     std::vector<Value> args) {
  // Taken before args is moved from; afterwards the vector could no longer supply the types.
  std::vector<Type> types = TypesOf(args);
  return InvokeTypeEx(o, methodName, types, throwExceptionIfNull, std::move(args));
}

Value ReflectionExtensions::InvokeTypeEx(const ReflectionExtensionsObject& o, const std::string& methodName,
                                         const std::vector<Type>& types, bool throwExceptionIfNull, std::vector<Value> args) {
  bool isStatic;
  Type t = SearchType(o.Target(), isStatic);
  // The set follows the target's form: an instance target does not reach static methods, and a
  // Type target does not reach instance ones.
  const auto* m = GetMethod(t, methodName, types, isStatic ? StaticSet : InstanceSet);
  if (!m) {
    Missing(throwExceptionIfNull, t.FullName() + "." + methodName);
    return Value();
  }
  // Static methods have no receiver, so a null Value takes its place.
  return m->Invoke(isStatic ? Value() : o.Target(), std::span<Value>(args));
}

const Engine::Reflection::FieldInfo* ReflectionExtensions::GetField(Type t, const std::string& name, Binding bindingAttr) {
  if (!t) throw NullReferenceError("no type to search");
  // Walks one level at a time, so a field in a derived type hides a base field of the same name.
  for (; t; t = t.BaseType())
    if (const auto* f = t.GetField(name, bindingAttr | Binding::DeclaredOnly)) return f;
  return nullptr;
}

const Engine::Reflection::PropertyInfo* ReflectionExtensions::GetProperty(Type t, const std::string& propName, Binding bindingAttr) {
  if (!t) throw NullReferenceError("no type to search");
  // Same walk as GetField. GetPropertyValue and SetPropertyValue do not use it; they query the
  // type directly.
  for (; t; t = t.BaseType())
    if (const auto* p = t.GetProperty(propName, bindingAttr | Binding::DeclaredOnly)) return p;
  return nullptr;
}

Value ReflectionExtensions::GetFieldValue(const ReflectionExtensionsObject& reo, const std::string& name, bool throwExceptionIfNull) {
  bool isStatic;
  Type t = SearchType(reo.Target(), isStatic);
  // Goes through the base walk, so private base fields are found as well, unlike in the property
  // accessors.
  const auto* f = GetField(t, name, isStatic ? StaticSet : InstanceSet);
  if (!f) {
    Missing(throwExceptionIfNull, t.FullName() + "." + name);
    return Value();
  }
  return f->GetValue(isStatic ? Value() : reo.Target());
}

void ReflectionExtensions::SetFieldValue(const ReflectionExtensionsObject& reo, const std::string& name, const Value& value,
                                         bool throwExceptionIfNull) {
  bool isStatic;
  Type t = SearchType(reo.Target(), isStatic);
  const auto* f = GetField(t, name, isStatic ? StaticSet : InstanceSet);
  // With the flag unset, Missing returns and the write is silently skipped.
  if (!f) return Missing(throwExceptionIfNull, t.FullName() + "." + name);
  f->SetValue(isStatic ? Value() : reo.Target(), value);
}

Value ReflectionExtensions::GetPropertyValue(const ReflectionExtensionsObject& reo, const std::string& name, bool throwExceptionIfNull) {
  bool isStatic;
  Type t = SearchType(reo.Target(), isStatic);
  const auto* p = t.GetProperty(name, AllSet);  // the type alone: no walk to base-private members
  if (!p) {
    Missing(throwExceptionIfNull, t.FullName() + "." + name);
    return Value();
  }
  // AllSet finds static and instance properties alike, so the property itself decides the
  // receiver: a static one found through an instance still gets a null Value.
  return p->GetValue(p->IsStatic() ? Value() : reo.Target());
}

void ReflectionExtensions::SetPropertyValue(const ReflectionExtensionsObject& reo, const std::string& name, const Value& value,
                                            bool throwExceptionIfNull) {
  bool isStatic;
  Type t = SearchType(reo.Target(), isStatic);
  // Same lookup as in GetPropertyValue, so a read and a write of one name resolve to the same
  // property.
  const auto* p = t.GetProperty(name, AllSet);
  if (!p) return Missing(throwExceptionIfNull, t.FullName() + "." + name);
  p->SetValue(p->IsStatic() ? Value() : reo.Target(), value);
}

}  // namespace Lumeko::App::Extensions
