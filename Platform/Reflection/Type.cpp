// Type's accessors and member lookups.
#include "Platform/Reflection/Type.h"

#include "Platform/Reflection/TypeOf.h"

namespace Engine::Reflection {
namespace {

// Answers questions about a type by reading the TypeInfo behind the Type handle. A null handle
// gives a neutral default from the queries, and accessors that return references fall back on
// static empty objects. Lookups of fields, properties, methods and events go through Collect,
// which walks from the type up its base chain. CreateInstance and MakeDelegate instead throw
// ReflectionError when the type lacks the operation.
const std::string kEmpty;
const std::vector<Type> kNoTypes;
const std::vector<EnumConstant> kNoConstants;

// Results are ordered derived first, and a member that a derived type redeclares does not remove
// the base one; interfaces are not walked.
template <class M>
void Collect(const TypeInfo* info, Binding flags, const std::vector<const M*> TypeInfo::*list, std::vector<const M*>& out) {
  bool declared = true;
  for (const TypeInfo* t = info; t; t = t->base.type.Info()) {
    for (const M* m : t->*list) {
      if (!m->Matches(flags)) continue;
      // Above the starting type only public instance members pass, so a base's static or
      // non-public members stay hidden even if the flags name them.
      if (!declared && !(m->IsPublic() && !m->IsStatic())) continue;
      out.push_back(m);
    }
    if (Has(flags, Binding::DeclaredOnly)) break;
    declared = false;
  }
}

template <class M>
const M* FindByName(const TypeInfo* info, std::string_view name, Binding flags, const std::vector<const M*> TypeInfo::*list) {
  std::vector<const M*> all;
  Collect(info, flags, list, all);
  // Derived members come first, so a redeclared name resolves to the most derived match.
  for (const M* m : all)
    if (m->Name() == name) return m;
  return nullptr;
}

}  // namespace

const std::string& Type::FullName() const { return info_ ? info_->fullName : kEmpty; }
const std::string& Type::Name() const { return info_ ? info_->name : kEmpty; }
const std::string& Type::Namespace() const { return info_ ? info_->nameSpace : kEmpty; }
const std::string& Type::Module() const { return info_ ? info_->module : kEmpty; }
// A null Type reports Class here, so the kind alone does not tell whether a type exists.
TypeKind Type::Kind() const { return info_ ? info_->kind : TypeKind::Class; }
Builtin Type::GetBuiltin() const { return info_ ? info_->builtin : Builtin::None; }
std::type_index Type::CppType() const { return info_ ? info_->cpp : std::type_index(typeid(void)); }
std::size_t Type::Size() const { return info_ ? info_->ops.size : 0; }
bool Type::IsAbstract() const { return info_ && info_->abstract; }
bool Type::IsDefaultConstructible() const { return info_ && info_->ops.create; }
Type Type::BaseType() const { return info_ ? info_->base.type : Type(); }
const std::vector<Type>& Type::Interfaces() const { return info_ ? info_->interfaces : kNoTypes; }
Type Type::DeclaringType() const { return info_ ? info_->declaring : Type(); }
const std::vector<Type>& Type::NestedTypes() const { return info_ ? info_->nested : kNoTypes; }

bool Type::IsAssignableTo(Type target) const {
  if (!info_ || !target) return false;
  if (*this == target) return true;
  // Object accepts every non-null type, value types included, without needing a base link.
  if (target.GetBuiltin() == Builtin::Object) return true;
  for (const BaseLink& l : info_->interfaceLinks)
    if (l.type.IsAssignableTo(target)) return true;
  return info_->base.type.IsAssignableTo(target);
}

bool Type::IsGeneric() const { return info_ && !info_->genericName.empty(); }
const std::string& Type::GenericName() const { return info_ ? info_->genericName : kEmpty; }
const std::vector<Type>& Type::GenericArguments() const { return info_ ? info_->genericArgs : kNoTypes; }
ContainerKind Type::Container() const { return info_ ? info_->container : ContainerKind::None; }
Type Type::ElementType() const {
  if (!info_ || info_->container == ContainerKind::None) return Type();
  // A container needs at least one generic argument, since back() on an empty vector is undefined.
  // For a map this is the mapped value, the key being the front.
  return info_->genericArgs.back();
}
Type Type::KeyType() const {
  return info_ && info_->container == ContainerKind::Map ? info_->genericArgs.front() : Type();
}

// Each accessor that expands this gets its own static empty vector, so the returned reference
// stays valid for a null Type; a temporary would dangle.
#define LUMEKO_EMPTY_OR(member, T)        \
  static const std::vector<const T*> none; \
  return info_ ? info_->member : none

const std::vector<const FieldInfo*>& Type::DeclaredFields() const { LUMEKO_EMPTY_OR(fields, FieldInfo); }
const std::vector<const PropertyInfo*>& Type::DeclaredProperties() const { LUMEKO_EMPTY_OR(properties, PropertyInfo); }
const std::vector<const MethodInfo*>& Type::DeclaredMethods() const { LUMEKO_EMPTY_OR(methods, MethodInfo); }
const std::vector<const ConstructorInfo*>& Type::Constructors() const { LUMEKO_EMPTY_OR(constructors, ConstructorInfo); }
const std::vector<const EventInfo*>& Type::DeclaredEvents() const { LUMEKO_EMPTY_OR(events, EventInfo); }
#undef LUMEKO_EMPTY_OR

std::vector<const FieldInfo*> Type::GetFields(Binding flags) const {
  std::vector<const FieldInfo*> out;
  if (info_) Collect(info_, flags, &TypeInfo::fields, out);
  return out;
}
std::vector<const PropertyInfo*> Type::GetProperties(Binding flags) const {
  std::vector<const PropertyInfo*> out;
  if (info_) Collect(info_, flags, &TypeInfo::properties, out);
  return out;
}
std::vector<const MethodInfo*> Type::GetMethods(Binding flags) const {
  std::vector<const MethodInfo*> out;
  if (info_) Collect(info_, flags, &TypeInfo::methods, out);
  return out;
}
std::vector<const EventInfo*> Type::GetEvents(Binding flags) const {
  std::vector<const EventInfo*> out;
  if (info_) Collect(info_, flags, &TypeInfo::events, out);
  return out;
}
const FieldInfo* Type::GetField(std::string_view name, Binding flags) const {
  return info_ ? FindByName(info_, name, flags, &TypeInfo::fields) : nullptr;
}
const PropertyInfo* Type::GetProperty(std::string_view name, Binding flags) const {
  return info_ ? FindByName(info_, name, flags, &TypeInfo::properties) : nullptr;
}
const EventInfo* Type::GetEvent(std::string_view name, Binding flags) const {
  return info_ ? FindByName(info_, name, flags, &TypeInfo::events) : nullptr;
}
const MethodInfo* Type::GetMethod(std::string_view name, std::span<const Type> paramTypes, Binding flags) const {
  // GetMethods is empty for a null Type, so the loop needs no check of its own. The first exact
  // parameter match wins, which prefers a derived declaration over a base one.
  for (const MethodInfo* m : GetMethods(flags))
    if (m->Name() == name && m->HasParameterTypes(paramTypes)) return m;
  return nullptr;
}
const MethodInfo* Type::GetMethod(std::string_view name, Binding flags) const {
  // With overloads this yields the first in list order from the nearest type that has the name and
  // passes the flags.
  return info_ ? FindByName(info_, name, flags, &TypeInfo::methods) : nullptr;
}
const ConstructorInfo* Type::GetConstructor(std::span<const Type> paramTypes, Binding flags) const {
  if (!info_) return nullptr;
  // Only this type's own constructors are searched, and Instance is added to the flags, so passing
  // Public alone finds a public one.
  for (const ConstructorInfo* c : info_->constructors)
    if (c->Matches(flags | Binding::Instance) && c->HasParameterTypes(paramTypes)) return c;
  return nullptr;
}

const std::vector<EnumConstant>& Type::EnumConstants() const { return info_ ? info_->constants : kNoConstants; }
bool Type::IsFlagsEnum() const { return info_ && info_->flagsEnum; }
Type Type::EnumUnderlyingType() const { return info_ ? info_->enumUnderlying : Type(); }
const std::vector<Type>& Type::Attributes() const { return info_ ? info_->attributes : kNoTypes; }
bool Type::HasAttribute(Type attribute) const {
  for (Type a : Attributes())
    if (a == attribute) return true;
  return false;
}

const std::vector<Type>& Type::DelegateParameters() const { return info_ ? info_->delegateParams : kNoTypes; }
Type Type::DelegateResult() const { return info_ ? info_->delegateResult : Type(); }
Value Type::MakeDelegate(DynamicFunction fn) const {
  if (!info_ || !info_->delegateOps.make) throw ReflectionError("not a delegate type: " + FullName());
  return info_->delegateOps.make(std::move(fn));
}

Value Type::CreateInstance() const {
  if (!info_ || !info_->ops.create) throw ReflectionError("no parameterless constructor: " + FullName());
  // Classes other than the built-ins become references that share ownership of the new object;
  // value types and built-in classes such as String take the Adopt path below.
  if (info_->kind == TypeKind::Class && info_->builtin == Builtin::None) {
    std::shared_ptr<void> obj = info_->ops.create();
    // Read before obj is moved, since argument evaluation order could otherwise let get() run on
    // an emptied pointer.
    void* p = obj.get();
    return Value::Reference(*this, p, std::move(obj));
  }
  return Value::Adopt(*this, info_->ops.create());
}

}  // namespace Engine::Reflection
