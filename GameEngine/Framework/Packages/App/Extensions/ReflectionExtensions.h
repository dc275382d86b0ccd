// Member access by name: fields, properties, methods and constructors of a registered type, public and
// non-public, with base types searched. A target that holds a Type reaches that type's static members.
//
// Invariants: a missing member gives nothing (a null Value, or no effect), or NullReferenceError when
// throwExceptionIfNull is set; a null target or search type always fails with NullReferenceError; what
// the called member raises reaches the caller unchanged.
#pragma once

#include <string>
#include <vector>

#include "Platform/Reflection/Reflect.h"

namespace Lumeko::App::Extensions {

using Engine::Reflection::Binding;
using Engine::Reflection::Type;
using Engine::Reflection::Value;

class ReflectionExtensions {
 public:
  class ReflectionExtensionsObject {
   public:
    explicit ReflectionExtensionsObject(Value o) : target_(std::move(o)) {}
    const Value& Target() const { return target_; }

   private:
    Value target_;
  };

  static constexpr Binding InstanceSet = Binding::Instance | Binding::Public | Binding::NonPublic;
  static constexpr Binding StaticSet = Binding::Static | Binding::Public | Binding::NonPublic;
  static constexpr Binding AllSet = Binding::All;

  static ReflectionExtensionsObject Reflection(Value o) { return ReflectionExtensionsObject(std::move(o)); }

  // Null arrays count as empty and select the parameterless constructor.
  static Value InvokeConstructor(Type type, bool throwExceptionIfNull, const std::vector<Type>* paramTypes,
                                 std::vector<Value>* paramValues);
  static Value InvokeConstructor(Type type, const std::vector<Type>* paramTypes, std::vector<Value>* paramValues) {
    return InvokeConstructor(type, false, paramTypes, paramValues);
  }
  static Value Invoke(const ReflectionExtensionsObject& o, const std::string& methodName, std::vector<Value> args = {}) {
    return InvokeEx(o, methodName, false, std::move(args));
  }
  static Value InvokeEx(const ReflectionExtensionsObject& o, const std::string& methodName, bool throwExceptionIfNull,
                        std::vector<Value> args = {});
  static Value InvokeType(const ReflectionExtensionsObject& o, const std::string& methodName, const std::vector<Type>& types,
                          std::vector<Value> args) {
    return InvokeTypeEx(o, methodName, types, false, std::move(args));
  }
  // A null entry in `types` is an absent type: the method is then found by name alone.
  static Value InvokeTypeEx(const ReflectionExtensionsObject& o, const std::string& methodName, const std::vector<Type>& types,
                            bool throwExceptionIfNull, std::vector<Value> args);
  static const Engine::Reflection::MethodInfo* GetMethod(Type t, const std::string& methodName, const std::vector<Type>& types,
                                                         Binding bindingAttr);

  static Value GetFieldValue(const ReflectionExtensionsObject& reo, const std::string& name, bool throwExceptionIfNull = false);
  static void SetFieldValue(const ReflectionExtensionsObject& reo, const std::string& name, const Value& value,
                            bool throwExceptionIfNull = false);
  static const Engine::Reflection::FieldInfo* GetField(Type t, const std::string& name, Binding bindingAttr);
  static Value GetPropertyValue(const ReflectionExtensionsObject& reo, const std::string& name, bool throwExceptionIfNull = false);
  static void SetPropertyValue(const ReflectionExtensionsObject& reo, const std::string& name, const Value& value,
                               bool throwExceptionIfNull = false);
  static const Engine::Reflection::PropertyInfo* GetProperty(Type t, const std::string& propName, Binding bindingAttr);

  // Typed forms: an absent value gives T's default, or NullReferenceError when the flag is set.
  template <class T> static T GetFieldValue(const ReflectionExtensionsObject& o, const std::string& name, bool throwExceptionIfNull) {
    return Typed<T>(GetFieldValue(o, name, false), throwExceptionIfNull, name);
  }
  template <class T> static T GetPropertyValue(const ReflectionExtensionsObject& o, const std::string& name, bool throwExceptionIfNull) {
    return Typed<T>(GetPropertyValue(o, name, false), throwExceptionIfNull, name);
  }
  template <class T> static T Invoke(const ReflectionExtensionsObject& o, const std::string& methodName, std::vector<Value> args = {}) {
    return InvokeEx<T>(o, methodName, false, std::move(args));
  }
  template <class T>
  static T InvokeEx(const ReflectionExtensionsObject& o, const std::string& methodName, bool throwExceptionIfNull, std::vector<Value> args = {}) {
    std::vector<Type> types = TypesOf(args);  // before args is moved from
    return InvokeTypeEx<T>(o, methodName, types, throwExceptionIfNull, std::move(args));
  }
  template <class T>
  static T InvokeType(const ReflectionExtensionsObject& o, const std::string& methodName, const std::vector<Type>& types, std::vector<Value> args) {
    return InvokeTypeEx<T>(o, methodName, types, false, std::move(args));
  }
  template <class T>
  static T InvokeTypeEx(const ReflectionExtensionsObject& o, const std::string& methodName, const std::vector<Type>& types,
                        bool throwExceptionIfNull, std::vector<Value> args) {
    return Typed<T>(InvokeType(o, methodName, types, std::move(args)), throwExceptionIfNull, methodName);
  }
  template <class T>
  static T InvokeConstructor(Type type, bool throwExceptionIfNull, const std::vector<Type>* paramTypes, std::vector<Value>* paramValues) {
    return InvokeConstructor(type, throwExceptionIfNull, paramTypes, paramValues).As<T>();
  }

  // The run-time types of the arguments; a null argument gives an absent (null) type.
  static std::vector<Type> TypesOf(const std::vector<Value>& args);

 private:
  template <class T> static T Typed(const Value& v, bool throwExceptionIfNull, const std::string& name) {
    if (v.IsNull()) {
      if (throwExceptionIfNull) throw Engine::Reflection::NullReferenceError("no value: " + name);
      return T{};
    }
    return v.As<T>();
  }
};

}  // namespace Lumeko::App::Extensions
