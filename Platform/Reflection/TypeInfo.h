// The registry's record of one type; read through Type, filled by TypeBuilder.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "Platform/Reflection/Type.h"

namespace Engine::Reflection {

class MemberInfo;

struct TypeOps {
  std::size_t size = 0;
  std::size_t align = 1;
  bool trivial = false;  // trivially copyable: by-value Values of up to 16 bytes live inline
  std::shared_ptr<void> (*create)() = nullptr;             // default construction; null when impossible
  std::shared_ptr<void> (*clone)(const void*) = nullptr;   // copy construction; null when impossible
  // For polymorphic classes: the most-derived object's C++ type and address.
  std::type_index (*dynamicType)(const void*) = nullptr;
  void* (*dynamicAddress)(void*) = nullptr;
};

struct BaseLink {
  Type type;
  void* (*cast)(void*) = nullptr;  // this type's address to the base's
};

struct ContainerOps {
  std::size_t (*size)(const void*) = nullptr;
  // Lists and sets: fn(element, null); maps: fn(key, value); in the container's order.
  void (*forEach)(const void*, const std::function<void(const Value&, const Value&)>&) = nullptr;
  Value (*at)(const void*, std::size_t) = nullptr;  // lists only; a reference into the element
  // Lists append `a`, sets insert `a`, maps set key `a` to `b`.
  void (*add)(void*, const Value& a, const Value& b) = nullptr;
  void (*clear)(void*) = nullptr;
};

struct DelegateOps {
  Value (*make)(DynamicFunction fn) = nullptr;
  Value (*invoke)(const void* fn, std::span<Value> args) = nullptr;
};

struct TypeInfo {
  explicit TypeInfo(std::type_index t) : cpp(t) {}

  std::type_index cpp;
  std::string fullName, name, nameSpace, module;
  TypeKind kind = TypeKind::Class;
  Builtin builtin = Builtin::None;
  bool abstract = false;
  TypeOps ops;

  BaseLink base;
  std::vector<BaseLink> interfaceLinks;
  std::vector<Type> interfaces;
  Type declaring;
  std::vector<Type> nested;
  std::vector<Type> attributes;

  std::string genericName;
  std::vector<Type> genericArgs;
  ContainerKind container = ContainerKind::None;
  ContainerOps containerOps;
  DelegateOps delegateOps;
  std::vector<Type> delegateParams;
  Type delegateResult;

  std::vector<EnumConstant> constants;
  Type enumUnderlying;
  bool flagsEnum = false;

  std::vector<const FieldInfo*> fields;
  std::vector<const PropertyInfo*> properties;
  std::vector<const MethodInfo*> methods;
  std::vector<const ConstructorInfo*> constructors;
  std::vector<const EventInfo*> events;
  std::vector<std::unique_ptr<MemberInfo>> owned;
};

}  // namespace Engine::Reflection
