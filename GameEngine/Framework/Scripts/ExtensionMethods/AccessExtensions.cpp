/*
 * Finds members by name on a reflected value at run time and calls, reads or writes them. Each
 * call looks the member up again, starting from the object's own type, and keeps nothing between
 * calls. GetMethod walks the inheritance chain itself and only hands back the method, while Invoke
 * searches a single list for the type and runs what it finds. Both use Single to settle a name, so
 * two methods sharing it in one list count as an error.
 */
#include "GameEngine/Framework/Scripts/ExtensionMethods/AccessExtensions.h"

#include <exception>
#include <stdexcept>

#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Framework::ExtensionMethods {
namespace {

constexpr R::Binding kAll = R::Binding::All;

// The one method of that name among `methods`; two or more is an ambiguous name.
const R::MethodInfo* Single(const std::vector<const R::MethodInfo*>& methods, const std::string& name,
                            R::Type type) {
  // The scan goes on after the first match, since only a second match shows the name to be
  // ambiguous. Null means no method had it.
  const R::MethodInfo* found = nullptr;
  for (const R::MethodInfo* m : methods) {
    if (m->Name() != name) continue;
    if (found) throw R::ReflectionError("ambiguous match: " + type.FullName() + "." + name);
    found = m;
  }
  return found;
}

}  // namespace

// Each pass lists only what one type declares, so a derived method hides a base method of the same
// name instead of clashing with it. An ambiguous name ends the whole search, without trying the
// bases.
const R::MethodInfo* AccessExtensions::GetMethod(const R::Value& obj, const std::string& name) {
  if (obj.IsNull()) return nullptr;
  try {
    for (R::Type t = obj.GetType(); t; t = t.BaseType())
      if (auto* m = Single(t.GetMethods(kAll | R::Binding::DeclaredOnly), name, t)) return m;
  } catch (const std::exception& e) {
    Engine::Debug::LogError(Engine::Text::Format("GetMethod {0}, {1}", obj.ToString(), name));
    Engine::Debug::LogException(e);
  }
  return nullptr;
}

R::Value AccessExtensions::Invoke(const R::Value& obj, const std::string& name, std::vector<R::Value> args) {
  if (obj.IsNull()) throw std::invalid_argument("Invoke on a null object");
  const R::MethodInfo* m = Single(obj.GetType().GetMethods(kAll), name, obj.GetType());
  // A missing method and a method that returned null look the same to the caller; GetMethod can
  // tell them apart.
  if (!m) return {};
  // The span covers the local copy of the arguments, so a member that writes to them does not
  // change the caller's vector.
  return m->Invoke(obj, std::span<R::Value>(args));
}

R::Value AccessExtensions::GetFieldValue(const R::Value& obj, const std::string& name) {
  if (obj.IsNull()) throw std::invalid_argument("GetFieldValue on a null object");
  const R::FieldInfo* f = obj.GetType().GetField(name, kAll);
  return f ? f->GetValue(obj) : R::Value{};
}

void AccessExtensions::SetFieldValue(const R::Value& obj, const std::string& name, const R::Value& value) {
  if (obj.IsNull()) throw std::invalid_argument("SetFieldValue on a null object");
  if (const R::FieldInfo* f = obj.GetType().GetField(name, kAll)) f->SetValue(obj, value);
}

R::Value AccessExtensions::GetPropertyValue(const R::Value& obj, const std::string& name) {
  if (obj.IsNull()) throw std::invalid_argument("GetPropertyValue on a null object");
  const R::PropertyInfo* p = obj.GetType().GetProperty(name, kAll);
  return p ? p->GetValue(obj) : R::Value{};
}

void AccessExtensions::SetPropertyValue(const R::Value& obj, const std::string& name, const R::Value& value) {
  if (obj.IsNull()) throw std::invalid_argument("SetPropertyValue on a null object");
  if (const R::PropertyInfo* p = obj.GetType().GetProperty(name, kAll)) p->SetValue(obj, value);
}

R::Value AccessExtensions::InvokeConstructor(R::Type type, const std::vector<R::Type>* paramTypes,
                                             const std::vector<R::Value>* values) {
  if (!type) throw std::invalid_argument("InvokeConstructor without a type");
  // Types and values count only as a pair. If either pointer is null, both lists stay empty and
  // the constructor without parameters is looked up.
  std::vector<R::Type> types = paramTypes && values ? *paramTypes : std::vector<R::Type>{};
  std::vector<R::Value> args = paramTypes && values ? *values : std::vector<R::Value>{};
  const R::ConstructorInfo* c = type.GetConstructor(types, kAll);
  if (!c) throw R::ReflectionError("no constructor of " + type.FullName() + " takes these parameter types");
  return c->Invoke(std::span<R::Value>(args));
}

}  // namespace Lumeko::Framework::ExtensionMethods
