// A handle to one registered type: names, kind, base and interfaces, members in declaration order.
//
// Invariants:
//  - A TypeInfo is created once per C++ type and never freed, so a Type handle stays valid for the
//    whole process; two handles are equal exactly when they name the same type.
//  - A TypeInfo is filled completely before any other thread can see it (the registry publishes it
//    under its lock); after that it is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine::Reflection {

class Value;
class FieldInfo;
class PropertyInfo;
class MethodInfo;
class ConstructorInfo;
class EventInfo;
struct TypeInfo;

enum class TypeKind : std::uint8_t { Class, Value, Enum, StaticClass, Delegate, Interface };

// The built-in scalar types; None for everything else.
enum class Builtin : std::uint8_t {
  None, Bool, Char, SByte, Byte, Int16, UInt16, Int32, UInt32, Int64, UInt64, Single, Double, String, Object
};

enum class ContainerKind : std::uint8_t { None, List, Set, Map };

// Which members a lookup sees (as a bit set). Inherited members are included unless DeclaredOnly is set;
// of the inherited ones only public instance members are seen, as private ones belong to their base.
enum class Binding : std::uint32_t {
  Instance = 1, Static = 2, Public = 4, NonPublic = 8, DeclaredOnly = 16,
  Default = Instance | Static | Public,
  All = Instance | Static | Public | NonPublic,
};
constexpr Binding operator|(Binding a, Binding b) { return Binding(std::uint32_t(a) | std::uint32_t(b)); }
constexpr bool Has(Binding set, Binding bit) { return (std::uint32_t(set) & std::uint32_t(bit)) != 0; }

struct EnumConstant {
  std::string name;
  std::int64_t value = 0;
};

// A function reachable with boxed arguments; what a script function or any callable becomes.
using DynamicFunction = std::function<Value(std::span<Value> args)>;

class Type {
 public:
  constexpr Type() = default;
  constexpr explicit Type(const TypeInfo* info) : info_(info) {}

  bool IsNull() const { return info_ == nullptr; }
  explicit operator bool() const { return info_ != nullptr; }
  bool operator==(const Type&) const = default;
  const TypeInfo* Info() const { return info_; }

  const std::string& FullName() const;   // "Lumeko.App.Util.LKWebUtility"
  const std::string& Name() const;       // "LKWebUtility"
  const std::string& Namespace() const;  // "Lumeko.App.Util"
  const std::string& Module() const;     // the registered module listing it, or ""
  TypeKind Kind() const;
  Builtin GetBuiltin() const;
  std::type_index CppType() const;
  std::size_t Size() const;

  bool IsEnum() const { return Kind() == TypeKind::Enum; }
  bool IsValueType() const { return Kind() == TypeKind::Value || Kind() == TypeKind::Enum; }
  bool IsInterface() const { return Kind() == TypeKind::Interface; }
  bool IsDelegate() const { return Kind() == TypeKind::Delegate; }
  bool IsAbstract() const;  // interfaces, static classes and classes with pure virtual members
  bool IsDefaultConstructible() const;

  Type BaseType() const;
  const std::vector<Type>& Interfaces() const;
  Type DeclaringType() const;
  const std::vector<Type>& NestedTypes() const;
  // True when a value of this type may be used where `target` is expected (itself, a base or interface).
  bool IsAssignableTo(Type target) const;

  // Containers (vector, set, map) and delegates are generic: GenericName is "List", "HashSet",
  // "Dictionary" or "Func", GenericArguments the element, key and value, or parameter and result types.
  bool IsGeneric() const;
  const std::string& GenericName() const;
  const std::vector<Type>& GenericArguments() const;
  ContainerKind Container() const;
  Type ElementType() const;  // list and set element; map value
  Type KeyType() const;      // map key

  // Declared members, in declaration order.
  const std::vector<const FieldInfo*>& DeclaredFields() const;
  const std::vector<const PropertyInfo*>& DeclaredProperties() const;
  const std::vector<const MethodInfo*>& DeclaredMethods() const;
  const std::vector<const ConstructorInfo*>& Constructors() const;
  const std::vector<const EventInfo*>& DeclaredEvents() const;

  // Members seen by a lookup with `flags`: declared ones first, then inherited ones, nearest base first.
  std::vector<const FieldInfo*> GetFields(Binding flags = Binding::Default) const;
  std::vector<const PropertyInfo*> GetProperties(Binding flags = Binding::Default) const;
  std::vector<const MethodInfo*> GetMethods(Binding flags = Binding::Default) const;
  std::vector<const EventInfo*> GetEvents(Binding flags = Binding::Default) const;
  const FieldInfo* GetField(std::string_view name, Binding flags = Binding::Default) const;
  const PropertyInfo* GetProperty(std::string_view name, Binding flags = Binding::Default) const;
  const EventInfo* GetEvent(std::string_view name, Binding flags = Binding::Default) const;
  // The method with exactly these parameter types; an empty result when there is none.
  const MethodInfo* GetMethod(std::string_view name, std::span<const Type> paramTypes,
                              Binding flags = Binding::Default) const;
  // The method by name alone: the first declared overload (nearest type first).
  const MethodInfo* GetMethod(std::string_view name, Binding flags = Binding::Default) const;
  const ConstructorInfo* GetConstructor(std::span<const Type> paramTypes, Binding flags = Binding::All) const;

  // Enums: named constants in declaration order, and the flag-enum marker.
  const std::vector<EnumConstant>& EnumConstants() const;
  bool IsFlagsEnum() const;
  Type EnumUnderlyingType() const;

  // Type-level attributes (registered marker types).
  const std::vector<Type>& Attributes() const;
  bool HasAttribute(Type attribute) const;

  // Delegates: parameter types, result type (a null Type for void), and the bridges to boxed calls.
  const std::vector<Type>& DelegateParameters() const;
  Type DelegateResult() const;
  Value MakeDelegate(DynamicFunction fn) const;

  // A new default-constructed instance (a value copy for value types, a shared object for classes).
  // Fails with ReflectionError when the type has no parameterless constructor.
  Value CreateInstance() const;

 private:
  const TypeInfo* info_ = nullptr;
};

}  // namespace Engine::Reflection

template <>
struct std::hash<Engine::Reflection::Type> {
  std::size_t operator()(const Engine::Reflection::Type& t) const noexcept {
    return std::hash<const void*>()(t.Info());
  }
};
