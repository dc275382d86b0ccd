// Registered members: fields, properties, methods, constructors and events, with boxed access.
//
// Invariants: members are filled by TypeBuilder while their type is registered and only read after.
// Every access takes the target as a Value and adjusts it to the declaring type, so a member declared
// on a base is reached through a derived object; a target of an unrelated type, or a null target of an
// instance member, fails with NullReferenceError.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Reflection/Type.h"
#include "Platform/Reflection/Value.h"

namespace Engine::Reflection {

enum class MemberKind : std::uint8_t { Field, Property, Method, Constructor, Event };

class MemberInfo {
 public:
  virtual ~MemberInfo() = default;

  const std::string& Name() const { return name; }
  MemberKind Kind() const { return kind; }
  Type DeclaringType() const { return declaring; }
  bool IsPublic() const { return isPublic; }
  bool IsStatic() const { return isStatic; }
  bool IsScriptVisible() const { return scriptVisible; }
  const std::vector<Type>& Attributes() const { return attributes; }
  bool HasAttribute(Type a) const;
  bool Matches(Binding flags) const;

  // Filled by TypeBuilder.
  std::string name;
  MemberKind kind = MemberKind::Field;
  Type declaring;
  bool isPublic = true;
  bool isStatic = false;
  bool scriptVisible = true;
  std::vector<Type> attributes;

 protected:
  // The target's address as the declaring type; null for static members.
  void* Target(const Value& target) const;
};

class FieldInfo : public MemberInfo {
 public:
  Type FieldType() const { return fieldType; }
  bool IsReadOnly() const { return !set; }
  Value GetValue(const Value& target) const;
  void SetValue(const Value& target, const Value& value) const;
  // The field's own storage, for in-place access to value-type members.
  void* Address(const Value& target) const;

  Type fieldType;
  std::function<Value(void* obj)> get;
  std::function<void(void* obj, const Value& v)> set;
  std::function<void*(void* obj)> address;
};

class PropertyInfo : public MemberInfo {
 public:
  Type PropertyType() const { return propertyType; }
  bool CanRead() const { return static_cast<bool>(get); }
  bool CanWrite() const { return static_cast<bool>(set); }
  Value GetValue(const Value& target) const;  // ReflectionError when it cannot be read
  void SetValue(const Value& target, const Value& value) const;

  Type propertyType;
  std::function<Value(void* obj)> get;
  std::function<void(void* obj, const Value& v)> set;
};

struct Parameter {
  std::string name;
  Type type;
  bool isOut = false;  // a by-reference parameter: its new value is written back into the argument
  std::optional<Value> defaultValue;
};

class MethodInfo : public MemberInfo {
 public:
  Type ReturnType() const { return returnType; }  // a null Type for void
  const std::vector<Parameter>& Parameters() const { return parameters; }
  bool HasParameterTypes(std::span<const Type> types) const;
  // Calls the method; missing trailing arguments take their defaults, out parameters are written
  // back into `args`. Wrong counts or unconvertible arguments fail with ReflectionError.
  Value Invoke(const Value& target, std::span<Value> args) const;
  Value Invoke(const Value& target, std::vector<Value> args) const { return Invoke(target, std::span<Value>(args)); }

  Type returnType;
  std::vector<Parameter> parameters;
  std::function<Value(void* obj, std::span<Value> args)> invoke;
};

class ConstructorInfo : public MemberInfo {
 public:
  const std::vector<Parameter>& Parameters() const { return parameters; }
  bool HasParameterTypes(std::span<const Type> types) const;
  Value Invoke(std::span<Value> args) const;
  Value Invoke(std::vector<Value> args) const { return Invoke(std::span<Value>(args)); }

  std::vector<Parameter> parameters;
  std::function<Value(std::span<Value> args)> invoke;
};

class EventInfo : public MemberInfo {
 public:
  Type HandlerType() const { return handlerType; }
  void Add(const Value& target, const Value& handler) const;
  void Remove(const Value& target, const Value& handler) const;

  Type handlerType;
  std::function<void(void* obj, const Value& handler)> add;
  std::function<void(void* obj, const Value& handler)> remove;
};

// Fills missing trailing arguments with their defaults; fails when a missing one has none.
std::vector<Value> CompleteArguments(const std::vector<Parameter>& params, std::span<Value> args,
                                     const std::string& what);

}  // namespace Engine::Reflection

#include "Platform/Reflection/TypeOf.h"
